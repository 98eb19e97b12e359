#pragma once
// Receives every callback of the platform SDK on the scene object "QelSDKListener" and turns
// each into the call of a named Lua function. Messages are JSON objects read in text order,
// integers as 64 bits. A handler that needs an object does nothing when the message is
// missing, unparsable or not an object; a missing or mistyped member is an error of the
// callback (written to the engine log by the delivery), raised before any Lua call.
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "sdk/sdk_messages.h"

namespace qelsdk {

class QelSdkListener : public engine::Component, public SdkMessageReceiver {
 public:
  COVE_TYPE_NAME(QelSdkListener)

  void OnCreate() override;

  bool ReceiveSdkMessage(std::string_view method, const std::string& message) override;

  void SdkInitSuccess(const std::string& msg);
  void LoginSuccess(const std::string& msg);
  void LoginCancel(const std::string& msg);
  void PlatformToGameLogout(const std::string& msg);
  void OnPlatformExit(const std::string& msg);
  void DoScreenCapture(const std::string& msg);
  void DoCapture(const std::string& msg);
  void onPaySuccess(const std::string& msg);
  void onPayCancel(const std::string& msg);
  void OnGetBangDingVal(const std::string& msg);
  void PlayVideoAdSuccess(const std::string& msg);
  void PlayVideoError(const std::string& msg);
  void PlayVideoAdClose(const std::string& msg);
  void PlayVideoAdShow(const std::string& msg);
  void PlayVideoAdShowFail(const std::string& msg);
  void PlatformAntiExecute(const std::string& msg);
  void PlatformAntiFail(const std::string& msg);
  void PlatformAntiState(const std::string& msg);

  // Every callback name, for tools that feed them all (the fuzz target).
  static const std::string_view* CallbackNames(size_t& count);

  // The joined login text of a message, "name=value&..."; nullopt-like false when the
  // message is not an object. Throws for a null member.
  static bool LoginString(const std::string& msg, std::string& out);

 private:
  engine::Routine StartCaptureTex(std::string filePath);
};

}  // namespace qelsdk
