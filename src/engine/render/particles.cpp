/*
 * Runs a particle system's clock, emission and motion, and turns the living particles into
 * textured quads. OnUpdate and Simulate both hand time to Advance, which cuts it into short steps;
 * each Step emits first, then ages and moves what is alive. Play, Stop, Pause and Simulate steer
 * the flags that decide whether time runs and whether particles are born. The renderer reads the
 * finished list through ColorOf and SizeOf and sends it as a single draw. The list has no lasting
 * order, since the dead are replaced from its end.
 */
#include "engine/render/particles.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <glm/gtc/constants.hpp>

#include "engine/content/material.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/projector.h"
#include "engine/render/render_context.h"

namespace engine {

namespace {
constexpr float kGravity = 9.81f;
// Simulate() and long frames advance in steps no longer than this, so bursts and the rate
// see each moment; past kMaxSteps the steps grow instead (a huge time cannot stall a frame).
constexpr float kStep = 1.0f / 30.0f;
// At kStep this covers 20 seconds; Simulate(60) therefore runs 600 steps of 0.1 s.
constexpr int kMaxSteps = 600;

bool Finite(float v) { return std::isfinite(v); }

// Blends linearly between evenly spaced keys. The list must not be empty, which both callers check
// first. With three keys, t = 0.75 gives x = 1.5, so the result lies halfway between the second
// and third key.
template <class T>
T KeyAt(const std::vector<T>& keys, float t) {
  if (keys.size() == 1) return keys[0];
  const float x = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(keys.size() - 1);
  // At t = 1 this stays on the last pair with f = 1; a plain cast would make i + 1 run past the
  // end.
  const size_t i = std::min(static_cast<size_t>(x), keys.size() - 2);
  const float f = x - static_cast<float>(i);
  return keys[i] + (keys[i + 1] - keys[i]) * f;
}
}  // namespace

bool FieldTraits<MinMax>::FromJson(const nlohmann::json& j, MinMax& out, const AssetResolver&) {
  if (j.is_number()) {
    const float v = j.get<float>();
    if (!Finite(v)) return false;
    out = MinMax(v);
    return true;
  }
  if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
  const float a = j[0].get<float>(), b = j[1].get<float>();
  if (!Finite(a) || !Finite(b)) return false;
  // A pair given in reverse, such as [5, 2], is put in order as 2 to 5.
  out = MinMax(std::min(a, b), std::max(a, b));
  return true;
}

bool FieldTraits<ParticleBurst>::FromJson(const nlohmann::json& j, ParticleBurst& out, const AssetResolver&) {
  if (!j.is_object()) return false;
  auto t = j.find("time"), c = j.find("count");
  if (t == j.end() || c == j.end() || !t->is_number() || !c->is_number_integer()) return false;
  ParticleBurst b{t->get<float>(), 0};
  // Read as 64 bits and capped before narrowing, so a count of 3000000000 becomes the cap and does
  // not wrap to a negative int.
  const auto count = c->get<int64_t>();
  if (!Finite(b.time) || count < 0) return false;
  b.count = static_cast<int>(std::min<int64_t>(count, ParticleSystem::kMaxParticlesCap));
  out = b;
  return true;
}

void ParticleSystem::SetMaxParticles(int n) {
  // The raw number is kept for NoteUnusableValues, because maxParticles_ is already clamped and
  // would no longer show a negative setting.
  maxParticlesGiven_ = n;
  if (n > kMaxParticlesCap) {
    Log::Warningf("ParticleSystem '{}': maxParticles {} capped at {}", GetName(), n, kMaxParticlesCap);
    n = kMaxParticlesCap;
  }
  maxParticles_ = std::max(0, n);
  if (static_cast<int>(particles_.size()) > maxParticles_) particles_.resize(static_cast<size_t>(maxParticles_));
}

void ParticleSystem::NoteUnusableValues(std::vector<std::string>& notes) const {
  auto note = [&](std::string_view field, auto value, std::string_view taken) {
    notes.push_back(fmt::format("ParticleSystem '{}' {} is taken as {}", field, value, taken));
  };
  if (maxParticlesGiven_ < 0) note("maxParticles", maxParticlesGiven_, "0");
  if (duration < 0) note("duration", duration, "0");
  if (startLifetime.min < 0 || startLifetime.max < 0)
    note("startLifetime", fmt::format("[{}, {}]", startLifetime.min, startLifetime.max), "at least 0.001");
  if (rateOverTime < 0) note("rateOverTime", rateOverTime, "0");
}

template <class F>
void ParticleSystem::ForTree(bool withChildren, F&& f) {
  if (!withChildren) {
    f(*this);
    return;
  }
  for (ParticleSystem* p : sceneObject()->GetComponentsInChildren<ParticleSystem>(true)) f(*p);
}

void ParticleSystem::Play(bool withChildren) {
  ForTree(withChildren, [](ParticleSystem& p) {
    // A paused system resumes where it was. One that was stopped, or is only running out its
    // particles, begins a new cycle at time 0. Living particles stay in either case.
    if (!p.playing_ || !p.emitting_) {
      if (!p.paused_) {
        p.time_ = 0;
        p.emitDebt_ = 0;
      }
    }
    p.playing_ = p.emitting_ = true;
    p.paused_ = false;
    p.started_ = true;
  });
}

// Stopping a paused system that still has particles sets them moving again, because playing_ turns
// true and OnUpdate advances it until Advance finds the list empty.
void ParticleSystem::Stop(bool withChildren) {
  ForTree(withChildren, [](ParticleSystem& p) {
    p.emitting_ = false;
    p.paused_ = false;
    // Still "playing" while its particles live out.
    p.playing_ = !p.particles_.empty();
  });
}

void ParticleSystem::Pause(bool withChildren) {
  ForTree(withChildren, [](ParticleSystem& p) {
    // A stopped system does not become paused, so a later Play still starts its cycle from 0.
    if (p.playing_) p.paused_ = true;
    p.playing_ = false;
  });
}

void ParticleSystem::Clear(bool withChildren) {
  ForTree(withChildren, [](ParticleSystem& p) { p.particles_.clear(); });
}

void ParticleSystem::Simulate(float t, bool withChildren, bool restart) {
  ForTree(withChildren, [t, restart](ParticleSystem& p) {
    if (restart) {
      p.particles_.clear();
      p.time_ = 0;
      p.emitDebt_ = 0;
      p.emitting_ = true;
    } else if (!p.playing_ && !p.paused_) {
      p.emitting_ = true;  // a stopped system simulated on starts over its emission
    }
    // Counts as having played, so a later OnEnable does not start the system over through
    // playOnAwake.
    p.started_ = true;
    // `t` is used as given, without simulationSpeed. NaN, infinite or negative times become 0,
    // which Advance ignores, but the system still ends up paused.
    p.Advance(std::isfinite(t) ? std::max(0.0f, t) : 0.0f);
    p.playing_ = false;
    p.paused_ = true;
  });
}

glm::vec4 ParticleSystem::ColorOf(const Particle& p) const {
  if (colorOverLifetime.empty()) return p.color;
  return p.color * KeyAt(colorOverLifetime, p.age / p.lifetime);
}

float ParticleSystem::SizeOf(const Particle& p) const {
  if (sizeOverLifetime.empty()) return p.size;
  return p.size * KeyAt(sizeOverLifetime, p.age / p.lifetime);
}

void ParticleSystem::OnEnable() {
  // Zero marks an unseeded generator, as xorshift can never leave that state. The seed is taken
  // once: enabling again, or Simulate with restart, continues the same sequence.
  if (rng_ == 0) rng_ = randomSeed ? randomSeed : static_cast<uint32_t>(GetInstanceId()) * 2654435761u + 1u;
  if (playOnAwake && !started_) Play(false);
}

void ParticleSystem::OnUpdate() {
  if (!playing_) return;
  Advance(Time::deltaTime() * simulationSpeed);
}

void ParticleSystem::Advance(float dt) {
  // Written as a negation so that NaN is turned away too.
  if (!(dt > 0)) return;
  // The slack stops rounding from adding a step: 0.1 s takes 3 steps, not 4. A frame of 0.05 s
  // takes 2 steps of 0.025 s.
  int steps = static_cast<int>(std::ceil(dt / kStep - 1e-3f));
  steps = std::clamp(steps, 1, kMaxSteps);
  const float step = dt / static_cast<float>(steps);
  for (int i = 0; i < steps; ++i) Step(step);
  if (!emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::Step(float dt) {
  // New particles first, so that one born at the start of the step (a burst at 0) has lived
  // the whole step at its end.
  if (emitting_) {
    const float before = time_, after = time_ + dt;
    int count = 0;
    // The window includes its start but not its end, so a burst on the boundary between two steps
    // fires once, in the later one.
    for (const ParticleBurst& b : bursts)
      if (b.time >= before && b.time < after) count += b.count;
    if (Finite(rateOverTime) && rateOverTime > 0) {
      emitDebt_ += rateOverTime * dt;
      // The slack keeps a rate of 10 over ten steps of 0.01 s from owing 0.9999 of one.
      const float whole = std::floor(emitDebt_ + 1e-4f);
      // With the slack, a debt of 0.99995 pays out one whole particle, which would leave the debt
      // slightly negative without the clamp.
      emitDebt_ = std::max(0.0f, emitDebt_ - whole);
      count += static_cast<int>(std::min(whole, static_cast<float>(kMaxParticlesCap)));
    }
    time_ = after;
    if (time_ >= duration) {
      if (looping && duration > 0) {
        // With a duration of 5, a step from 4.99 to 5.02 wraps to 0.02. The next window starts
        // there, so bursts before 0.02 have to be counted now or they would be missed.
        time_ = std::fmod(time_, duration);
        for (const ParticleBurst& b : bursts)
          if (b.time < time_) count += b.count;  // the next cycle's early bursts
      } else {
        // Only later steps stop emitting; what this step has counted is still born below.
        emitting_ = false;
      }
    }
    Emit(count);
  }
  // Age and move; the dead leave by swapping with the last.
  const glm::vec3 gravity(0.0f, -kGravity * gravityModifier * dt, 0.0f);
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // The particle moved into this slot has not been aged yet, so the index stays put and the
      // loop visits it next.
      p = particles_.back();
      particles_.pop_back();
      continue;
    }
    // Gravity acts along the simulation space's own y axis, so in local space it turns with the
    // object.
    p.velocity += gravity;
    p.position += p.velocity * dt;
    ++i;
  }
}

float ParticleSystem::Random() {
  // xorshift32: cheap and repeatable, so a scripted run draws the same frames every time.
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // The upper 24 bits fit a float exactly, and dividing by 2^24 keeps the result below 1.
  return static_cast<float>(rng_ >> 8) / 16777216.0f;
}

void ParticleSystem::Emit(int count) {
  // Particles beyond the free room are dropped, not postponed: their share of emitDebt_ has
  // already been paid.
  count = std::min(count, maxParticles_ - static_cast<int>(particles_.size()));
  if (count <= 0) return;
  const bool world = simulationSpace == SimulationSpace::World;
  const Transform* t = transform();
  for (int i = 0; i < count; ++i) {
    glm::vec3 dir;
    // The order of the random draws is part of the result: moving or adding one changes what a
    // given randomSeed produces.
    const float spin = Random() * glm::two_pi<float>();
    switch (shape) {
      case ParticleShape::Sphere: {
        // An even z with an even spin spreads directions evenly over the sphere. The max guards
        // the root against a tiny negative from rounding.
        const float z = Random() * 2.0f - 1.0f, r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        dir = {r * std::cos(spin), r * std::sin(spin), z};
        break;
      }
      case ParticleShape::Circle:
        dir = {std::cos(spin), std::sin(spin), 0.0f};
        break;
      case ParticleShape::Cone:
      default: {
        const float a = glm::radians(std::clamp(shapeAngle, 0.0f, 90.0f)) * Random();
        dir = {std::sin(a) * std::cos(spin), std::cos(a), std::sin(a) * std::sin(spin)};
        break;
      }
    }
    Particle p;
    // A cone's particles start on the flat disc at y = 0, further out the more they tilt; at 25
    // degrees the furthest start at about 0.42 of shapeRadius. The other shapes start on their
    // outline or surface.
    p.position = shape == ParticleShape::Cone ? glm::vec3(dir.x, 0.0f, dir.z) * shapeRadius : dir * shapeRadius;
    p.velocity = dir * Draw(startSpeed);
    if (world) {
      p.position = t->TransformPoint(p.position);
      // Only the rotation is applied, so scaling the object moves the starting points but does not
      // change the speed.
      p.velocity = t->rotation() * p.velocity;
    }
    p.color = startColor;
    p.size = Draw(startSize);
    p.age = 0;
    // The floor keeps age / lifetime in ColorOf and SizeOf from dividing by zero.
    p.lifetime = std::max(Draw(startLifetime), 1e-3f);
    particles_.push_back(p);
  }
}

void ParticleSystemRenderer::Render(RenderContext& context) {
  auto* system = sceneObject()->GetComponent<ParticleSystem>();
  if (!system || system->particles().empty()) return;
  const MaterialLook look = MaterialLook::Of(sharedMaterial().get());
  const bool world = system->simulationSpace == SimulationSpace::World;
  const glm::mat4& toWorld = transform()->localToWorld();
  const glm::vec3 right = context.cameraRight() * 0.5f, up = context.cameraUp() * 0.5f;
  const auto& list = system->particles();
  // Sized for the case where every particle is visible; `n` counts the quads really written, and
  // only those are drawn.
  vertices_.resize(list.size() * 4);
  indices_.resize(list.size() * 6);
  int n = 0;
  for (const Particle& p : list) {
    const glm::vec4 c = system->ColorOf(p) * look.tint;
    const uint8_t a = ColorByte(c.a);
    if (a == 0) continue;
    // Only the centre goes through the object's matrix, so its scale spreads local particles apart
    // without enlarging their quads.
    const glm::vec3 center = world ? p.position : glm::vec3(toWorld * glm::vec4(p.position, 1.0f));
    const float s = system->SizeOf(p);
    const glm::vec3 corners[4] = {center + (-right - up) * s, center + (-right + up) * s, center + (right + up) * s,
                                  center + (right - up) * s};
    static constexpr float kU[4] = {0, 0, 1, 1}, kV[4] = {1, 0, 0, 1};
    DrawVertex* v = &vertices_[static_cast<size_t>(n) * 4];
    bool seen = true;
    for (int k = 0; k < 4 && seen; ++k) {
      seen = context.Project(corners[k], v[k]);
      v[k].r = ColorByte(c.r), v[k].g = ColorByte(c.g), v[k].b = ColorByte(c.b), v[k].a = a;
      v[k].u = kU[k];
      v[k].v = kV[k];
    }
    // A quad with a corner that cannot be projected is left out whole, and the next particle
    // reuses its slot.
    if (!seen) continue;
    int* idx = &indices_[static_cast<size_t>(n) * 6];
    const int base = n * 4;
    for (int k : {0, 1, 2, 2, 3, 0}) *idx++ = base + k;
    ++n;
  }
  if (n > 0) context.device().Draw(look.texture, vertices_.data(), n * 4, indices_.data(), n * 6);
}

}  // namespace engine
