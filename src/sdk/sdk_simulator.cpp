/*
 * Answers the platform SDK's calls on the desktop from a configuration read from JSON. Text is
 * checked for NUL bytes and nesting depth, parsed, and turned into a config whose absent members
 * keep their defaults. Each SDK method except HasClass first goes through Received, which records
 * the call and may throw the configured failure; after that the method may queue a callback with
 * Send and returns its configured answer. Callbacks go to the object named by SetListener, so that
 * call has to come before those that answer through one.
 */
#include "sdk/sdk_simulator.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include <climits>
#include <cmath>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/io/json_depth.h"
#include "engine/io/json_text.h"
#include "sdk/sdk_messages.h"

namespace qelsdk {

std::string SdkCall::ToString() const {
  std::string out = method + "(";
  for (size_t i = 0; i < args.size(); ++i) {
    if (i) out += ", ";
    std::visit(
        [&out](const auto& v) {
          using V = std::decay_t<decltype(v)>;
          // Strings go through the JSON writer, which adds the quotes and escapes inner quotes and
          // control characters, so a logged call stays on one line.
          if constexpr (std::is_same_v<V, std::string>)
            out += nlohmann::json(v).dump();
          else if constexpr (std::is_same_v<V, bool>)
            out += v ? "true" : "false";
          else
            out += fmt::format("{}", v);
        },
        args[i]);
  }
  return out + ")";
}

namespace {

using nlohmann::json;

// A number that does not fit the member, or is no whole number (the library would cut it to
// fit in silence, and converting a float out of range is undefined).
void CheckInt32(const json& v, const char* key) {
  // Only a float is read as a double; integers are compared in their own type below.
  const double d = v.is_number_float() ? v.get<double>() : 0;
  // Examples: 1e3 passes as 1000, 2.5 fails the trunc test, and 3000000000 is parsed as unsigned
  // and exceeds 2147483647. Both ends of the 32-bit range are allowed.
  const bool fits = v.is_number_float()      ? d == std::trunc(d) && d >= INT32_MIN && d <= INT32_MAX
                    : v.is_number_unsigned() ? v.get<uint64_t>() <= uint64_t{INT32_MAX}
                                             : v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= INT32_MAX;
  if (!fits)
    throw std::invalid_argument(fmt::format("SDK simulator configuration: \"{}\" is out of range ({})", key, v.dump()));
}

template <class T>
void Read(const json& j, const char* key, T& out) {
  // An absent key leaves the default in out. A key that is present must convert, so null for a
  // string or a bool throws instead of meaning the default.
  auto it = j.find(key);
  if (it == j.end()) return;
  if constexpr (std::is_same_v<T, int32_t>)
    if (it->is_number()) CheckInt32(*it, key);
  try {
    out = it->get<T>();
  } catch (const json::exception&) {
    throw std::invalid_argument(
        fmt::format("SDK simulator configuration: \"{}\" has the wrong type ({})", key, it->type_name()));
  }
}

[[noreturn]] void WrongType(const char* key, const json& v) {
  throw std::invalid_argument(
      fmt::format("SDK simulator configuration: \"{}\" has the wrong type ({})", key, v.type_name()));
}

}  // namespace

SdkSimulatorConfig SdkSimulatorConfig::FromJson(const json& j) {
  if (!j.is_object()) throw std::invalid_argument("SDK simulator configuration: not a JSON object");
  SdkSimulatorConfig c;
  Read(j, "channelName", c.channelName);
  Read(j, "channelId", c.channelId);
  Read(j, "updateUrl", c.updateUrl);
  Read(j, "config", c.config);
  Read(j, "isAdult", c.isAdult);
  Read(j, "notch", c.notch);
  Read(j, "deviceId", c.deviceId);
  Read(j, "supportSwitchAccount", c.supportSwitchAccount);
  Read(j, "loginResult", c.loginResult);
  Read(j, "exitResult", c.exitResult);
  Read(j, "initSuccess", c.initSuccess);
  Read(j, "logoutCallback", c.logoutCallback);
  Read(j, "fail", c.fail);
  if (auto it = j.find("metaData"); it != j.end()) {
    // An empty object still sets hasMetaData, so GetMetaData then returns an object without
    // entries; null leaves it false and GetMetaData returns a null pointer.
    if (it->is_object()) {
      c.hasMetaData = true;
      for (auto& [k, v] : it->items()) {
        if (v.is_string())
          c.metaStrings[k] = v.get<std::string>();
        else if (v.is_number_integer())
          c.metaInts[k] = (CheckInt32(v, "metaData"), v.get<int32_t>());
        else
          WrongType("metaData", v);
      }
    } else if (!it->is_null()) {
      WrongType("metaData", *it);
    }
  }
  // Sets at most one of loginSuccess and loginCancel; null or an absent member sets neither, and
  // doSdkLogin then sends no callback.
  if (auto it = j.find("login"); it != j.end()) {
    if (it->is_object())
      c.loginSuccess = it->dump();
    else if (it->is_string() && it->get<std::string>() == "cancel")
      c.loginCancel = true;
    else if (!it->is_null())
      WrongType("login", *it);
  }
  // Null and absent differ here: null clears the default "success" so that no answer is sent,
  // absent keeps it. The exit message below follows the same rule.
  if (auto it = j.find("pay"); it != j.end()) {
    if (it->is_null())
      c.pay.clear();
    else if (it->is_string() && (*it == "success" || *it == "cancel"))
      c.pay = it->get<std::string>();
    else
      WrongType("pay", *it);
  }
  if (auto it = j.find("exit"); it != j.end()) {
    if (it->is_null())
      c.exitMessage.reset();
    else if (it->is_object())
      c.exitMessage = it->dump();
    else
      WrongType("exit", *it);
  }
  return c;
}

SdkSimulatorConfig SdkSimulatorConfig::FromText(const std::string& jsonText) {
  // Member order matters for the login message, which is sent as written.
  nlohmann::ordered_json oj;
  if (std::string nul = engine::NulByteProblem(jsonText); !nul.empty())
    throw std::invalid_argument("SDK simulator configuration: not valid JSON (" + nul + ")");
  // Written out again below (the login object): a deep enough nesting would exhaust the stack.
  if (!engine::JsonDepthWithin(jsonText))
    throw std::invalid_argument(
        fmt::format("SDK simulator configuration: nested more than {} levels deep", engine::kMaxJsonDepth));
  try {
    oj = nlohmann::ordered_json::parse(jsonText);
  } catch (const nlohmann::ordered_json::exception& e) {
    // The library's text names the line and column of a hand-written file's slip, or the
    // number too large for a double.
    throw std::invalid_argument(std::string("SDK simulator configuration: not valid JSON (") + e.what() + ")");
  }
  // Parsed a second time because FromJson takes the plain json type, which sorts members by name.
  // Syntax errors have already been reported by the ordered parse above.
  SdkSimulatorConfig c = FromJson(json::parse(jsonText));
  // Replaces the sorted text from FromJson: {"uid":1001,"name":"Ann"} would otherwise be sent with
  // name first. "cancel" and null are left as FromJson read them.
  if (auto it = oj.find("login"); it != oj.end() && it->is_object()) c.loginSuccess = it->dump();
  return c;
}

SdkSimulatorConfig SdkSimulatorConfig::FromFile(const std::string& path) {
  std::string text, error;
  if (!engine::ReadFile(path, text, &error)) throw std::runtime_error("the SDK simulator file: " + error);
  // Content errors become the same exception type as read errors, with the path in front, so
  // callers need to catch only std::runtime_error for a bad file.
  try {
    return FromText(text);
  } catch (const std::invalid_argument& e) {
    throw std::runtime_error(path + ": " + e.what());
  }
}

// Looks keys up in the owner's current configuration, so a later Configure changes the answers of
// an object already handed out. Strings and integers are kept apart: with "SubChannel": 50, getInt
// gives 50 and getString gives nullopt.
class DesktopSdkSimulator::MetaData : public SdkMetaData {
 public:
  explicit MetaData(DesktopSdkSimulator& owner) : owner_(owner) {}
  std::optional<std::string> getString(const std::string& key) override {
    owner_.Received("getString", {key});
    auto it = owner_.config_.metaStrings.find(key);
    if (it == owner_.config_.metaStrings.end()) return std::nullopt;
    return it->second;
  }
  int32_t getInt(const std::string& key) override {
    owner_.Received("getInt", {key});
    auto it = owner_.config_.metaInts.find(key);
    // A missing key reads as 0, the same as a stored 0.
    return it == owner_.config_.metaInts.end() ? 0 : it->second;
  }

 private:
  // A plain reference: the simulator has to outlive the objects GetMetaData returns.
  DesktopSdkSimulator& owner_;
};

DesktopSdkSimulator::DesktopSdkSimulator(SdkSimulatorConfig config) : config_(std::move(config)) {}

std::shared_ptr<DesktopSdkSimulator> DesktopSdkSimulator::Current() {
  // Null when nothing is installed or the installed SDK is of another type.
  return std::dynamic_pointer_cast<DesktopSdkSimulator>(SdkHost::Installed());
}

std::shared_ptr<DesktopSdkSimulator> DesktopSdkSimulator::Install(SdkSimulatorConfig config) {
  auto sim = std::make_shared<DesktopSdkSimulator>(std::move(config));
  SdkHost::Install(sim);
  return sim;
}

std::shared_ptr<DesktopSdkSimulator> DesktopSdkSimulator::InstallFromFile(const std::string& path) {
  // The file is read and checked before Install runs, so a bad file throws and leaves the
  // installed SDK as it was.
  return Install(SdkSimulatorConfig::FromFile(path));
}

std::vector<SdkCall> DesktopSdkSimulator::CallsOf(const std::string& method) const {
  std::vector<SdkCall> out;
  for (const SdkCall& c : calls_)
    if (c.method == method) out.push_back(c);
  return out;
}

std::vector<int32_t> DesktopSdkSimulator::DealMessageTypes() const {
  std::vector<int32_t> out;
  for (const SdkCall& c : calls_)
    if (c.method == "DealMessage" && !c.args.empty())
      if (auto* t = std::get_if<int32_t>(&c.args[0])) out.push_back(*t);
  return out;
}

void DesktopSdkSimulator::Send(const std::string& method, const std::string& message) {
  if (listener_.empty()) {
    engine::Log::Warningf("SDK simulator: no listener set, callback {} dropped", method);
    return;
  }
  // Only queued here, so the SDK method that sends it returns before the listener sees the
  // callback.
  SendSdkMessage(listener_, method, message);
}

void DesktopSdkSimulator::Received(std::string method, std::vector<SdkArg> args) {
  // Recorded before the failure check, so a call that throws still shows in calls(). The name is
  // copied, not moved, because the lookup below needs it.
  calls_.push_back(SdkCall{method, std::move(args)});
  if (config_.fail.count(method)) throw SdkError("java.lang.RuntimeException: simulated failure in " + method);
}

bool DesktopSdkSimulator::HasClass(std::string_view className) const {
  return className == kPlatformInterfaceClass || className == kPlatformConfigClass;
}

void DesktopSdkSimulator::SetListener(const std::string& name) {
  Received("SetListener", {name});
  // Reached only if "SetListener" is not set to fail; otherwise the previous name stays, and while
  // that is empty Send drops callbacks.
  listener_ = name;
}

void DesktopSdkSimulator::initThirdSdk() {
  Received("initThirdSdk");
  if (config_.initSuccess) Send("SdkInitSuccess", "{}");
}

int32_t DesktopSdkSimulator::doSdkLogin() {
  Received("doSdkLogin");
  // The callback and the return value are configured separately: loginResult is returned even when
  // LoginCancel was sent. If a hand-built config sets both outcomes, success wins.
  if (config_.loginSuccess)
    Send("LoginSuccess", *config_.loginSuccess);
  else if (config_.loginCancel)
    Send("LoginCancel", "{}");
  return config_.loginResult;
}

bool DesktopSdkSimulator::supportSwitchAccount() {
  Received("supportSwitchAccount");
  return config_.supportSwitchAccount;
}

void DesktopSdkSimulator::GameToPlatformLogout() {
  Received("GameToPlatformLogout");
  if (config_.logoutCallback) Send("PlatformToGameLogout", "{}");
}

void DesktopSdkSimulator::doSdkPay(const std::string& itemID, const std::string& itemName,
                                   const std::string& callbackUrl, int32_t num, float money,
                                   const std::string& extData) {
  Received("doSdkPay", {itemID, itemName, callbackUrl, num, money, extData});
  // Any other value, such as the empty string that null gives, sends no callback. With "doSdkPay"
  // set to fail, Received has thrown and this is not reached.
  if (config_.pay == "success")
    Send("onPaySuccess", "{}");
  else if (config_.pay == "cancel")
    Send("onPayCancel", "{}");
}

int32_t DesktopSdkSimulator::ExitGame() {
  Received("ExitGame");
  if (config_.exitMessage) Send("OnPlatformExit", *config_.exitMessage);
  return config_.exitResult;
}

std::string DesktopSdkSimulator::getChannelName() {
  Received("getChannelName");
  return config_.channelName;
}

std::string DesktopSdkSimulator::getChannelId() {
  Received("getChannelId");
  return config_.channelId;
}

std::string DesktopSdkSimulator::getUpdateUrl() {
  Received("getUpdateUrl");
  return config_.updateUrl;
}

std::string DesktopSdkSimulator::GetQelSdkCfg(const std::string& key) {
  Received("GetQelSdkCfg", {key});
  auto it = config_.config.find(key);
  return it == config_.config.end() ? std::string() : it->second;
}

int32_t DesktopSdkSimulator::IsAdult() {
  Received("IsAdult");
  return config_.isAdult;
}

void DesktopSdkSimulator::DealMessage(int32_t type, const std::string& value) {
  // The type is stored first and as int32_t, which is what DealMessageTypes looks for.
  Received("DealMessage", {type, value});
}

void DesktopSdkSimulator::AnalyzeAction(const std::string& action, const std::string& param) {
  Received("AnalyzeAction", {action, param});
}

bool DesktopSdkSimulator::IsAdapterScreen() {
  Received("IsAdapterScreen");
  return config_.notch;
}

std::string DesktopSdkSimulator::getPhoneIMEI() {
  Received("getPhoneIMEI");
  return config_.deviceId;
}

std::shared_ptr<SdkMetaData> DesktopSdkSimulator::GetMetaData() {
  Received("GetMetaData");
  if (!config_.hasMetaData) return nullptr;
  // A new object for each call, all reading the same configuration.
  return std::make_shared<MetaData>(*this);
}

void DesktopSdkSimulator::SharePicture(const std::string& path, const std::string& title) {
  Received("SharePicture", {path, title});
}

}  // namespace qelsdk
