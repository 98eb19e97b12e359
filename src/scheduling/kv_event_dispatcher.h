/*
 * Forwards static calls to one process-wide controller, so senders and listeners need no common
 * object. Registrations last until removed or cleaned up, so an object bound by raw pointer must
 * be removed before it dies.
 */
#pragma once
// The static front over one shared listener table, created on first use.
#include <string>
#include <utility>

#include "scheduling/kv_event_controller.h"

class KvEventDispatcher {
 public:
  static KvEventController& Controller() {
    // Initialised once even if threads race here; the table itself has no lock.
    static KvEventController m_eventController;
    return m_eventController;
  }

  template <class... A, class F>
  static void AddEventListener(const std::string& eventType, F&& handler) {
    Controller().AddEventListener<A...>(eventType, std::forward<F>(handler));
  }
  template <class... A, class F>
  static void RemoveEventListener(const std::string& eventType, F&& handler) {
    Controller().RemoveEventListener<A...>(eventType, std::forward<F>(handler));
  }
  template <class... A, class... U>
  static void TriggerEvent(const std::string& eventType, U&&... args) {
    // With A empty the controller deduces the types: an argument of 7 reaches void(int) listeners.
    Controller().TriggerEvent<A...>(eventType, std::forward<U>(args)...);
  }
  static void MarkAsPermanent(const std::string& eventType) { Controller().MarkAsPermanent(eventType); }
  static void Cleanup() { Controller().Cleanup(); }
  static const KvEventController::Router& TheRouter() { return Controller().TheRouter(); }
};
