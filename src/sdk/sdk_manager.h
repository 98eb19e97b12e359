#pragma once
// The scripts' front to the platform SDK (registry name "SDKManager"): login and logout,
// exit, payment, role data, analytics, device facts and screenshots. It turns the scripts'
// '|'-separated strings into the typed calls of QelSdkImp and decides when the SDK is
// skipped. Results come back through QelSdkListener, not from these calls. Main thread only.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/routine.h"
#include "framework/manager.h"

namespace qelsdk {

class SDKManager : public Tessel::Manager {
 public:
  COVE_TYPE_NAME(SDKManager)

  bool isProcessing = false;  // a screenshot routine runs; further requests are ignored
  bool isFocus = true;        // the application has input focus

  void OnStart() override;
  void OnApplicationFocus(bool focus) override { isFocus = focus; }

  static void InitSdk();
  static void Login();
  static void Logout();
  static void Exit();
  static void ExitGame();
  // "itemID|itemName|callbackUrl|num|money|extData"; throws std::invalid_argument for fewer
  // than six fields or a non-numeric num or money, before anything is sent.
  static void Pay(const std::string& strData);
  // "roleName|roleID|roleCreateTime|areaID|areaName|gender|level|gold"; throws
  // std::invalid_argument for fewer than eight fields, before anything is sent.
  static void Commit(const std::string& strData);

  // On "windows" the empty string. GetMetaString gives nullopt for a key the SDK lacks.
  std::optional<std::string> GetMetaString(const std::string& keyName);
  std::string GetMetaInt(const std::string& keyName);

  static void analyzeLogin(const std::string& account, bool first);
  static void analyzePay(const std::string& order, const std::string& amount, bool succ);
  static void analyzeLevelUp(const std::string& level, const std::string& token);
  static void analyzeOther(const std::string& action, const std::string& param);
  static void analyzeShuShu(const std::string& action, const std::string& param);
  static bool androidIsLiuHai();
  static std::string GetPhoneIMEI();
  static int32_t IsAdult();

  void Share();
  void SaveImage();

 private:
  engine::Routine ShareScreenshot(bool isShare);
};

}  // namespace qelsdk
