#pragma once
// The desktop stand-in for the phone's platform SDK. It answers every call from a
// configuration, records each call it receives (name and arguments, in order) and sends the
// callbacks a real SDK would send, through the same main-thread delivery.
//
// Configuration (JSON object; every member optional):
//   "channelName": "qel_cfzl", "channelId": "12", "updateUrl": "http://127.0.0.1:8088/",
//   "config": {"key": "value"},           answers of GetQelSdkCfg ("" for other keys)
//   "metaData": {"SubChannel": 50, "appKey": "k"} or null
//                                          strings answer getString, integers getInt
//   "isAdult": 1, "notch": true, "deviceId": "8650...", "supportSwitchAccount": false,
//   "loginResult": 1,                      what doSdkLogin returns
//   "login": {"uid": 1001, "name": "Ann"} | "cancel" | null
//                                          doSdkLogin answers LoginSuccess with this object,
//                                          or LoginCancel; null or absent: no answer
//   "pay": "success" | "cancel" | null,    the answer to doSdkPay (default "success")
//   "exit": {"showGameExit": 1} | null,    OnPlatformExit message sent for ExitGame
//   "exitResult": 0,                       what ExitGame returns
//   "initSuccess": true,                   initThirdSdk answers SdkInitSuccess
//   "logoutCallback": true,                GameToPlatformLogout answers PlatformToGameLogout
//   "fail": ["getChannelName", ...]        these methods raise an SdkError
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "framework/build_settings.h"
#include "sdk/platform_sdk.h"

namespace qelsdk {

using SdkArg = std::variant<std::string, int32_t, float, bool>;

struct SdkCall {
  std::string method;
  std::vector<SdkArg> args;
  // method(arg, ...) with strings quoted: DealMessage(4, "Ann")
  std::string ToString() const;
};

struct SdkSimulatorConfig {
  std::string channelName = "none";
  std::string channelId = "0";
  std::string updateUrl = Tessel::BuildSettings::DesktopServer();
  std::map<std::string, std::string> config;
  bool hasMetaData = false;
  std::map<std::string, std::string> metaStrings;
  std::map<std::string, int32_t> metaInts;
  int32_t isAdult = 0;
  bool notch = false;
  std::string deviceId = "000000000000000";
  bool supportSwitchAccount = false;
  int32_t loginResult = 1;
  // Text of the LoginSuccess message; nullopt with loginCancel false: no answer.
  std::optional<std::string> loginSuccess;
  bool loginCancel = false;
  std::string pay = "success";  // "success", "cancel" or "" (no answer)
  std::optional<std::string> exitMessage = std::string(R"({"showGameExit":1})");
  int32_t exitResult = 0;
  bool initSuccess = true;
  bool logoutCallback = true;
  std::set<std::string> fail;

  // Throws std::invalid_argument naming the member that has the wrong type.
  static SdkSimulatorConfig FromJson(const nlohmann::json& j);
  static SdkSimulatorConfig FromText(const std::string& jsonText);
  // Throws std::runtime_error when the file cannot be read or parsed.
  static SdkSimulatorConfig FromFile(const std::string& path);
};

class DesktopSdkSimulator : public PlatformSdk {
 public:
  explicit DesktopSdkSimulator(SdkSimulatorConfig config = {});

  // The installed SDK when it is a simulator, else none.
  static std::shared_ptr<DesktopSdkSimulator> Current();
  // Installs a fresh simulator with this configuration and returns it.
  static std::shared_ptr<DesktopSdkSimulator> Install(SdkSimulatorConfig config = {});
  // Installs a simulator configured by the file (cove run/exec --sdk FILE).
  static std::shared_ptr<DesktopSdkSimulator> InstallFromFile(const std::string& path);

  SdkSimulatorConfig& config() { return config_; }
  void Configure(SdkSimulatorConfig config) { config_ = std::move(config); }

  const std::vector<SdkCall>& calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }
  // The calls of one method, in order.
  std::vector<SdkCall> CallsOf(const std::string& method) const;
  // The types of every DealMessage received, in order.
  std::vector<int32_t> DealMessageTypes() const;
  const std::string& listenerName() const { return listener_; }

  // Sends a callback to the listener object, as the SDK does: handed to the main thread.
  // Before SetListener there is no target and the callback is dropped with a warning.
  void Send(const std::string& method, const std::string& message);

  // PlatformSdk.
  bool HasClass(std::string_view className) const override;
  void SetListener(const std::string& listenerObjectName) override;
  void initThirdSdk() override;
  int32_t doSdkLogin() override;
  bool supportSwitchAccount() override;
  void GameToPlatformLogout() override;
  void doSdkPay(const std::string& itemID, const std::string& itemName, const std::string& callbackUrl, int32_t num,
                float money, const std::string& extData) override;
  int32_t ExitGame() override;
  std::string getChannelName() override;
  std::string getChannelId() override;
  std::string getUpdateUrl() override;
  std::string GetQelSdkCfg(const std::string& key) override;
  int32_t IsAdult() override;
  void DealMessage(int32_t type, const std::string& value) override;
  void AnalyzeAction(const std::string& action, const std::string& param) override;
  bool IsAdapterScreen() override;
  std::string getPhoneIMEI() override;
  std::shared_ptr<SdkMetaData> GetMetaData() override;
  void SharePicture(const std::string& path, const std::string& title) override;

 private:
  class MetaData;
  // Records the call, then raises the configured failure for the method, if any.
  void Received(std::string method, std::vector<SdkArg> args = {});

  SdkSimulatorConfig config_;
  std::vector<SdkCall> calls_;
  std::string listener_;
};

}  // namespace qelsdk
