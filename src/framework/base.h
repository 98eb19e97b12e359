#pragma once
// Base of every manager and view: cached look-ups of the other managers by registry name.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "framework/app_facade.h"
#include "framework/manager_name.h"

namespace Tessel {

class Base : public engine::Component {
 public:
  COVE_TYPE_NAME(Base)

  AppFacade& facade() { return AppFacade::Instance(); }

  // Passes the names to the controller when the list is present and not empty.
  void RegisterMessage(IView* view, const std::vector<std::string>& names);
  void RemoveMessage(IView* view, const std::vector<std::string>& names);

  // The managers every view and manager reaches by registry name, each cached here and
  // looked up again when empty or destroyed. Their types live in the subsystems above this
  // one, so they come back as components (the scripts see their own class). None when
  // nothing is registered under the name (the timer manager's "TimeManager" never is).
  engine::Component* LuaMgr() { return Cached(m_LuaMgr, ManagerName::Lua); }
  engine::Component* ResMgr() { return Cached(m_ResMgr, ManagerName::Resource); }
  engine::Component* NetMgr() { return Cached(m_NetMgr, ManagerName::Network); }
  engine::Component* SoundMgr() { return Cached(m_SoundMgr, ManagerName::Sound); }
  engine::Component* TimerMgr() { return Cached(m_TimerMgr, ManagerName::Timer); }
  engine::Component* ThreadMgr() { return Cached(m_ThreadMgr, ManagerName::Thread); }
  engine::Component* ObjPoolMgr() { return Cached(m_ObjectPoolMgr, ManagerName::ObjectPool); }

 protected:
  // The cached manager, looked up again when empty or destroyed. Accessors for each manager
  // type sit beside the manager (e.g. LuaManager()).
  template <class T>
  T* CachedManager(engine::Ref<T>& cache, const char* registryName) {
    if (!cache) cache = facade().GetManager<T>(registryName);
    return cache.Get();
  }

 private:
  engine::Component* Cached(engine::Ref<engine::Component>& cache, const char* registryName) {
    return CachedManager(cache, registryName);
  }
  engine::Ref<engine::Component> m_LuaMgr, m_ResMgr, m_NetMgr, m_SoundMgr, m_TimerMgr, m_ThreadMgr, m_ObjectPoolMgr;
};

template <class D>
void Describe(D& d, engine::Of<Base>) {
  d.template Base<engine::Component>("Component")
      .template Property<&Base::LuaMgr>("LuaManager")
      .template Property<&Base::ResMgr>("ResManager")
      .template Property<&Base::NetMgr>("NetManager")
      .template Property<&Base::SoundMgr>("SoundManager")
      .template Property<&Base::TimerMgr>("TimerManager")
      .template Property<&Base::ThreadMgr>("ThreadManager")
      .template Property<&Base::ObjPoolMgr>("ObjPoolManager");
}

}  // namespace Tessel
