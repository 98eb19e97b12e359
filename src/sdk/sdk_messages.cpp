/*
 * Moves an SDK callback onto the main thread and hands it to the components of the scene object it
 * names. SendSdkMessage only queues; DeliverSdkMessage finds the object, checks the nesting depth
 * of the text and offers it to each live receiver, logging whatever goes wrong.
 */
#include "sdk/sdk_messages.h"

#include <exception>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/io/json_depth.h"

namespace qelsdk {

void SendSdkMessage(const std::string& objectName, const std::string& method, const std::string& message) {
  // The strings are captured by value, as the work runs after the caller's strings may be gone.
  engine::MainThread::Post([objectName, method, message] { DeliverSdkMessage(objectName, method, message); });
}

void DeliverSdkMessage(const std::string& objectName, const std::string& method, const std::string& message) {
  engine::Engine* e = engine::Engine::Current();
  engine::SceneObject* target = e ? e->scene().Find(objectName) : nullptr;
  if (!target) {
    engine::Log::Warningf("SDK callback {}: no scene object \"{}\"", method, objectName);
    return;
  }
  // Messages come from outside: a deeply nested one would overflow the stack of every
  // handler that reads it.
  if (!engine::JsonDepthWithin(message)) {
    engine::Log::Errorf("SDK callback {}.{}: refused a message nested deeper than {} levels", objectName, method,
                        engine::kMaxJsonDepth);
    return;
  }
  bool received = false;
  for (const auto& c : target->components()) {
    auto* receiver = dynamic_cast<SdkMessageReceiver*>(c.get());
    if (!receiver || c->IsDestroyed()) continue;
    try {
      // The call stands left of ||, so it runs even when an earlier component has already accepted
      // the message.
      received = receiver->ReceiveSdkMessage(method, message) || received;
    } catch (const std::exception& ex) {
      // A receiver that throws did know the callback, so the warning about a missing receiver must
      // not follow.
      received = true;
      engine::Log::Errorf("SDK callback {}.{} failed: {}", objectName, method, ex.what());
    } catch (...) {
      received = true;
      engine::Log::Errorf("SDK callback {}.{} failed with an unknown error", objectName, method);
    }
  }
  if (!received) engine::Log::Warningf("SDK callback {} has no receiver on \"{}\"", method, objectName);
}

}  // namespace qelsdk
