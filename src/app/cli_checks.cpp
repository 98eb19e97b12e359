#include "app/cli_checks.h"

#include <charconv>
#include <string>

namespace app {

CLI::Validator AboveZero() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        double value = 0;
        const char* end = text.data() + text.size();
        auto [at, err] = std::from_chars(text.data(), end, value);
        if (err != std::errc() || at != end || !(value > 0)) return "must be a number above 0, not '" + text + "'";
        return {};
      },
      "POSITIVE");
}

CLI::Validator HostPort() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        size_t colon = text.rfind(':');
        int port = 0;
        const char* end = text.data() + text.size();
        bool ok = colon != std::string::npos && colon > 0;
        if (ok) {
          auto [at, err] = std::from_chars(text.data() + colon + 1, end, port);
          ok = err == std::errc() && at == end && port >= 1 && port <= 65535;
        }
        if (!ok) return "HOST:PORT with a port from 1 to 65535 expected, not '" + text + "'";
        return {};
      },
      "HOST:PORT");
}

}  // namespace app
