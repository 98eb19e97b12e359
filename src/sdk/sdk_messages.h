#pragma once
// How the SDK's callbacks reach the shell: by the listener object's name and the callback's
// name, with one string, handed to the main thread. On delivery the scene object with that
// name is found and its receiver component called; a receiver's error is written to the
// engine log, never thrown further (the SDK is not there to catch it).
#include <string>
#include <string_view>

namespace qelsdk {

// A component that takes SDK callbacks by name.
class SdkMessageReceiver {
 public:
  virtual ~SdkMessageReceiver() = default;
  // False when the receiver has no callback of that name.
  virtual bool ReceiveSdkMessage(std::string_view method, const std::string& message) = 0;
};

// Posts the callback to the main thread; delivered at the next drain of the main-thread queue.
void SendSdkMessage(const std::string& objectName, const std::string& method, const std::string& message);

// Delivers at once (main thread): what the posted work does.
void DeliverSdkMessage(const std::string& objectName, const std::string& method, const std::string& message);

}  // namespace qelsdk
