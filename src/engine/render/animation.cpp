/*
 * Plays one clip at a time: Play binds a clip and resets the clock, then each update moves the
 * clock, samples the pose and fires the events passed. The playing clip is remembered by name and
 * looked up again at every step, so the list may be replaced during play; if the name is gone,
 * playback stops.
 */
#include "engine/render/animation.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

const AnimationClip* Animation::Find(const std::string& name) const {
  for (const AnimationClip& c : clips)
    if (c.name == name) return &c;
  return nullptr;
}

WrapMode Animation::EffectiveWrap(const AnimationClip& c) const {
  if (wrapMode != WrapMode::Default) return wrapMode;
  return c.loop ? WrapMode::Loop : WrapMode::Once;
}

bool Animation::Play() {
  if (clips.empty()) return false;
  return Play(clip.empty() ? clips.front().name : clip);
}

bool Animation::Play(const std::string& clipName) {
  const AnimationClip* c = Find(clipName);
  if (!c) {
    Log::Warningf("Animation.Play on '{}': no clip '{}'", GetName(), clipName);
    return false;
  }
  player_.Bind(sceneObject(), c);
  playingName_ = clipName;
  time_ = 0;
  playing_ = true;
  fresh_ = true;
  return true;
}

void Animation::Stop() {
  playing_ = false;
  player_.Clear();
  playingName_.clear();
}

bool Animation::IsPlaying(const std::string& clipName) const { return playing_ && playingName_ == clipName; }

void Animation::Advance(float dt) {
  if (!playing_) return;
  const AnimationClip* c = Find(playingName_);
  if (!c) return Stop();
  if (c != player_.clip()) player_.Bind(sceneObject(), c);  // the list was replaced
  const WrapMode wrap = EffectiveWrap(*c);
  const double from = time_;
  time_ += static_cast<double>(dt) * speed;
  const bool fresh = fresh_;
  fresh_ = false;
  // A negative speed ends a Once clip too, by taking the time below 0.
  const bool ended = wrap == WrapMode::Once && (time_ >= c->length || time_ < 0);
  player_.Sample(ClipPlayer::ClipTime(*c, time_, wrap));
  // Handlers run inside this call and may destroy the component or start a clip. Play sets fresh_
  // again, even for the same clip, which is how the check below tells a restart from a normal end.
  player_.FireEvents(from, time_, fresh, wrap);
  // Once: the last pose stays and the clip stops (unless an event started another).
  if (ended && !IsDestroyed() && !fresh_ && player_.clip() == c) playing_ = false;
}

void Animation::OnStart() {
  if (playAutomatically && !playing_) Play();
}

void Animation::OnUpdate() { Advance(Engine::Get().time().deltaTime); }

}  // namespace engine
