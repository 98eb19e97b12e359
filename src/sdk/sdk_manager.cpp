/*
 * Turns the scripts' strings into typed calls on the shared QelSdkImp and decides, by platform or
 * channel name, when a call is skipped or answered with a fixed value. Payment and role strings
 * are split and checked first, so a malformed one throws before the SDK is reached. Screenshots
 * run as a routine across frames: isProcessing keeps a second one from starting, and isFocus holds
 * the routine open until the application has focus again.
 */
#include "sdk/sdk_manager.h"

#include <charconv>
#include <exception>
#include <stdexcept>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "framework/kv_util_channel.h"
#include "framework/my_debugger.h"
#include "framework/text_fields.h"
#include "framework/util.h"
#include "sdk/qel_sdk_imp.h"
#include "sdk/screen_shot_file.h"
#include "sdk/sdk_lua_call.h"

using Tessel::MyDebugger;
using Tessel::Util;

namespace qelsdk {

namespace {

QelSdkImp& Sdk() { return QelSdkImp::Instance(); }
bool OnDesktop() { return Util::platform() == "windows"; }

// A decimal 32-bit integer as the scripts write it: optional blanks around, optional sign.
int32_t ParseInt32(const std::string& field, const char* what, const char* op) {
  // Cuts to the first and last non-blank character: for " 12 " b is 1 and e is 2, so two
  // characters remain. Blanks alone give an empty view, rejected below.
  size_t b = field.find_first_not_of(" \t");
  size_t e = field.find_last_not_of(" \t");
  std::string_view t = b == std::string::npos ? std::string_view() : std::string_view(field).substr(b, e - b + 1);
  // std::from_chars accepts a minus sign but no plus.
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  int32_t v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // The whole text must be used up: "12x" stops at the x and "3000000000" reports out of range, so
  // both throw.
  if (t.empty() || ec != std::errc() || end != t.data() + t.size())
    throw std::invalid_argument(std::string(op) + ": " + what + " \"" + field + "\" is not a 32-bit decimal integer");
  return v;
}

}  // namespace

void SDKManager::OnStart() { engine::Log::Info("SDKManager Start"); }

void SDKManager::InitSdk() {
  if (!OnDesktop()) Sdk().InitSdk();
}

void SDKManager::Login() {
  engine::Log::Info("sdkmanager login");
  (void)Sdk().Login();
}

void SDKManager::Logout() { Sdk().GameToPlatformLogout(); }

void SDKManager::Exit() {
  // For channel "none" the || stops early and the SDK is not asked. On other channels ExitPanel is
  // called only when the SDK's ExitGame returns false.
  if (KvUtil::GetChannelName() == "none" || !Sdk().ExitGame()) CallLua("PlatformSdk", "ExitPanel");
}

void SDKManager::ExitGame() { engine::Engine::Get().RequestQuit(); }

void SDKManager::Pay(const std::string& strData) {
  engine::Log::Info("Pay数据:" + strData);
  std::vector<std::string> f = Tessel::SplitFields(strData, '|');
  if (f.size() < 6)
    throw std::invalid_argument("SDKManager.Pay: expected 6 fields separated by '|', got " + std::to_string(f.size()));
  // Both numbers are parsed before the SDK call, so a bad one sends nothing. Money must be whole
  // here ("6.5" throws) although the SDK takes a float.
  const int32_t num = ParseInt32(f[3], "num", "SDKManager.Pay");
  const int32_t money = ParseInt32(f[4], "money", "SDKManager.Pay");
  Sdk().Pay(f[0], f[1], f[2], num, static_cast<float>(money), f[5]);
}

void SDKManager::Commit(const std::string& strData) {
  engine::Log::Info("Commit提交的数据:" + strData);
  if (OnDesktop()) return;
  std::vector<std::string> f = Tessel::SplitFields(strData, '|');
  if (f.size() < 8)
    throw std::invalid_argument("SDKManager.Commit: expected 8 fields separated by '|', got " +
                                std::to_string(f.size()));
  // The string puts the area before gender and level, unlike the setters' grouping below.
  const std::string &roleName = f[0], &roleID = f[1], &roleCreateTime = f[2], &areaID = f[3], &areaName = f[4],
                    &gender = f[5], &level = f[6], &gold = f[7];
  Sdk().SetRoleInfo(roleName, roleID, roleCreateTime, gender, level);
  Sdk().SetAreaInfo(areaID, areaName);
  Sdk().SetGold(gold);
}

std::optional<std::string> SDKManager::GetMetaString(const std::string& keyName) {
  // A present but empty string, which callers can tell from the nullopt of a missing key.
  if (OnDesktop()) return std::string();
  return Sdk().GetMetaString(keyName);
}

std::string SDKManager::GetMetaInt(const std::string& keyName) {
  if (OnDesktop()) return "";
  return std::to_string(Sdk().GetMetaInt(keyName));
}

void SDKManager::analyzeLogin(const std::string& account, bool first) {
  if (first) Sdk().AnalyzeAction("register", account);
  Sdk().AnalyzeAction("login", account);
}

void SDKManager::analyzePay(const std::string&, const std::string& amount, bool succ) {
  if (succ) Sdk().AnalyzeAction("pay", amount);
}

void SDKManager::analyzeLevelUp(const std::string& level, const std::string& token) {
  // Level and gold are handed over before the action, so that "levelup" does not go out ahead of
  // the values it belongs to.
  Sdk().SetRoleLevel(level);
  Sdk().SetGold(token);
  Sdk().AnalyzeAction("levelup", level);
}

void SDKManager::analyzeOther(const std::string& action, const std::string& param) {
  if (OnDesktop()) return;
  MyDebugger::Log(" SdkManager analyzeOther ");
  Sdk().AnalyzeAction(action, param);
}

void SDKManager::analyzeShuShu(const std::string& action, const std::string& param) {
  MyDebugger::Log(" SdkManager analyzeShuShu ");
  Sdk().AnalyzeAction(action, param);
}

bool SDKManager::androidIsLiuHai() {
  if (Util::platform() != "android") return false;
  MyDebugger::Log(" SdkManager androidIsLiuHai ");
  return Sdk().AndroidIsLiuHai();
}

std::string SDKManager::GetPhoneIMEI() {
  MyDebugger::Log(" SdkManager GetPhoneIMEI ");
  return Sdk().GetPhoneIMEI();
}

int32_t SDKManager::IsAdult() {
  if (KvUtil::GetChannelName() == "none") return 0;
  return Sdk().GetIsAdult();
}

void SDKManager::Share() {
  if (!isProcessing) StartRoutine(ShareScreenshot(true));
}

void SDKManager::SaveImage() {
  if (!isProcessing) StartRoutine(ShareScreenshot(false));
}

engine::Routine SDKManager::ShareScreenshot(bool isShare) {
  engine::Log::Info(isShare ? "SDKManager: share screenshot" : "SDKManager: save screenshot");
  // Stays set through the waits below, so Share and SaveImage do nothing meanwhile. Each way out
  // has to clear it, or no later screenshot could start.
  isProcessing = true;
  co_await engine::EndOfFrame{};
  const std::string path = Util::DataPath() + "screenshot.png";
  bool shared = false;
  try {
    // JPEG bytes under the name the share flow has always used.
    WriteScreenJpeg(path);
    const engine::Platform& p = engine::Engine::Get().platform();
    // The picture store and share sheet are the phone's; elsewhere the file is all there is.
    if (isShare && !p.isEditor && Util::platform() == "android") {
      Sdk().SharePicture(path, "Share to");
      shared = true;
    }
  } catch (const std::exception& e) {
    // The routine has no recovery of its own; the next request may try again.
    engine::Log::Errorf("SDKManager: screenshot failed: {}", e.what());
    isProcessing = false;
    co_return;
  }
  // Leaves time for the share sheet to take the focus; tested at once, isFocus could still be true
  // and the routine would end early.
  if (shared) co_await engine::WaitForSeconds{0.2};
  if (!isFocus) {
    engine::WaitUntil focused{[this] { return isFocus; }};
    co_await focused;
  }
  isProcessing = false;
}

}  // namespace qelsdk
