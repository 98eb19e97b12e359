/*
 * Shared helpers for paths, preferences, file facts, time and script memory. Paths are worked out
 * from the engine's platform record on each call, so the engine must exist first. The version
 * files and the Lua host's script folder hang off DataPath. The file checks throw on failure,
 * while the version readers return an empty string.
 */
#include "framework/util.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>
#include <sys/stat.h>
#include <cerrno>
#include <cstring>

#include "engine/core/ascii.h"
#include "engine/core/build_info.h"
#include "engine/core/engine.h"
#include "engine/io/files.h"
#include "engine/io/md5.h"
#include "engine/io/md5_records.h"
#include "engine/io/path_text.h"
#include "framework/app_const.h"
#include "framework/lua_manager.h"

namespace Tessel {

namespace {

// A steady clock ignores changes to the system time; only differences between two readings mean
// anything.
int64_t TickMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

engine::Platform& P() { return engine::Engine::Get().platform(); }

// "data" becomes "data/", "data/" stays, and an empty string becomes "/".
std::string WithSlash(std::string s) {
  if (s.empty() || s.back() != '/') s += '/';
  return s;
}

// The file's text, or "" when there is none.
std::string ReadText(const std::string& path) {
  std::string text;
  return engine::ReadFile(path, text) ? text : "";
}

}  // namespace

// The zero point of Now(), fixed by whichever call comes first.
int64_t Util::start() {
  static const int64_t s = TickMs();
  return s;
}

std::string Util::platform() {
  const std::string& n = P().name;
  if (n == "ios" || n == "android" || n == "webgl") return n;
  // Any other name, "linux" for one, is reported as "windows".
  return "windows";
}

// A data directory set on the platform wins over the mobile and desktop defaults. Each branch ends
// in a slash, which callers rely on when they append "lua/" or "version.txt" directly.
std::string Util::DataPath() {
  engine::Platform& p = P();
  if (!p.dataDirectory.empty()) return WithSlash(p.dataDirectory);
  const std::string app = engine::AsciiLower(AppConst::AppName);
  if (p.isMobile()) return p.persistentDataPath + "/" + app + "/";
  // Desktop: the user's data folder rather than a fixed drive letter.
  return engine::UserDataHome() + "/" + app + "/";
}

std::string Util::AppContentPath() {
  engine::Platform& p = P();
  const std::string n = platform();
  if (n == "android") return "jar:file://" + p.applicationDataPath + "!/assets/";
  if (n == "ios") return p.applicationDataPath + "/Raw/";
  if (n == "webgl") return p.applicationDataPath + "/StreamingAssets/";
  return WithSlash(p.packageContentPath);
}

// The user id is part of the key, so a value saved under one id is not found under another.
std::string Util::GetKey(const std::string& key) {
  return std::string(AppConst::AppPrefix) + AppConst::UserId + "_" + key;
}

std::string Util::GetString(const std::string& key) { return engine::Engine::Get().prefs().GetString(GetKey(key)); }

void Util::SetString(const std::string& key, const std::string& value) {
  auto& prefs = engine::Engine::Get().prefs();
  prefs.DeleteKey(GetKey(key));
  prefs.SetString(GetKey(key), value);
}

void Util::RemoveData(const std::string& key) { engine::Engine::Get().prefs().DeleteKey(GetKey(key)); }

std::string Util::md5file(const std::string& file) {
  try {
    // A file just downloaded was hashed as it arrived; unchanged since, that digest stands.
    if (auto known = engine::Md5Records::Lookup(file)) return *known;
    return engine::Md5File(file);
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("md5file() fail, error:") + e.what());
  }
}

int64_t Util::lenOfFile(const std::string& file) {
  // A zero byte would end the path early at c_str(), and stat would measure a different file.
  engine::RequireNoZeroByte("lenOfFile", file);
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0)
    throw std::runtime_error("lenOfFile() fail, error:" + file + ": " + std::strerror(errno));
  if (!S_ISREG(st.st_mode)) throw std::runtime_error("lenOfFile() fail, error:" + file + " is not a file");
  return static_cast<int64_t>(st.st_size);
}

// Divided as a double to keep the milliseconds: 2500 ms after start() gives 2.5.
double Util::Now() { return static_cast<double>(TickMs() - start()) / 1000.0; }

std::string Util::getAppVersion() { return engine::AppVersion(); }
std::string Util::getVersion() { return ReadText(DataPath() + "version.txt"); }
std::string Util::getBuildVersion() { return ReadText(DataPath() + "buildversion.txt"); }

void Util::ClearMemory() {
  if (!isAutoGC) return;
  // Managed memory and unreferenced engine assets need no sweep in a native shell.
  if (LuaManager* lua = LuaManager::Instance()) lua->LuaGC();
}

}  // namespace Tessel
