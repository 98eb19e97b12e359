#pragma once
// The one door through which the shell calls the platform SDK. Not exposed to the scripts:
// SDKManager, KvUtil's channel helpers and the update driver call it. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qelsdk {

// The first argument of the SDK's "DealMessage".
enum PLATFORM_DEAL_TYPE : int32_t {
  PDTSetAreaID = 1,
  PDTSetAreaName = 2,
  PDTSetRoleID = 3,
  PDTSetRoleName = 4,
  PDTSetRoleLevel = 5,
  PDTSetRoleJob = 6,
  PDTSetGold = 7,
  PDTSetYuan = 8,
  PDTSetCorpName = 9,
  PDTSetFightVal = 10,
  PDTCreateRole = 11,
  PDTEnterGame = 12,
  PDTUserCenter = 13,
  PDTSetVipLevel = 14,
  PDTSetRoleCreateTime = 15,
  PDTExitGame = 16,
  PDTSetPayUrl = 17,
  PDTChargeSuccess = 18,
  PDTSetGender = 19,
};

// The binding: each operation opens a handle on the SDK class, makes one call and releases
// the handle when the call ends, also when it fails. Errors inside the SDK reach the caller,
// except in the meta-data reads.
class DummyLocalizationSdkInterface {
 public:
  static std::string GetJavaSdkClassName();

  void SetListener(const std::string& listenerName);
  void InitSdk();
  bool Login();
  bool SupportSwitchAccount();
  void GameToPlatformLogout();
  void Pay(const std::string& itemID, const std::string& itemName, const std::string& callbackUrl, int32_t num,
           float money, const std::string& extData);
  bool ExitGame();
  std::string GetChannelName();
  std::string GetChannelId();
  std::string GetUpdateUrl();
  void DealMessage(PLATFORM_DEAL_TYPE type, const std::string& mess);
  // nullopt when the meta-data object has no such string (the SDK's null).
  std::optional<std::string> GetMetaString(const std::string& keyName);
  int32_t GetMetaInt(const std::string& keyName);
  std::string GetQelSdkCfg(const std::string& keyName);
  int32_t GetIsAdult();
  void AnalyzeAction(const std::string& action, const std::string& param);
  bool AndroidIsLiuHai();
  std::string GetPhoneIMEI();
  void SharePicture(const std::string& path, const std::string& title);

 private:
  // Calls without a result: a debug line naming the method, open, call, release.
  template <class F>
  void callSdkApi(const char* apiName, F&& call);
};

class QelSdkImp {
 public:
  static QelSdkImp& Instance();
  // Drops the instance and its binding (tests; a new one is made on the next Instance).
  static void ResetInstance();

  // Creates the binding, the "QelSDKListener" scene object with its receiver, and points
  // the SDK's callbacks at it. Needs a current engine.
  void Init();
  void SetListener(const std::string& listenerName);

  // Guarded: without a binding these return their fallback and call nothing.
  void InitSdk();
  bool Login();
  bool SupportSwitchAccount();
  void GameToPlatformLogout();
  void Pay(const std::string& itemID, const std::string& itemName, const std::string& callbackUrl, int32_t num,
           float money, const std::string& extData);
  bool ExitGame();
  std::string GetChannelName();
  std::string GetChannelId();
  std::string GetUpdateUrl();
  void DealMessage(PLATFORM_DEAL_TYPE type, const std::string& mess);

  // Unguarded: before Init they throw std::logic_error (a caller error).
  std::optional<std::string> GetMetaString(const std::string& keyName);
  int32_t GetMetaInt(const std::string& keyName);
  std::string GetQelSdkCfg(const std::string& keyName);
  int32_t GetIsAdult();
  void AnalyzeAction(const std::string& action, const std::string& param);
  bool AndroidIsLiuHai();
  std::string GetPhoneIMEI();
  void SharePicture(const std::string& path, const std::string& title);

  // Role data, one "DealMessage" per field in a fixed order.
  void SetAreaInfo(const std::string& areaID, const std::string& areaName);
  void SetRoleInfo(const std::string& roleName, const std::string& roleID, const std::string& roleCreateTime,
                   const std::string& gender, const std::string& level);
  void SetRoleJob(const std::string& roleJob);
  void SetRoleLevel(const std::string& level);
  void SetGameCorpName(const std::string& corpName);
  void SetFightVal(const std::string& fightVal);
  void SetYuan(const std::string& yuan);
  void SetGold(const std::string& gold);

  bool HasBinding() const { return static_cast<bool>(m_sdkLocalizationInterface); }

 private:
  DummyLocalizationSdkInterface& Binding(const char* operation);

  static std::unique_ptr<QelSdkImp> _instance;
  std::unique_ptr<DummyLocalizationSdkInterface> m_sdkLocalizationInterface;
};

}  // namespace qelsdk
