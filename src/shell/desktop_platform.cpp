/*
 * Turns the options of a command line into an engine::Platform. DesktopPlatform starts from the
 * engine's default, overwrites fields as options are given and throws at the first bad one, so a
 * caller never gets a half-filled platform. ScreenProblem and DpiProblem apply the same checks but
 * return the reason.
 */
#include "shell/desktop_platform.h"

#include <charconv>
#include <filesystem>
#include <stdexcept>

namespace shell {

namespace {
std::string Absolute(const std::string& p) {
  return p.empty() ? p : std::filesystem::absolute(p).lexically_normal().string();
}
// lexically_normal keeps a trailing slash, and parent_path() of "/a/pkg/" would then be "/a/pkg"
// instead of "/a". The size test leaves a lone "/" alone.
std::string NoTrailingSlash(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

bool ScreenSide(std::string_view text, int& v) {
  // Comparing `end` refuses text after the number ("1080px"), and `ec` catches a number too large
  // for an int. `v` can be overwritten even when the answer is false.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  return ec == std::errc() && end == text.data() + text.size() && v >= 16 && v <= 16384;
}

// Empty when `text` is WIDTHxHEIGHT, else what is wrong with it.
std::string ParseScreen(const std::string& text, int& width, int& height) {
  // Splits at the first x: "1080x2160" gives 1080 and 2160, while "100x200x300" leaves "200x300"
  // as the height, which ScreenSide refuses.
  const size_t x = text.find_first_of("xX");
  if (x == std::string::npos || !ScreenSide(std::string_view(text).substr(0, x), width) ||
      !ScreenSide(std::string_view(text).substr(x + 1), height))
    return "want WIDTHxHEIGHT in pixels, each 16 to 16384 (e.g. 1080x2160), not '" + text + "'";
  return {};
}

}  // namespace

std::string ScreenProblem(const std::string& text) {
  int width = 0, height = 0;
  return ParseScreen(text, width, height);
}

// NaN is refused too, since it fails both comparisons.
std::string DpiProblem(float dpi) { return dpi > 0 && dpi <= 10000 ? "" : "must lie between 0 and 10000"; }

engine::Platform DesktopPlatform(const PlatformOptions& f) {
  static const char* known[] = {"windows", "android", "ios", "webgl", "linux"};
  bool ok = false;
  for (const char* k : known) ok = ok || f.platform == k;
  if (!ok) throw std::invalid_argument("unknown platform '" + f.platform + "' (windows, android, ios, webgl)");

  engine::Platform p = engine::DefaultDesktopPlatform();
  // From here on linux takes the windows path, as later steps look at p.name and not at the
  // option.
  p.name = f.platform == "linux" ? "windows" : f.platform;
  if (std::string why = ParseScreen(f.screen, p.screenWidth, p.screenHeight); !why.empty())
    throw std::invalid_argument("--screen: " + why);
  if (std::string why = DpiProblem(f.dpi); !why.empty()) throw std::invalid_argument("--dpi: " + why);
  p.screenDpi = f.dpi;
  if (!f.package.empty()) {
    std::string pkg = NoTrailingSlash(Absolute(f.package));
    if (!std::filesystem::exists(pkg)) throw std::invalid_argument("package not found: " + pkg);
    if (p.name == "android") {
      // The package is one zip file; its content is read through jar:file:// URLs.
      if (std::filesystem::is_directory(pkg))
        throw std::invalid_argument(
            "--platform android: --package is the package zip (its content below assets/), "
            "not a folder: " +
            pkg);
      p.applicationDataPath = pkg;
      p.packageContentPath = pkg;
    } else {
      // A package at /games/demo/content gives /games/demo as the application's data path and the
      // folder itself as its content.
      p.applicationDataPath = std::filesystem::path(pkg).parent_path().string();
      p.packageContentPath = pkg;
    }
  }
  if (!f.persistent.empty()) p.persistentDataPath = NoTrailingSlash(Absolute(f.persistent));
  if (!f.data.empty()) {
    p.dataDirectory = NoTrailingSlash(Absolute(f.data)) + "/";
  }
  if (p.isMobile()) {
    p.deviceModel = p.name == "android" ? "cove-sim android" : "cove-sim ios";
  }
  return p;
}

}  // namespace shell
