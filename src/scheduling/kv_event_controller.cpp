/*
 * Holds the listener table's non-template parts: the signature error and the clean-up that spares
 * permanent names. The header's add and remove templates compare signatures themselves and come
 * here only to throw.
 */
#include "scheduling/kv_event_controller.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace {

std::string Readable(const std::type_info& type) {
  int status = 0;
  char* text = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  // The ABI call allocates its result with malloc, so it is copied before being freed. On failure
  // the mangled name is used, and freeing null is harmless.
  std::string out = status == 0 && text ? text : type.name();
  std::free(text);
  return out;
}

}  // namespace

void KvEventController::ThrowSignatureMismatch(const std::string& eventType, const char* operation,
                                               const std::type_info& held, const std::type_info& given) {
  throw std::invalid_argument("KvEventController::" + std::string(operation) + ": event \"" + eventType +
                              "\" has listeners of " + Readable(held) + ", not " + Readable(given));
}

void KvEventController::MarkAsPermanent(const std::string& eventType) { m_permanentEvents.push_back(eventType); }

void KvEventController::Cleanup() {
  // Names are gathered first, since erasing inside the loop would invalidate its iterator.
  std::vector<std::string> doomed;
  for (const auto& [name, listeners] : m_theRouter)
    if (std::find(m_permanentEvents.begin(), m_permanentEvents.end(), name) == m_permanentEvents.end())
      doomed.push_back(name);
  for (const auto& name : doomed) m_theRouter.erase(name);
}

bool KvEventController::ContainsEvent(const std::string& eventType) const {
  return m_theRouter.find(eventType) != m_theRouter.end();
}
