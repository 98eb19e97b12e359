/*
 * Checks option values while the command line is parsed. Each validator turns the option's text
 * into a message: an empty string accepts the value, and other text becomes the parser's refusal.
 * AddScreenOptions ties such checks to fields of the caller's platform settings, which the parser
 * writes, so those settings must outlive the parse.
 */
#include "app/cli_checks.h"

#include <charconv>
#include <string>

#include "shell/desktop_platform.h"

namespace app {

CLI::Validator AboveZero() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        double value = 0;
        const char* end = text.data() + text.size();
        auto [at, err] = std::from_chars(text.data(), end, value);
        // The whole text must be a number, so '3x' is refused; !(value > 0) also refuses nan,
        // which value <= 0 would let through.
        if (err != std::errc() || at != end || !(value > 0)) return "must be a number above 0, not '" + text + "'";
        return {};
      },
      "POSITIVE");
}

CLI::Validator HostPort() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        // The last colon splits the text, so '::1:80' has port 80; ':80' has no host and is
        // refused.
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

void AddScreenOptions(CLI::App& command, shell::PlatformOptions& platform) {
  CLI::Validator screen([](std::string& text) { return shell::ScreenProblem(text); }, "WxH");
  CLI::Validator dpi(
      [](std::string& text) -> std::string {
        float value = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end != text.data() + text.size()) return "want a number, not '" + text + "'";
        const std::string why = shell::DpiProblem(value);
        return why.empty() ? why : why + ", not '" + text + "'";
      },
      "DPI");
  // The default shown in the help is the field's value at this call.
  command.add_option("--screen", platform.screen, "Screen size in pixels, WIDTHxHEIGHT")
      ->capture_default_str()
      ->check(screen);
  command.add_option("--dpi", platform.dpi, "Screen density in dots per inch")->capture_default_str()->check(dpi);
}

}  // namespace app
