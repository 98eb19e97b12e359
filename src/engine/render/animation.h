#pragma once
// The legacy animation component: one clip at a time from its own list, played with a wrap
// mode (once = 1 stops at the end, loop = 2, ping-pong = 4, clamp-forever = 8 holds the last
// pose while still playing; default = 0 takes the clip's loop flag). With
// `playAutomatically` the default clip starts when the component is first enabled.
//
// In a template: {"type": "Animation", "clip": "spin", "wrapMode": 2, "speed": 1,
//                 "playAutomatically": true, "clips": [{clip}, …]}
// ("clip" names the default clip; without it the first one).
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/animation_clip.h"
#include "engine/render/clip_player.h"

namespace engine {

class Animation : public Component {
 public:
  COVE_TYPE_NAME(Animation)

  std::vector<AnimationClip> clips;
  std::string clip;  // the default clip's name
  WrapMode wrapMode = WrapMode::Default;
  float speed = 1;
  bool playAutomatically = true;

  // The default clip, or the clip of that name, from its start. False when there is none.
  bool Play();
  bool Play(const std::string& clipName);
  void Stop();
  bool isPlaying() const { return playing_; }
  bool IsPlaying(const std::string& clipName) const;
  // Seconds into the playing clip, growing across loops.
  double time() const { return time_; }

  // Advances by `dt` seconds (before `speed`): the frame's step.
  void Advance(float dt);

  void OnStart() override;
  void OnUpdate() override;

 private:
  WrapMode EffectiveWrap(const AnimationClip& c) const;
  const AnimationClip* Find(const std::string& name) const;

  ClipPlayer player_;
  std::string playingName_;
  double time_ = 0;
  bool playing_ = false;
  bool fresh_ = false;
};

template <class D>
void Describe(D& d, Of<Animation>) {
  d.template Base<Component>("Component")
      .TemplateOnly()
      .template Field<&Animation::clips>("clips")
      .template Field<&Animation::clip>("clip")
      // Scripts set it through a check of the value (their binding).
      .TemplateOnly()
      .template Field<&Animation::wrapMode>("wrapMode")
      .template Field<&Animation::speed>("speed")
      .template Field<&Animation::playAutomatically>("playAutomatically")
      .template Property<&Animation::isPlaying>("isPlaying")
      .template Method<Pick<bool()>(&Animation::Play)>("Play")
      .template Method<Pick<bool(const std::string&)>(&Animation::Play)>("Play")
      .template Method<&Animation::Stop>("Stop")
      .template Method<&Animation::IsPlaying>("IsPlaying");
}

}  // namespace engine
