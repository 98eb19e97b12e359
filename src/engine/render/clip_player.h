#pragma once
// Plays one clip on a tree: binds the clip's channels to the objects they name (once per
// start, so a frame only evaluates curves and writes values) and fires the events passed over
// between two playback times. The animator and the legacy animation component share it.
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/animation_clip.h"

namespace engine {

class Component;
class SceneObject;
class Transform;

class ClipPlayer {
 public:
  // Channels whose path names no object of the tree are left out.
  void Bind(SceneObject* root, const AnimationClip* clip);
  void Clear() { Bind(nullptr, nullptr); }
  const AnimationClip* clip() const { return clip_; }

  // Writes every bound channel at `clipTime` (seconds into the clip).
  void Sample(float clipTime);

  // Playback time (growing across loops) to time in the clip.
  static float ClipTime(const AnimationClip& clip, double playbackTime, WrapMode wrap);

  // Calls the events between two playback times on the root's components: those after
  // `from` up to `to` (and at `from` itself when `includeFrom`, the first frame of a start).
  // Looping and ping-pong clips repeat their events each cycle. Stops early when the root is
  // destroyed or an event rebinds the player (a receiver started another state).
  void FireEvents(double from, double to, bool includeFrom, WrapMode wrap);

 private:
  struct Target {
    Ref<SceneObject> object;
    Ref<Transform> transform;
    Ref<Component> color;   // a ColorAnimatable
    glm::vec3 euler{0.0f};  // the rotation the channels write, kept to avoid re-decomposing
    // Scratch of one Sample.
    glm::vec3 position{0.0f}, scale{1.0f}, rotation{0.0f};
    glm::vec4 tint{1.0f};
    float active = 0;
    unsigned touched = 0;
  };
  struct Bound {
    const ClipChannel* channel;
    size_t target;
  };
  bool Fire(const AnimationEvent& e);

  Ref<SceneObject> root_;
  const AnimationClip* clip_ = nullptr;
  std::vector<Target> targets_;
  std::vector<Bound> bound_;
  uint64_t generation_ = 0;
};

}  // namespace engine
