#pragma once
// A video player stand-in: a clip of a given length that plays on unscaled time and tells
// its listeners when it reaches the end (and, looping, starts over). It draws no frames.
#include <functional>
#include <vector>

#include "engine/core/component.h"

namespace engine {

class VideoPlayer : public Component {
 public:
  COVE_TYPE_NAME(VideoPlayer)
  using EndListener = std::function<void(VideoPlayer&)>;

  double length = 0;  // seconds
  bool isLooping = false;
  bool playOnAwake = true;

  void Play();
  void Pause();
  void Stop();  // back to the start, not playing
  bool isPlaying() const { return playing_; }
  double time() const { return time_; }
  // Called when the clip reaches its end; returns an id for RemoveLoopPointReached.
  int AddLoopPointReached(EndListener fn);
  void RemoveLoopPointReached(int id);

  void OnStart() override;
  void OnUpdate() override;

 private:
  bool playing_ = false;
  double time_ = 0;
  std::vector<std::pair<int, EndListener>> listeners_;
  int nextId_ = 1;
};

template <class D>
void Describe(D& d, Of<VideoPlayer>) {
  d.template Base<Component>("Component")
      .template Field<&VideoPlayer::length>("length")
      .template Field<&VideoPlayer::isLooping>("isLooping")
      .template Field<&VideoPlayer::playOnAwake>("playOnAwake")
      .template Property<&VideoPlayer::isPlaying>("isPlaying")
      .template Property<&VideoPlayer::time>("time")
      .template Method<&VideoPlayer::Play>("Play")
      .template Method<&VideoPlayer::Pause>("Pause")
      .template Method<&VideoPlayer::Stop>("Stop");
}

}  // namespace engine
