#pragma once
// Class-wide framework utilities: platform name, root paths, preference keys, file MD5 and
// length, a seconds clock and the memory clean-up.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lua {
class Value;
}

namespace Tessel {

class Util {
 public:
  static inline std::vector<std::string> luaPaths;
  static inline bool isAutoGC = true;
  static int64_t start();  // tick count (ms) when first used

  // "android", "ios", "webgl", else "windows".
  static std::string platform();
  // The writable data directory, ending in "/".
  static std::string DataPath();
  // The read-only package content path (on android a jar:file:// URL, read by web requests).
  static std::string AppContentPath();

  static std::string GetKey(const std::string& key);
  static std::string GetString(const std::string& key);
  static void SetString(const std::string& key, const std::string& value);
  static void RemoveData(const std::string& key);

  // Throws std::runtime_error("md5file() fail, error:" + reason).
  static std::string md5file(const std::string& file);
  // Throws std::runtime_error for a missing or unreadable file.
  static int64_t lenOfFile(const std::string& file);
  static double Now();

  static std::string getAppVersion();
  static std::string getVersion();
  static std::string getBuildVersion();
  static bool CheckEnvironment() { return true; }

  static void SetGCModle(bool isAuto) { isAutoGC = isAuto; }
  static void ClearMemory();
  // Calls the script function module.func through the Lua host (lua_manager.cpp); none
  // when no host is registered or there is no such function.
  // (No default argument: `lua::Value` is only declared here, and a defaulted vector of it
  // would need the whole type wherever this header is read.)
  static std::optional<std::vector<lua::Value>> CallMethod(const std::string& module, const std::string& func,
                                                           const std::vector<lua::Value>& args);
  static std::optional<std::vector<lua::Value>> CallMethod(const std::string& module, const std::string& func);
};

}  // namespace Tessel
