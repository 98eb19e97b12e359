/*
 * Carries the shell's calls to the platform SDK through two layers. QelSdkImp is the single
 * instance that callers use; it forwards to a binding object, which opens a class handle through
 * SdkHost for each call and drops it on return. Init has to run first, because it creates the
 * binding and the scene object that receives the SDK's callbacks. Before that, some operations log
 * and return a fallback, while those that go through Binding throw std::logic_error.
 */
#include "sdk/qel_sdk_imp.h"

#include <exception>
#include <stdexcept>

#include "engine/core/engine.h"
#include "framework/build_settings.h"
#include "framework/my_debugger.h"
#include "sdk/platform_sdk.h"
#include "sdk/qel_sdk_listener.h"

using Tessel::MyDebugger;

namespace qelsdk {

namespace {
// Used both to name the scene object and to tell the SDK where to send callbacks; the two must
// stay equal or messages find no receiver.
constexpr const char* kListenerObject = "QelSDKListener";
}

// ---- DummyLocalizationSdkInterface ----

std::string DummyLocalizationSdkInterface::GetJavaSdkClassName() { return kPlatformInterfaceClass; }

// The log line comes before the open, so the attempted call is logged even when SdkHost::Open
// throws. The handle is a local, so it is released after the call returns or throws. Being defined
// here, the template can serve callers in this source file only.
template <class F>
void DummyLocalizationSdkInterface::callSdkApi(const char* apiName, F&& call) {
  MyDebugger::Log("callSdkApi", apiName);
  SdkClassHandle cls = SdkHost::Open(GetJavaSdkClassName());
  call(cls);
}

void DummyLocalizationSdkInterface::SetListener(const std::string& listenerName) {
  SdkClassHandle cls = SdkHost::Open(GetJavaSdkClassName());
  cls->SetListener(listenerName);
}

void DummyLocalizationSdkInterface::InitSdk() {
  callSdkApi("initThirdSdk", [](SdkClassHandle& c) { c->initThirdSdk(); });
}

// The SDK answers with an integer and any nonzero value counts as true: 1 and -1 both give true, 0
// gives false.
bool DummyLocalizationSdkInterface::Login() {
  SdkClassHandle cls = SdkHost::Open(GetJavaSdkClassName());
  return cls->doSdkLogin() != 0;
}

bool DummyLocalizationSdkInterface::SupportSwitchAccount() {
  SdkClassHandle cls = SdkHost::Open(GetJavaSdkClassName());
  return cls->supportSwitchAccount();
}

void DummyLocalizationSdkInterface::GameToPlatformLogout() {
  callSdkApi("GameToPlatformLogout", [](SdkClassHandle& c) { c->GameToPlatformLogout(); });
}

void DummyLocalizationSdkInterface::Pay(const std::string& itemID, const std::string& itemName,
                                        const std::string& callbackUrl, int32_t num, float money,
                                        const std::string& extData) {
  // Capturing by reference is fine here because callSdkApi runs the lambda before it returns,
  // while the arguments are still alive.
  callSdkApi("doSdkPay", [&](SdkClassHandle& c) { c->doSdkPay(itemID, itemName, callbackUrl, num, money, extData); });
}

bool DummyLocalizationSdkInterface::ExitGame() {
  // What the SDK returns does not matter: a call that came back counts as done.
  SdkClassHandle cls = SdkHost::Open(GetJavaSdkClassName());
  (void)cls->ExitGame();
  // Reached only if neither the open nor the call threw. Through QelSdkImp, false therefore means
  // that there was no binding.
  return true;
}

std::string DummyLocalizationSdkInterface::GetChannelName() {
  SdkClassHandle cls = SdkHost::Open(GetJavaSdkClassName());
  return cls->getChannelName();
}

std::string DummyLocalizationSdkInterface::GetChannelId() {
  SdkClassHandle cls = SdkHost::Open(GetJavaSdkClassName());
  return cls->getChannelId();
}

std::string DummyLocalizationSdkInterface::GetUpdateUrl() {
  SdkClassHandle cls = SdkHost::Open(GetJavaSdkClassName());
  return cls->getUpdateUrl();
}

// The enum value travels as a plain integer, so PDTSetGender reaches the SDK as 19. The enum's
// numbers are part of the SDK's protocol and cannot be renumbered freely.
void DummyLocalizationSdkInterface::DealMessage(PLATFORM_DEAL_TYPE type, const std::string& mess) {
  callSdkApi("DealMessage", [&](SdkClassHandle& c) { c->DealMessage(static_cast<int32_t>(type), mess); });
}

// There are three outcomes: the string itself, nullopt when the meta-data object lacks the key,
// and an empty string when there is no meta-data object or something threw. Callers can thus tell
// a missing key from a failed read.
std::optional<std::string> DummyLocalizationSdkInterface::GetMetaString(const std::string& keyName) {
  try {
    // Meta-data lives on the config class, not the one GetJavaSdkClassName returns. Opening inside
    // the try turns a missing class into the fallback instead of an error for the caller.
    SdkClassHandle cls = SdkHost::Open(kPlatformConfigClass);
    std::shared_ptr<SdkMetaData> meta = cls->GetMetaData();
    if (!meta) return std::string();
    return meta->getString(keyName);
  } catch (const std::exception& e) {
    MyDebugger::LogError(e.what());
    return std::string();
  }
}

// Unlike GetMetaString, this cannot tell its cases apart: a missing key, a missing meta-data
// object, an error and a stored 0 all come back as 0.
int32_t DummyLocalizationSdkInterface::GetMetaInt(const std::string& keyName) {
  try {
    SdkClassHandle cls = SdkHost::Open(kPlatformConfigClass);
    std::shared_ptr<SdkMetaData> meta = cls->GetMetaData();
    if (!meta) return 0;
    return meta->getInt(keyName);
  } catch (const std::exception& e) {
    MyDebugger::LogError(e.what());
    return 0;
  }
}

std::string DummyLocalizationSdkInterface::GetQelSdkCfg(const std::string& keyName) {
  SdkClassHandle cls = SdkHost::Open(GetJavaSdkClassName());
  return cls->GetQelSdkCfg(keyName);
}

int32_t DummyLocalizationSdkInterface::GetIsAdult() {
  SdkClassHandle cls = SdkHost::Open(GetJavaSdkClassName());
  return cls->IsAdult();
}

void DummyLocalizationSdkInterface::AnalyzeAction(const std::string& action, const std::string& param) {
  SdkClassHandle cls = SdkHost::Open(GetJavaSdkClassName());
  cls->AnalyzeAction(action, param);
}

bool DummyLocalizationSdkInterface::AndroidIsLiuHai() {
  SdkClassHandle cls = SdkHost::Open(GetJavaSdkClassName());
  return cls->IsAdapterScreen();
}

std::string DummyLocalizationSdkInterface::GetPhoneIMEI() {
  SdkClassHandle cls = SdkHost::Open(GetJavaSdkClassName());
  return cls->getPhoneIMEI();
}

void DummyLocalizationSdkInterface::SharePicture(const std::string& path, const std::string& title) {
  SdkClassHandle cls = SdkHost::Open(GetJavaSdkClassName());
  cls->SharePicture(path, title);
}

// ---- QelSdkImp ----

std::unique_ptr<QelSdkImp> QelSdkImp::_instance;

// Created on first use with no locking, which relies on callers staying on the main thread. The
// new instance has no binding until Init is called on it.
QelSdkImp& QelSdkImp::Instance() {
  if (!_instance) _instance = std::make_unique<QelSdkImp>();
  return *_instance;
}

// References obtained earlier from Instance dangle after this, and the next instance needs its own
// Init.
void QelSdkImp::ResetInstance() { _instance.reset(); }

// The order matters: the receiver exists before the SDK learns its name, so a callback sent
// straight away has somewhere to go. If SetListener throws, the binding and the scene object
// remain, and HasBinding already reports true. A second call replaces the binding and creates the
// scene object again.
void QelSdkImp::Init() {
  MyDebugger::Log("QelSdkImp Init");
  m_sdkLocalizationInterface = std::make_unique<DummyLocalizationSdkInterface>();
  engine::SceneObject* go = engine::Engine::Get().scene().Create(kListenerObject);
  go->AddComponent<QelSdkListener>();
  m_sdkLocalizationInterface->SetListener(kListenerObject);
}

// Without a binding this does nothing and, unlike the guarded operations, logs nothing.
void QelSdkImp::SetListener(const std::string& listenerName) {
  if (m_sdkLocalizationInterface) m_sdkLocalizationInterface->SetListener(listenerName);
}

// Guarded operations: the line goes to the diagnostic logger, which discards it.
#define QEL_GUARD(fallback)                                     \
  if (!m_sdkLocalizationInterface) {                            \
    MyDebugger::LogError("m_sdkLocalizationInterface is null"); \
    return fallback;                                            \
  }

void QelSdkImp::InitSdk() {
  // The empty macro argument expands to a bare return, which is what a void function needs.
  QEL_GUARD()
  m_sdkLocalizationInterface->InitSdk();
}

bool QelSdkImp::Login() {
  QEL_GUARD(false)
  return m_sdkLocalizationInterface->Login();
}

bool QelSdkImp::SupportSwitchAccount() {
  QEL_GUARD(false)
  return m_sdkLocalizationInterface->SupportSwitchAccount();
}

void QelSdkImp::GameToPlatformLogout() {
  QEL_GUARD()
  m_sdkLocalizationInterface->GameToPlatformLogout();
}

void QelSdkImp::Pay(const std::string& itemID, const std::string& itemName, const std::string& callbackUrl, int32_t num,
                    float money, const std::string& extData) {
  QEL_GUARD()
  m_sdkLocalizationInterface->Pay(itemID, itemName, callbackUrl, num, money, extData);
}

bool QelSdkImp::ExitGame() {
  QEL_GUARD(false)
  return m_sdkLocalizationInterface->ExitGame();
}

std::string QelSdkImp::GetChannelName() {
  // The fallback is the text "none", not an empty string, so callers can see this value before
  // Init.
  QEL_GUARD("none")
  return m_sdkLocalizationInterface->GetChannelName();
}

std::string QelSdkImp::GetChannelId() {
  QEL_GUARD("0")
  return m_sdkLocalizationInterface->GetChannelId();
}

std::string QelSdkImp::GetUpdateUrl() {
  // The fallback expression sits inside the guard's branch, so the desktop server is looked up
  // only when there is no binding.
  QEL_GUARD(Tessel::BuildSettings::DesktopServer())
  return m_sdkLocalizationInterface->GetUpdateUrl();
}

void QelSdkImp::DealMessage(PLATFORM_DEAL_TYPE type, const std::string& mess) {
  QEL_GUARD()
  m_sdkLocalizationInterface->DealMessage(type, mess);
}

#undef QEL_GUARD

// Gives the unguarded operations their binding, or throws with the operation's name in the text,
// for example "QelSdkImp.GetMetaInt called before QelSdkImp.Init".
DummyLocalizationSdkInterface& QelSdkImp::Binding(const char* operation) {
  if (!m_sdkLocalizationInterface)
    throw std::logic_error(std::string("QelSdkImp.") + operation + " called before QelSdkImp.Init");
  return *m_sdkLocalizationInterface;
}

// The missing-binding error is raised before the binding's own try block is entered, so it reaches
// the caller even though SDK errors in this read are swallowed.
std::optional<std::string> QelSdkImp::GetMetaString(const std::string& keyName) {
  return Binding("GetMetaString").GetMetaString(keyName);
}

int32_t QelSdkImp::GetMetaInt(const std::string& keyName) { return Binding("GetMetaInt").GetMetaInt(keyName); }

std::string QelSdkImp::GetQelSdkCfg(const std::string& keyName) {
  return Binding("GetQelSdkCfg").GetQelSdkCfg(keyName);
}

int32_t QelSdkImp::GetIsAdult() { return Binding("GetIsAdult").GetIsAdult(); }

void QelSdkImp::AnalyzeAction(const std::string& action, const std::string& param) {
  Binding("AnalyzeAction").AnalyzeAction(action, param);
}

bool QelSdkImp::AndroidIsLiuHai() { return Binding("AndroidIsLiuHai").AndroidIsLiuHai(); }

std::string QelSdkImp::GetPhoneIMEI() { return Binding("GetPhoneIMEI").GetPhoneIMEI(); }

void QelSdkImp::SharePicture(const std::string& path, const std::string& title) {
  Binding("SharePicture").SharePicture(path, title);
}

// Each field is a separate SDK call with its own handle. If the first one throws, the name is
// never sent.
void QelSdkImp::SetAreaInfo(const std::string& areaID, const std::string& areaName) {
  DealMessage(PDTSetAreaID, areaID);
  DealMessage(PDTSetAreaName, areaName);
}

// Sends codes 4, 3, 15, 19 and 5 in that order. There is no rollback: an error partway leaves the
// earlier fields delivered and the later ones unsent.
void QelSdkImp::SetRoleInfo(const std::string& roleName, const std::string& roleID, const std::string& roleCreateTime,
                            const std::string& gender, const std::string& level) {
  DealMessage(PDTSetRoleName, roleName);
  DealMessage(PDTSetRoleID, roleID);
  DealMessage(PDTSetRoleCreateTime, roleCreateTime);
  DealMessage(PDTSetGender, gender);
  DealMessage(PDTSetRoleLevel, level);
}

void QelSdkImp::SetRoleJob(const std::string& roleJob) { DealMessage(PDTSetRoleJob, roleJob); }
// Sends the same code, 5, as the last step of SetRoleInfo, so a level change can be reported
// without repeating the other role fields.
void QelSdkImp::SetRoleLevel(const std::string& level) { DealMessage(PDTSetRoleLevel, level); }
void QelSdkImp::SetGameCorpName(const std::string& corpName) { DealMessage(PDTSetCorpName, corpName); }
void QelSdkImp::SetFightVal(const std::string& fightVal) { DealMessage(PDTSetFightVal, fightVal); }
void QelSdkImp::SetYuan(const std::string& yuan) { DealMessage(PDTSetYuan, yuan); }
void QelSdkImp::SetGold(const std::string& gold) { DealMessage(PDTSetGold, gold); }

}  // namespace qelsdk
