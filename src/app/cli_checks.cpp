/*
 * Builds an option validator that reads the text as a double and returns an error message, or an
 * empty string to accept it.
 */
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
        // Requiring at == end refuses trailing text such as "3x", and the negated comparison also
        // refuses NaN.
        if (err != std::errc() || at != end || !(value > 0)) return "must be a number above 0, not '" + text + "'";
        return {};
      },
      "POSITIVE");
}

}  // namespace app
