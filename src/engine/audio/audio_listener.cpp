/*
 * Keeps the enabled listeners in order, with the newest as the current one, and computes the
 * distance gain for positional sounds.
 */
#include "engine/audio/audio_listener.h"

#include <algorithm>
#include <vector>

namespace engine {

namespace {
std::vector<Ref<AudioListener>>& Enabled() {
  static std::vector<Ref<AudioListener>> list;
  return list;
}
}  // namespace

AudioListener* AudioListener::Current() {
  auto& list = Enabled();
  std::erase_if(list, [](const Ref<AudioListener>& r) { return !r; });
  return list.empty() ? nullptr : list.back().Get();
}

float AudioListener::Attenuation(float distance) {
  // The negated test also sends a NaN distance to full volume.
  if (!(distance > kMinDistance)) return 1.0f;
  return kMinDistance / std::min(distance, kMaxDistance);
}

void AudioListener::OnEnable() {
  // Removing this listener first keeps it from being listed twice.
  std::erase_if(Enabled(), [this](const Ref<AudioListener>& r) { return !r || r.Get() == this; });
  Enabled().push_back(this);
}

void AudioListener::OnDisable() {
  std::erase_if(Enabled(), [this](const Ref<AudioListener>& r) { return !r || r.Get() == this; });
}

}  // namespace engine
