#pragma once
// Particle systems: particles emitted at a rate over time and in bursts, each living its
// lifetime, moving at its start speed (plus gravity), coloured and sized over its life.
// A system plays on its own clock: game time (so a paused game freezes it) times its
// simulation speed. Play, Stop and Simulate reach the systems on child objects too unless
// told otherwise; Stop ends emission and lets the living particles run out.
//
// Emission shapes open along the object's up axis (scenes are seen from the side): a sphere
// (every direction), a cone of `shapeAngle` degrees around up, or a circle in the x-y plane.
// A particle ParticleSystemRenderer on the same object draws the particles.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/component.h"
#include "engine/core/field_traits.h"
#include "engine/render/render_device.h"
#include "engine/render/renderer.h"

namespace engine {

// A value drawn between two constants for each particle; in a template a number, or [min, max].
struct MinMax {
  float min = 0, max = 0;
  MinMax() = default;
  MinMax(float v) : min(v), max(v) {}  // NOLINT: a constant is a range of one value
  MinMax(float lo, float hi) : min(lo), max(hi) {}
  bool operator==(const MinMax&) const = default;
};

// `count` particles at `time` seconds into each cycle; in a template {"time": t, "count": n}.
struct ParticleBurst {
  float time = 0;
  int count = 0;
  bool operator==(const ParticleBurst&) const = default;
};

template <>
struct FieldTraits<MinMax> {
  static bool FromJson(const nlohmann::json& j, MinMax& out, const AssetResolver&);
};
template <>
struct FieldTraits<ParticleBurst> {
  static bool FromJson(const nlohmann::json& j, ParticleBurst& out, const AssetResolver&);
};

enum class ParticleShape { Sphere = 0, Cone = 1, Circle = 2 };
enum class SimulationSpace { Local = 0, World = 1 };

struct Particle {
  glm::vec3 position;
  glm::vec3 velocity;
  glm::vec4 color;
  float size;
  float age;
  float lifetime;
};

class ParticleSystem : public Component {
 public:
  COVE_TYPE_NAME(ParticleSystem)
  // No system holds more than this many particles at once, whatever it asks for.
  static constexpr int kMaxParticlesCap = 100000;

  // Main module.
  float duration = 5.0f;
  bool looping = true;
  bool playOnAwake = true;
  MinMax startLifetime{5.0f};
  MinMax startSpeed{5.0f};
  MinMax startSize{1.0f};
  glm::vec4 startColor{1.0f};
  float gravityModifier = 0.0f;  // times 9.81 units/s² downwards
  float simulationSpeed = 1.0f;
  SimulationSpace simulationSpace = SimulationSpace::Local;
  uint32_t randomSeed = 0;  // 0: seeded from the instance id (stable from run to run)
  // Emission.
  float rateOverTime = 10.0f;  // particles per second
  std::vector<ParticleBurst> bursts;
  // Shape.
  ParticleShape shape = ParticleShape::Cone;
  float shapeAngle = 25.0f;
  float shapeRadius = 0.0f;
  // Over the particle's life: evenly spaced keys from birth to death (empty: unchanged).
  std::vector<glm::vec4> colorOverLifetime;
  std::vector<float> sizeOverLifetime;

  int maxParticles() const { return maxParticles_; }
  // Values above kMaxParticlesCap are capped, with a warning naming the object.
  void SetMaxParticles(int n);

  void Play(bool withChildren = true);
  void Stop(bool withChildren = true);
  void Pause(bool withChildren = true);
  void Clear(bool withChildren = true);
  // Advances by `t` seconds at once and leaves the system paused; with `restart` it starts
  // from the beginning first (no particles, time 0).
  void Simulate(float t, bool withChildren = true, bool restart = true);

  bool isPlaying() const { return playing_; }
  bool isPaused() const { return paused_; }
  bool isEmitting() const { return playing_ && emitting_; }
  bool isStopped() const { return !playing_ && !paused_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  float time() const { return time_; }
  const std::vector<Particle>& particles() const { return particles_; }
  // The colour and size of a particle now (start values through the over-lifetime keys).
  glm::vec4 ColorOf(const Particle& p) const;
  float SizeOf(const Particle& p) const;

  void OnEnable() override;
  void OnUpdate() override;
  // Negative counts, times and rates (clamped where they are used).
  void NoteUnusableValues(std::vector<std::string>& notes) const override;

 private:
  template <class F>
  void ForTree(bool withChildren, F&& f);
  void Advance(float dt);
  void Step(float dt);
  void Emit(int count);
  float Random();  // 0..1
  float Draw(const MinMax& v) { return v.min + (v.max - v.min) * Random(); }

  int maxParticles_ = 1000;
  int maxParticlesGiven_ = 1000;  // as set, before the clamp
  std::vector<Particle> particles_;
  bool playing_ = false, paused_ = false, emitting_ = false;
  bool started_ = false;  // played once since enabled (play on awake is done)
  float time_ = 0;        // into the current cycle
  float emitDebt_ = 0;    // fractional particles owed by the rate
  uint32_t rng_ = 0;
};

// Draws the particle system on its object: a camera-facing quad per particle, coloured by
// the particle and the material, sorted with the other renderers as one.
class ParticleSystemRenderer : public Renderer {
 public:
  COVE_TYPE_NAME(ParticleSystemRenderer)

  void Render(RenderContext& context) override;

 private:
  std::vector<DrawVertex> vertices_;
  std::vector<int> indices_;
};

template <class D>
void Describe(D& d, Of<ParticleSystem>) {
  d.template Base<Component>("Component")
      .template Field<&ParticleSystem::duration>("duration")
      .template Field<&ParticleSystem::looping>("looping")
      .ScriptOnly()
      .template Field<&ParticleSystem::looping>("loop")
      .template Field<&ParticleSystem::playOnAwake>("playOnAwake")
      // Ranges and bursts are values of templates only.
      .TemplateOnly()
      .template Field<&ParticleSystem::startLifetime>("startLifetime")
      .TemplateOnly()
      .template Field<&ParticleSystem::startSpeed>("startSpeed")
      .TemplateOnly()
      .template Field<&ParticleSystem::startSize>("startSize")
      .template Field<&ParticleSystem::startColor>("startColor")
      .template Field<&ParticleSystem::gravityModifier>("gravityModifier")
      .template Field<&ParticleSystem::simulationSpeed>("simulationSpeed")
      .template Field<&ParticleSystem::simulationSpace>("simulationSpace")
      .template Field<&ParticleSystem::randomSeed>("randomSeed")
      .template Property<&ParticleSystem::maxParticles, &ParticleSystem::SetMaxParticles>("maxParticles")
      .template Field<&ParticleSystem::rateOverTime>("rateOverTime")
      .TemplateOnly()
      .template Field<&ParticleSystem::bursts>("bursts")
      .template Field<&ParticleSystem::shape>("shape")
      .template Field<&ParticleSystem::shapeAngle>("shapeAngle")
      .template Field<&ParticleSystem::shapeRadius>("shapeRadius")
      .template Field<&ParticleSystem::colorOverLifetime>("colorOverLifetime")
      .template Field<&ParticleSystem::sizeOverLifetime>("sizeOverLifetime")
      .template Property<&ParticleSystem::isPlaying>("isPlaying")
      .template Property<&ParticleSystem::particleCount>("particleCount");
}

template <class D>
void Describe(D& d, Of<ParticleSystemRenderer>) {
  d.template Base<Renderer>("Renderer");
}

}  // namespace engine
