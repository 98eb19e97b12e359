/*
 * Advances a clock while playing and calls the listeners once it reaches the length.
 */
#include "engine/render/video_player.h"

#include <algorithm>

#include "engine/core/time.h"

namespace engine {

void VideoPlayer::Play() { playing_ = true; }
void VideoPlayer::Pause() { playing_ = false; }

void VideoPlayer::Stop() {
  playing_ = false;
  time_ = 0;
}

int VideoPlayer::AddLoopPointReached(EndListener fn) {
  listeners_.emplace_back(nextId_, std::move(fn));
  return nextId_++;
}

void VideoPlayer::RemoveLoopPointReached(int id) {
  std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void VideoPlayer::OnStart() {
  if (playOnAwake) Play();
}

void VideoPlayer::OnUpdate() {
  if (!playing_) return;
  time_ += Time::unscaledDeltaTime();
  if (time_ < length) return;
  // State settles before the listeners run, so a Play or Stop from one of them holds. Looping
  // drops the overshoot: 2.1 of 2 seconds restarts at 0, not 0.1.
  if (isLooping) {
    time_ = 0;
  } else {
    time_ = length;
    playing_ = false;
  }
  auto listeners = listeners_;  // a listener may remove itself
  for (auto& l : listeners) l.second(*this);
}

}  // namespace engine
