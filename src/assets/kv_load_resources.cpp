/*
 * Carries the few members of the bundle-less loader that need a body; its routines wait one frame
 * and end.
 */
#include "assets/kv_load_resources.h"

void KvLoadResources::OnDestroy() {
  // Only the current instance clears the slot, so destroying another one leaves the current loader
  // in place.
  if (Current() == this) SetCurrent(nullptr);
}

engine::Routine KvLoadResources::Initialize(Action action) {
  co_await engine::NextFrame{};
  if (action) action();
}

engine::Routine KvLoadResources::AsynLoadAb(std::string, BundleCallback) { co_await engine::NextFrame{}; }

engine::Routine KvLoadResources::AsynUnloadAsset(std::string) { co_await engine::NextFrame{}; }
