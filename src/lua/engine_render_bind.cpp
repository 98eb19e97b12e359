// The engine's render folder for the scripts: cameras, the world-space renderers, particle
// systems, the animator and the legacy animation, curves, the video player and the grid. The
// components come from their descriptions; what is here checks or converts.
#include <stdexcept>
#include <string>

#include "engine/content/material.h"
#include "engine/content/texture2d.h"
#include "engine/render/animation.h"
#include "engine/render/animator.h"
#include "engine/render/camera.h"
#include "engine/render/curve.h"
#include "engine/render/grid.h"
#include "engine/render/line.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particles.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/trail.h"
#include "engine/render/video_player.h"
#include "lua/binder.h"

namespace lua::bind {

namespace {

using namespace engine;

void SetClearFlags(Camera& c, int f) {
  if (f < 1 || f > 4) throw std::invalid_argument("clearFlags: 1 skybox, 2 solid colour, 3 depth, 4 nothing");
  c.clearFlags = static_cast<CameraClearFlags>(f);
}

// The C++ default arguments, which scripts may leave out.
void Play0(ParticleSystem& p) { p.Play(); }
void Stop0(ParticleSystem& p) { p.Stop(); }
void Clear0(ParticleSystem& p) { p.Clear(); }
void Simulate1(ParticleSystem& p, float t) { p.Simulate(t); }
bool Play1(Animator& a, const std::string& state) { return a.Play(state); }
bool Play2(Animator& a, const std::string& state, int layer) { return a.Play(state, layer); }

// Modes are numbers to the scripts: 2 unscaled time, 1 physics, anything else normal.
int UpdateMode(Animator& a) { return static_cast<int>(a.updateMode); }
void SetUpdateMode(Animator& a, int v) {
  a.updateMode = v == 2 ? AnimatorUpdateMode::UnscaledTime
                        : (v == 1 ? AnimatorUpdateMode::AnimatePhysics : AnimatorUpdateMode::Normal);
}
// A value that names no wrap mode leaves the mode as it is.
void SetWrapMode(Animation& a, int v) {
  if (v == 0 || v == 1 || v == 2 || v == 4 || v == 8) a.wrapMode = static_cast<WrapMode>(v);
}

void BindAnimation(State& s) {
  Class<AnimationCurve>(s, "AnimationCurve")
      .Constructor<>()
      .Static<&AnimationCurve::Linear>("Linear")
      .Static<&AnimationCurve::EaseInOut>("EaseInOut")
      .Static<&AnimationCurve::Constant>("Constant")
      .Method<&AnimationCurve::Evaluate>("Evaluate")
      .Method<Pick<int(float, float)>(&AnimationCurve::AddKey)>("AddKey")
      .Property<&AnimationCurve::length>("length");
  Class<AnimatorStateInfo>(s, "AnimatorStateInfo")
      .ReadOnlyField<&AnimatorStateInfo::normalizedTime>("normalizedTime")
      .ReadOnlyField<&AnimatorStateInfo::length>("length")
      .ReadOnlyField<&AnimatorStateInfo::speed>("speed")
      .ReadOnlyField<&AnimatorStateInfo::loop>("loop")
      .ReadOnlyField<&AnimatorStateInfo::name>("name")
      .Method<&AnimatorStateInfo::IsName>("IsName");
  Bind<Animator>(s, "Animator")
      .Method<&Play1>("Play")
      .Method<&Play2>("Play")
      .Method<&Animator::Play>("Play")
      .Property<&UpdateMode, &SetUpdateMode>("updateMode");
  Bind<Animation>(s, "Animation").Property<&Animation::wrapMode, &SetWrapMode>("wrapMode");
}

}  // namespace

void EngineRender(State& s) {
  Bind<Camera>(s, "Camera").Property<&Camera::clearFlags, &SetClearFlags>("clearFlags");
  Bind<Renderer>(s, "Renderer");
  Bind<MeshRenderer>(s, "MeshRenderer");
  Bind<ParticleSystemRenderer>(s, "ParticleSystemRenderer");
  Bind<TrailRenderer>(s, "TrailRenderer");
  Bind<LineRenderer>(s, "LineRenderer");
  Bind<SpriteRenderer>(s, "SpriteRenderer");
  Bind<ParticleSystem>(s, "ParticleSystem")
      .Method<&Play0>("Play")
      .Method<&ParticleSystem::Play>("Play")
      .Method<&Stop0>("Stop")
      .Method<&ParticleSystem::Stop>("Stop")
      .Method<&Clear0>("Clear")
      .Method<&Simulate1>("Simulate")
      .Method<&ParticleSystem::Simulate>("Simulate");
  Bind<VideoPlayer>(s, "VideoPlayer");
  Bind<Grid>(s, "Grid");
  BindAnimation(s);
}

}  // namespace lua::bind
