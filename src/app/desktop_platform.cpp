/*
 * Builds the engine's platform description from the command-line flags. It starts from the desktop
 * defaults, and an empty path flag leaves the default of its field in place. Given paths are made
 * absolute first, so a later change of working directory does not move them. An unknown platform
 * name or a package that does not exist throws std::invalid_argument.
 */
#include "app/desktop_platform.h"

#include <filesystem>
#include <stdexcept>

namespace app {

namespace {
std::string Absolute(const std::string& p) {
  return p.empty() ? p : std::filesystem::absolute(p).lexically_normal().string();
}
std::string NoTrailingSlash(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}
}  // namespace

engine::Platform MakePlatform(const PlatformFlags& f) {
  static const char* known[] = {"windows", "android", "ios", "webgl", "linux"};
  bool ok = false;
  for (const char* k : known) ok = ok || f.platform == k;
  if (!ok) throw std::invalid_argument("unknown platform '" + f.platform + "' (windows, android, ios, webgl)");

  engine::Platform p = engine::DefaultDesktopPlatform();
  // linux is accepted but goes on under the name windows.
  p.name = f.platform == "linux" ? "windows" : f.platform;
  p.screenWidth = f.width;
  p.screenHeight = f.height;
  if (!f.package.empty()) {
    std::string pkg = NoTrailingSlash(Absolute(f.package));
    if (!std::filesystem::exists(pkg)) throw std::invalid_argument("package not found: " + pkg);
    if (p.name == "android") {
      // The package is one zip file; its content is read through jar:file:// URLs.
      p.applicationDataPath = pkg;
      p.packageContentPath = pkg;
    } else {
      // Needs the trailing slash gone, or parent_path() would give the package itself;
      // '/games/demo/pkg' gives '/games/demo'.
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

}  // namespace app
