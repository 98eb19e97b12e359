#pragma once
// The channel, device and log-file group of KvUtil: distribution channel and sub-channel,
// per-channel SDK configuration, the content-server address, review mode, first start,
// frame rate, device-shape flags and an append-only log file. All callable from the scripts.
// Main thread only.
#include <string>

struct lua_State;
namespace lua {
class State;
}

namespace KvUtil {

inline std::string SubChannel = "0";  // "0": not known yet
inline std::string channelName;       // kept for the scripts; nothing here reads it
inline bool isTiShen = false;         // the build is under store review (set by the update)
inline bool isInitSucc = false;       // the SDK reported a successful initialisation
inline std::string CfgKey = "0";      // last value read by GetQelSdkCfg
inline std::string m_infoFile;        // set by WriteLog
// The content server on desktop (no SDK to ask): the build setting, or `cove run --server`.
extern std::string desktopUpdateUrl;

// Channel and SDK configuration.
std::string GetChannelName();
std::string GetSubChannel();
std::string GetQelSdkCfg(const std::string& keyName);
// Ends with "/": the update appends file names directly.
std::string GetUpdateUrl();
inline std::string GetMobilePlatform() { return ""; }
// The engine's application data folder (the package's own assets) joined with respath.
std::string GetAppPath(const std::string& respath);
inline bool GetIsTiShen() { return isTiShen; }
inline bool GetIsInitSucc() { return isInitSucc; }
bool isFirstStart();
void SetFrameRate(bool isHight);

// Device shape.
std::string CurrentDeviceModel();
bool Flag_ExternScreen();
bool Flag_PadScreen();

// Log file and diagnostics.
void WriteLog();
// Throws std::logic_error before WriteLog, std::runtime_error on a write error.
void WriteInfo(const std::string& info);
// The calling script's stack, innermost first: "<function><file>:<line>\n" per frame
// (frames without a function name give only "<file>:<line>\n"). Empty without a state.
std::string GetStackTrace(lua_State* L);
// BTLog, BTLogPos, StartProfiler and EndProfiler are bound as calls that do nothing with
// whatever they are given: a phone build's tracing hooks, absent here.
// Whether the class is bound for the scripts under that (namespace-qualified) name and,
// when funcName is given, has a public function of that name.
bool IsClassExsit(lua::State& state, const std::string& className, const std::string& funcName);

// Resets the fields to their initial values (tests).
void ResetChannelState();

}  // namespace KvUtil
