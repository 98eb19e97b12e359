#pragma once
// The publisher's platform SDK as the shell sees it: the static methods of its two classes,
// with their argument and result types, and the listener callbacks it sends back.
//
// On a phone these are Java classes; on desktop a simulator (sdk_simulator.h) stands in.
// Either way the shell reaches them only by opening a handle on the class by name
// (SdkHost::Open), making one call and letting the handle go, and an error raised inside
// the SDK reaches the caller as an SdkError.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qelsdk {

inline constexpr const char* kPlatformInterfaceClass = "com.qelvane.platform.PlatformInterface";
inline constexpr const char* kPlatformConfigClass = "com.qelvane.platform.PlatformConfig";

// An error raised inside the SDK (on a phone: a Java exception).
class SdkError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The application's meta-data object returned by "GetMetaData".
class SdkMetaData {
 public:
  virtual ~SdkMetaData() = default;
  // nullopt for a key the object does not hold as a string (Java's null).
  virtual std::optional<std::string> getString(const std::string& key) = 0;
  // 0 for a key the object does not hold as an integer.
  virtual int32_t getInt(const std::string& key) = 0;
};

// Static methods of "com.qelvane.platform.PlatformInterface" and
// "com.qelvane.platform.PlatformConfig" (GetMetaData).
class PlatformSdk {
 public:
  virtual ~PlatformSdk() = default;

  // Whether this SDK provides the named class (a handle on a missing class fails to open).
  virtual bool HasClass(std::string_view className) const = 0;

  virtual void SetListener(const std::string& listenerObjectName) = 0;
  virtual void initThirdSdk() = 0;
  virtual int32_t doSdkLogin() = 0;
  virtual bool supportSwitchAccount() = 0;
  virtual void GameToPlatformLogout() = 0;
  virtual void doSdkPay(const std::string& itemID, const std::string& itemName, const std::string& callbackUrl,
                        int32_t num, float money, const std::string& extData) = 0;
  virtual int32_t ExitGame() = 0;
  virtual std::string getChannelName() = 0;
  virtual std::string getChannelId() = 0;
  virtual std::string getUpdateUrl() = 0;
  virtual std::string GetQelSdkCfg(const std::string& key) = 0;
  virtual int32_t IsAdult() = 0;
  virtual void DealMessage(int32_t type, const std::string& value) = 0;
  virtual void AnalyzeAction(const std::string& action, const std::string& param) = 0;
  virtual bool IsAdapterScreen() = 0;
  virtual std::string getPhoneIMEI() = 0;

  // PlatformConfig: the meta-data object, or null.
  virtual std::shared_ptr<SdkMetaData> GetMetaData() = 0;

  // The phone's picture store and share sheet (system classes, not the publisher's): the
  // screenshot at `path` is offered for sharing with the chooser title `title`.
  virtual void SharePicture(const std::string& path, const std::string& title) = 0;
};

// An open handle on one SDK class; released when it goes out of scope, also on errors.
class SdkClassHandle {
 public:
  SdkClassHandle(std::shared_ptr<PlatformSdk> sdk, std::string className);
  ~SdkClassHandle();
  SdkClassHandle(const SdkClassHandle&) = delete;
  SdkClassHandle& operator=(const SdkClassHandle&) = delete;

  PlatformSdk* operator->() const { return sdk_.get(); }
  const std::string& className() const { return className_; }

 private:
  std::shared_ptr<PlatformSdk> sdk_;
  std::string className_;
};

// Where the SDK of this process lives. Unless something else is installed, the desktop
// simulator with its default configuration answers (a desktop build has no phone SDK).
namespace SdkHost {
void Install(std::shared_ptr<PlatformSdk> sdk);
// Removes every SDK: opening a class then fails, as on a phone without the SDK.
void Uninstall();
std::shared_ptr<PlatformSdk> Installed();
// Throws SdkError when no installed SDK has the class.
SdkClassHandle Open(std::string_view className);
// Handles open right now (every call releases its own).
int OpenHandles();
}  // namespace SdkHost

}  // namespace qelsdk
