// The SDK front and the KvUtil group of the channel utilities, as the scripts see them.
#include "lua/compat.h"

#include "framework/kv_util_channel.h"
#include "lua/binder.h"
#include "sdk/sdk_manager.h"

namespace lua::bind {

namespace {

// nil and destroyed objects (and anything that is not an object box) count as null.
int IsObjectNull(lua_State* L) {
  // Covers both an explicit nil and a call with no argument at all, and returns before ToBox looks
  // at the slot.
  if (lua_isnoneornil(L, 1)) {
    lua_pushboolean(L, 1);
    return 1;
  }
  Box* b = ToBox(L, 1);
  // True only when a box is found, it holds an object and that object is no longer alive. A null
  // box or a box of another kind gives false, and the order of the tests keeps a null pointer from
  // being read.
  lua_pushboolean(L, b && b->kind == BoxKind::Object && !BoxAlive(b));
  return 1;
}

// The tracing and profiling hooks of a phone build: nothing here, whatever the arguments.
void Nothing() {}

// Bound with Raw because it reads the Lua stack itself: a class name, then a function name. Both
// go to KvUtil::IsClassExsit along with the State that belongs to this lua_State.
int IsClassExsit(lua_State* L) {
  size_t n1 = 0, n2 = 0;
  // Taking the length as well as the pointer keeps a name with an embedded zero byte whole. A
  // missing or nil argument takes the default; a value that is neither string nor number raises a
  // Lua argument error.
  const char* cls = luaL_optlstring(L, 1, "", &n1);
  const char* fn = luaL_optlstring(L, 2, "", &n2);
  // Both arguments have been checked by now, so an argument error leaves no half-built strings
  // behind.
  bool found = KvUtil::IsClassExsit(*State::From(L), std::string(cls, n1), std::string(fn, n2));
  lua_pushboolean(L, found);
  return 1;
}

}  // namespace

// The quoted names are what scripts depend on, so a C++ member can be renamed as long as its
// string stays. The four tracing names share one empty function, which keeps script calls to them
// valid. isInitSucc is the flag that QelSdkListener::SdkInitSuccess sets.
void Sdk(State& s) {
  StaticClass(s, "KvUtil")
      .StaticField<&KvUtil::isTiShen>("isTiShen")
      .StaticField<&KvUtil::isInitSucc>("isInitSucc")
      .Static<&KvUtil::GetChannelName>("GetChannelName")
      .Static<&KvUtil::GetSubChannel>("GetSubChannel")
      .Static<&KvUtil::GetQelSdkCfg>("GetQelSdkCfg")
      .Static<&KvUtil::GetUpdateUrl>("GetUpdateUrl")
      .Static<&KvUtil::GetMobilePlatform>("GetMobilePlatform")
      .Static<&KvUtil::GetAppPath>("GetAppPath")
      .Static<&KvUtil::GetIsTiShen>("GetIsTiShen")
      .Static<&KvUtil::GetIsInitSucc>("GetIsInitSucc")
      .Static<&KvUtil::isFirstStart>("isFirstStart")
      .Static<&KvUtil::SetFrameRate>("SetFrameRate")
      .Static<&KvUtil::CurrentDeviceModel>("CurrentDeviceModel")
      .Static<&KvUtil::Flag_ExternScreen>("Flag_ExternScreen")
      .Static<&KvUtil::Flag_PadScreen>("Flag_PadScreen")
      .Static<&KvUtil::WriteLog>("WriteLog")
      .Static<&KvUtil::WriteInfo>("WriteInfo")
      .Static<&KvUtil::GetStackTrace>("GetStackTrace")
      .Static<&Nothing>("BTLog")
      .Static<&Nothing>("BTLogPos")
      .Static<&Nothing>("StartProfiler")
      .Static<&Nothing>("EndProfiler")
      .Raw("IsObjectNull", &IsObjectNull)
      .Raw("IsClassExsit", &IsClassExsit);

  using qelsdk::SDKManager;
  // Scripts use the global SDKManager; the qualified name is what IsClassExsit looks up.
  Class<SDKManager>(s, "qelsdk.SDKManager")
      .Base<Tessel::Manager>("Tessel.Manager")
      .Static<&SDKManager::InitSdk>("InitSdk")
      .Static<&SDKManager::Login>("Login")
      .Static<&SDKManager::Logout>("Logout")
      .Static<&SDKManager::Exit>("Exit")
      .Static<&SDKManager::ExitGame>("ExitGame")
      .Static<&SDKManager::Pay>("Pay")
      .Static<&SDKManager::Commit>("Commit")
      .Method<&SDKManager::GetMetaString>("GetMetaString")
      .Method<&SDKManager::GetMetaInt>("GetMetaInt")
      .Static<&SDKManager::analyzeLogin>("analyzeLogin")
      .Static<&SDKManager::analyzePay>("analyzePay")
      .Static<&SDKManager::analyzeLevelUp>("analyzeLevelUp")
      .Static<&SDKManager::analyzeOther>("analyzeOther")
      .Static<&SDKManager::analyzeShuShu>("analyzeShuShu")
      .Static<&SDKManager::androidIsLiuHai>("androidIsLiuHai")
      .Static<&SDKManager::GetPhoneIMEI>("GetPhoneIMEI")
      .Static<&SDKManager::IsAdult>("IsAdult")
      .Method<&SDKManager::Share>("Share")
      .Method<&SDKManager::SaveImage>("SaveImage")
      .Field<&SDKManager::isProcessing>("isProcessing")
      .Field<&SDKManager::isFocus>("isFocus");
}

}  // namespace lua::bind
