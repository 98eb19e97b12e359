#pragma once
// Application constants and switches. The settable fields are class-wide and scripts may
// read and write them; `password` (the script-bundle key) comes from a setting and is
// never logged.
#include <cstdint>
#include <string>

namespace Tessel {

struct AppConst {
  static constexpr bool OuterMode = true;
  static constexpr bool TemplateLoad = false;
  static constexpr bool DebugMode = false;
  static constexpr bool PrintLog = false;
  static constexpr const char* LogName = "tmq";
  static constexpr bool OutWebMode = false;
  static constexpr bool ExampleMode = false;
  static constexpr bool UpdateMode = false;
  static constexpr bool LuaByteMode = false;
  static constexpr bool LuaBundleMode = true;
  static constexpr bool IsEncrypt = false;
  static constexpr bool IsEncryptNet = false;
  static constexpr int32_t TimerInterval = 1;
  static constexpr int32_t GameFrameRate = 60;
  static constexpr const char* FrameName = "";
  static constexpr const char* AppName = "cove_game";
  static constexpr const char* LuaTempDir = "LuaTemp/";
  static constexpr const char* ExtName = ".assetbundle";
  static constexpr const char* AppPrefix = "cove_game_";
  static constexpr const char* AssetDirname = "StreamingAssets";

  static inline std::string password;  // set by LoadSettings
  static inline bool IsUpdate = true;
  static inline std::string UserId;
  static inline int32_t SocketPort = 0;
  static inline std::string SocketAddress;

  // The engine's application data path followed by "/".
  static std::string FrameworkRoot();

  // The key's setting: the environment variable COVE_PASSWORD, else the build default.
  // Throws when the value is not 8 lowercase ASCII letters (the packer would disagree).
  static void LoadSettings();
  static std::string DefaultPassword();
};

// Checks a script-bundle key: 8 lowercase ASCII letters.
bool IsValidBundleKey(const std::string& key);

}  // namespace Tessel
