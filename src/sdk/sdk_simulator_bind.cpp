/*
 * Lets scripts drive the desktop SDK simulator and inspect what it recorded. Each function fetches
 * the simulator through Sim() at the time of the call, so nothing here holds on to one between
 * calls. Configuration and callbacks go in; the callback helpers all end in Send, which needs a
 * listener to be set first. The recorded calls come back as plain strings and numbers.
 */
#include "sdk/sdk_simulator_bind.h"

#include <nlohmann/json.hpp>

#include <map>
#include <stdexcept>

#include "lua/binder.h"
#include "sdk/sdk_simulator.h"

namespace qelsdk {

namespace {

// The simulator in place; a fresh one when another SDK (or none) is installed.
DesktopSdkSimulator& Sim() {
  // The local shared_ptr ends with this return, so the reference depends on the simulator staying
  // installed. Use it at once and don't store it.
  if (auto s = DesktopSdkSimulator::Current()) return *s;
  // Even a plain read such as CallCount() can get here and replace another installed SDK. The
  // fresh simulator has no listener and no recorded calls.
  return *DesktopSdkSimulator::Install();
}

// Replaces the configuration, keeping the listener and the record of calls.
void Configure(const std::string& jsonText) { Sim().Configure(SdkSimulatorConfig::FromText(jsonText)); }
// The file is parsed before Configure runs, so one that fails to load throws and leaves the
// simulator's configuration as it was.
void Load(const std::string& path) { Sim().Configure(SdkSimulatorConfig::FromFile(path)); }
void Send(const std::string& method, const std::string& message) { Sim().Send(method, message); }

// The text is forwarded unparsed, so malformed JSON is not caught here.
void LoginSuccess(const std::string& jsonText) { Sim().Send("LoginSuccess", jsonText); }
void LoginCancel() { Sim().Send("LoginCancel", "{}"); }
void Logout() { Sim().Send("PlatformToGameLogout", "{}"); }
void PaySuccess() { Sim().Send("onPaySuccess", "{}"); }
void PayCancel() { Sim().Send("onPayCancel", "{}"); }
void Exit(int64_t showGameExit) { Sim().Send("OnPlatformExit", nlohmann::json{{"showGameExit", showGameExit}}.dump()); }
void AntiExecute(const std::string& title, const std::string& content, const std::string& modal) {
  // ordered_json keeps the insertion order title, content, modal; plain json would sort the keys.
  // All three values go out as strings, so a modal of 1 is sent as "1".
  nlohmann::ordered_json j;
  j["title"] = title;
  j["content"] = content;
  j["modal"] = modal;
  Sim().Send("PlatformAntiExecute", j.dump());
}
void AntiState(const std::string& jsonText) { Sim().Send("PlatformAntiState", jsonText); }
void AntiFail() { Sim().Send("PlatformAntiFail", "{}"); }
// "Success", "Error", "Close", "Show" or "ShowFail".
void VideoAd(const std::string& event) {
  static const std::map<std::string, std::string> names{{"Success", "PlayVideoAdSuccess"},
                                                        {"Error", "PlayVideoError"},
                                                        {"Close", "PlayVideoAdClose"},
                                                        {"Show", "PlayVideoAdShow"},
                                                        {"ShowFail", "PlayVideoAdShowFail"}};
  auto it = names.find(event);
  // Names match case-sensitively, and an unknown one throws before Sim() is reached, so nothing is
  // sent or installed.
  if (it == names.end()) throw std::invalid_argument("SdkSimulator.VideoAd: unknown event \"" + event + "\"");
  Sim().Send(it->second, "{}");
}
// dump() escapes quotes and backslashes in the path, and throws if it is not valid UTF-8.
void Capture(const std::string& filePath) { Sim().Send("DoCapture", nlohmann::json{{"filePath", filePath}}.dump()); }
void ScreenCapture(const std::string& filePath) {
  Sim().Send("DoScreenCapture", nlohmann::json{{"filePath", filePath}}.dump());
}

std::vector<std::string> Calls() {
  std::vector<std::string> out;
  for (const SdkCall& c : Sim().calls()) out.push_back(c.ToString());
  return out;
}
int64_t CallCount() { return static_cast<int64_t>(Sim().calls().size()); }
void ClearCalls() { Sim().ClearCalls(); }
std::vector<int32_t> DealTypes() { return Sim().DealMessageTypes(); }
std::string Listener() { return Sim().listenerName(); }

}  // namespace

void BindSdkSimulator(lua::State& state) {
  // The quoted names are what scripts call; changing one breaks the scripts that use it.
  lua::StaticClass(state, "SdkSimulator")
      .Static<&Configure>("Configure")
      .Static<&Load>("Load")
      .Static<&Send>("Send")
      .Static<&LoginSuccess>("LoginSuccess")
      .Static<&LoginCancel>("LoginCancel")
      .Static<&Logout>("Logout")
      .Static<&PaySuccess>("PaySuccess")
      .Static<&PayCancel>("PayCancel")
      .Static<&Exit>("Exit")
      .Static<&AntiExecute>("AntiExecute")
      .Static<&AntiState>("AntiState")
      .Static<&AntiFail>("AntiFail")
      .Static<&VideoAd>("VideoAd")
      .Static<&Capture>("Capture")
      .Static<&ScreenCapture>("ScreenCapture")
      .Static<&Calls>("Calls")
      .Static<&CallCount>("CallCount")
      .Static<&ClearCalls>("ClearCalls")
      .Static<&DealTypes>("DealTypes")
      .Static<&Listener>("Listener");
}

}  // namespace qelsdk
