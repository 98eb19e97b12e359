#pragma once
// Base of every manager and view: cached look-ups of the other managers by registry name.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "framework/app_facade.h"

namespace Tessel {

class Base : public engine::Component {
 public:
  COVE_TYPE_NAME(Base)

  AppFacade& facade() { return AppFacade::Instance(); }

  // Passes the names to the controller when the list is present and not empty.
  void RegisterMessage(IView* view, const std::vector<std::string>& names);
  void RemoveMessage(IView* view, const std::vector<std::string>& names);

 protected:
  // The cached manager, looked up again when empty or destroyed. Accessors for each manager
  // type sit beside the manager (e.g. LuaManager()).
  template <class T>
  T* CachedManager(engine::Ref<T>& cache, const char* registryName) {
    if (!cache) cache = facade().GetManager<T>(registryName);
    return cache.Get();
  }
};

}  // namespace Tessel
