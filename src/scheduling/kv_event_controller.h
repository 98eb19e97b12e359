#pragma once
// A string-keyed listener table. Each name holds listeners of one signature (zero to four
// argument types), called in registration order by TriggerEvent. Runs on the caller's
// thread, without locks.
//
//   KvEventController events;
//   events.AddEventListener("MAP_CREATE_SELF", [](int id, const std::string& who) { ... });
//   events.TriggerEvent("MAP_CREATE_SELF", 7, std::string("me"));
//
// The argument types of a trigger are the decayed types of its arguments; name them when
// they differ (TriggerEvent<std::string>("x", "literal")). A trigger whose types do not fit
// the name's listeners does nothing. Adding or removing a handler whose signature differs
// from the name's listeners is a caller's mistake and throws std::invalid_argument at that
// call, leaving the table unchanged.
#include <cstddef>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "scheduling/delegate.h"

class KvEventController {
 public:
  // The listeners of one name, whatever their signature.
  class ListenerList {
   public:
    virtual ~ListenerList() = default;
    virtual size_t Count() const = 0;
    const std::type_info& Signature() const { return *signature_; }

   protected:
    explicit ListenerList(const std::type_info& signature) : signature_(&signature) {}

   private:
    friend class KvEventController;
    const std::type_info* signature_;
  };
  using Router = std::unordered_map<std::string, std::unique_ptr<ListenerList>>;

  // Registers `handler` (a function, lambda, or ControlFlow::Delegate) under `eventType`.
  // The same handler may be added again and then runs once per registration.
  template <class... A, class F>
  void AddEventListener(const std::string& eventType, F&& handler) {
    if constexpr (sizeof...(A) == 0) {
      AddTyped(eventType, ToDelegate(ControlFlow::CallableArgsOf<F>{}, std::forward<F>(handler)));
    } else {
      AddTyped(eventType, ControlFlow::Delegate<A...>(std::forward<F>(handler)));
    }
  }

  // Removes the last registration of `handler`; the name goes when no listener is left.
  template <class... A, class F>
  void RemoveEventListener(const std::string& eventType, F&& handler) {
    if constexpr (sizeof...(A) == 0) {
      RemoveTyped(eventType, ToDelegate(ControlFlow::CallableArgsOf<F>{}, std::forward<F>(handler)));
    } else {
      RemoveTyped(eventType, ControlFlow::Delegate<A...>(std::forward<F>(handler)));
    }
  }

  // Calls every listener of `eventType` as registered when the trigger began. An error
  // thrown by a listener is discarded and the next one still runs.
  template <class... A, class... U>
  void TriggerEvent(const std::string& eventType, U&&... args) {
    if constexpr (sizeof...(A) == sizeof...(U)) {
      Fire<A...>(eventType, std::forward<U>(args)...);
    } else {
      static_assert(sizeof...(A) == 0, "name all argument types of the trigger, or none");
      Fire<std::decay_t<U>...>(eventType, std::forward<U>(args)...);
    }
  }

  // Cleanup spares names on this list (duplicates allowed; the list never shrinks).
  void MarkAsPermanent(const std::string& eventType);
  // Drops every name that is not permanent, with its listeners.
  void Cleanup();
  bool ContainsEvent(const std::string& eventType) const;
  const Router& TheRouter() const { return m_theRouter; }

 private:
  template <class... A>
  struct Listeners final : ListenerList {
    using Items = std::vector<ControlFlow::Delegate<A...>>;
    Listeners() : ListenerList(typeid(void(A...))) {}
    size_t Count() const override { return items->size(); }
    // Copy on write: a trigger in progress keeps iterating over the list it started with.
    Items& Writable() {
      if (items.use_count() > 1) items = std::make_shared<Items>(*items);
      return *items;
    }
    std::shared_ptr<Items> items = std::make_shared<Items>();
  };

  template <class... A, class F>
  static ControlFlow::Delegate<A...> ToDelegate(ControlFlow::ArgList<A...>, F&& f) {
    return ControlFlow::Delegate<A...>(std::forward<F>(f));
  }

  template <class... A>
  Listeners<A...>* Typed(const std::string& eventType, ListenerList& list, const char* operation) {
    if (list.Signature() == typeid(void(A...))) return static_cast<Listeners<A...>*>(&list);
    // An empty list (a null handler was added) takes the signature of the next handler.
    if (list.Count() == 0) return nullptr;
    ThrowSignatureMismatch(eventType, operation, list.Signature(), typeid(void(A...)));
  }

  template <class... A>
  void AddTyped(const std::string& eventType, ControlFlow::Delegate<A...> handler) {
    auto& slot = m_theRouter[eventType];
    Listeners<A...>* list = slot ? Typed<A...>(eventType, *slot, "AddEventListener") : nullptr;
    if (!list) {
      auto fresh = std::make_unique<Listeners<A...>>();
      list = fresh.get();
      slot = std::move(fresh);
    }
    if (handler) list->Writable().push_back(std::move(handler));
  }

  template <class... A>
  void RemoveTyped(const std::string& eventType, const ControlFlow::Delegate<A...>& handler) {
    auto it = m_theRouter.find(eventType);
    if (it == m_theRouter.end()) return;
    if (auto* list = Typed<A...>(eventType, *it->second, "RemoveEventListener")) {
      auto& items = *list->items;
      for (size_t i = items.size(); i-- > 0;) {
        if (items[i] == handler) {
          auto& writable = list->Writable();
          writable.erase(writable.begin() + static_cast<std::ptrdiff_t>(i));
          break;
        }
      }
    }
    if (it->second->Count() == 0) m_theRouter.erase(it);
  }

  template <class... A>
  void Fire(const std::string& eventType, const A&... args) {
    auto it = m_theRouter.find(eventType);
    if (it == m_theRouter.end() || it->second->Signature() != typeid(void(A...))) return;
    // Hold the list as it is now: listeners may add, remove or clean up while it runs.
    std::shared_ptr<const typename Listeners<A...>::Items> snapshot = static_cast<Listeners<A...>&>(*it->second).items;
    for (const auto& listener : *snapshot) {
      try {
        listener(args...);
      } catch (...) {
        // A failing listener must not keep the others from hearing the event.
      }
    }
  }

  [[noreturn]] static void ThrowSignatureMismatch(const std::string& eventType, const char* operation,
                                                  const std::type_info& held, const std::type_info& given);

  Router m_theRouter;
  std::vector<std::string> m_permanentEvents;
};
