/*
 * Keeps the process's one platform SDK and hands out counted handles on its classes. Open asks
 * Installed for the SDK, which puts the desktop simulator in place on first use unless Install or
 * Uninstall ran earlier.
 */
#include "sdk/platform_sdk.h"

#include "sdk/sdk_simulator.h"

namespace qelsdk {

namespace {

struct HostState {
  std::shared_ptr<PlatformSdk> sdk;
  bool defaulted = false;  // the default simulator has been put in place (or removed on purpose)
  int openHandles = 0;
};

HostState& Host() {
  static HostState h;
  return h;
}

}  // namespace

SdkClassHandle::SdkClassHandle(std::shared_ptr<PlatformSdk> sdk, std::string className)
    : sdk_(std::move(sdk)), className_(std::move(className)) {
  ++Host().openHandles;
}

SdkClassHandle::~SdkClassHandle() { --Host().openHandles; }

namespace SdkHost {

void Install(std::shared_ptr<PlatformSdk> sdk) {
  Host().sdk = std::move(sdk);
  // Set for a null SDK too, so that after Uninstall the simulator does not come back.
  Host().defaulted = true;
}

void Uninstall() { Install(nullptr); }

std::shared_ptr<PlatformSdk> Installed() {
  HostState& h = Host();
  if (!h.defaulted) {
    h.sdk = std::make_shared<DesktopSdkSimulator>();
    h.defaulted = true;
  }
  return h.sdk;
}

SdkClassHandle Open(std::string_view className) {
  std::shared_ptr<PlatformSdk> sdk = Installed();
  // Thrown before a handle exists, so the open count is unchanged.
  if (!sdk || !sdk->HasClass(className)) throw SdkError("java.lang.ClassNotFoundException: " + std::string(className));
  return SdkClassHandle(std::move(sdk), std::string(className));
}

int OpenHandles() { return Host().openHandles; }

}  // namespace SdkHost

}  // namespace qelsdk
