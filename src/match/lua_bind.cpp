// Match presentation for the scripts: the effect components the scripts drive (trail
// points, particle speed, fixed sorting orders, hit tips) and the engine's world-space
// renderers, particle systems and materials they reach through them.
#include "engine/content/material.h"
#include "engine/render/line.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particles.h"
#include "engine/render/renderer.h"
#include "engine/render/trail.h"
#include "lua/binder.h"
#include "match/hit_tip_contral.h"
#include "match/kv_render_queue.h"
#include "match/particle_system_speed.h"
#include "match/trail_handler.h"

namespace lua::bind {

namespace {

using engine::Component;
using engine::LineRenderer;
using engine::Material;
using engine::ParticleSystem;
using engine::Renderer;
using engine::TrailRenderer;

std::shared_ptr<Material> OwnMaterial(Renderer& r) { return r.material(); }
glm::vec4 MaterialGetColor(Material& m, const std::string& name) { return m.GetColor(name); }
void MaterialSetColor(Material& m, const std::string& name, const glm::vec4& c) { m.SetColor(name, c); }
glm::vec4 MainColor(Material& m) { return m.color(); }
void SetMainColor(Material& m, const glm::vec4& c) { m.SetColor(c); }

void Play0(ParticleSystem& p) { p.Play(); }
void Play1(ParticleSystem& p, bool children) { p.Play(children); }
void Stop0(ParticleSystem& p) { p.Stop(); }
void Stop1(ParticleSystem& p, bool children) { p.Stop(children); }
void Clear0(ParticleSystem& p) { p.Clear(); }
void Simulate1(ParticleSystem& p, float t) { p.Simulate(t); }
void Simulate3(ParticleSystem& p, float t, bool children, bool restart) { p.Simulate(t, children, restart); }

void ShowTip(Tessel::HitTipContral& tip, const glm::vec3& pos, engine::Transform* root) { tip.Show(pos, root); }

}  // namespace

void Match(State& s) {
  // Material is bound by the assets subsystem too; these are the members effects use.
  Class<Material>(s, "Material")
      .Property<&MainColor, &SetMainColor>("color")
      .Property<&Material::mainTextureOffset, &Material::SetMainTextureOffset>("mainTextureOffset")
      .Property<&Material::mainTextureScale, &Material::SetMainTextureScale>("mainTextureScale")
      .Method<&MaterialGetColor>("GetColor")
      .Method<&MaterialSetColor>("SetColor");
  Class<Renderer>(s, "Renderer")
      .Base<Component>("Component")
      .Field<&Renderer::sortingLayerName>("sortingLayerName")
      .Field<&Renderer::sortingOrder>("sortingOrder")
      .Property<&Renderer::sharedMaterial>("sharedMaterial")
      .Property<&OwnMaterial>("material");
  Class<engine::MeshRenderer>(s, "MeshRenderer").Base<Renderer>("Renderer");
  Class<engine::ParticleSystemRenderer>(s, "ParticleSystemRenderer").Base<Renderer>("Renderer");
  Class<TrailRenderer>(s, "TrailRenderer")
      .Base<Renderer>("Renderer")
      .Field<&TrailRenderer::time>("time")
      .Field<&TrailRenderer::emitting>("emitting")
      .Property<&TrailRenderer::positionCount>("positionCount")
      .Method<&TrailRenderer::Clear>("Clear");
  Class<LineRenderer>(s, "LineRenderer")
      .Base<Renderer>("Renderer")
      .Property<&LineRenderer::positionCount, &LineRenderer::SetPositionCount>("positionCount")
      .Method<&LineRenderer::SetPosition>("SetPosition")
      .Method<&LineRenderer::GetPosition>("GetPosition");
  Class<ParticleSystem>(s, "ParticleSystem")
      .Base<Component>("Component")
      .Method<&Play0>("Play")
      .Method<&Play1>("Play")
      .Method<&Stop0>("Stop")
      .Method<&Stop1>("Stop")
      .Method<&Clear0>("Clear")
      .Method<&Simulate1>("Simulate")
      .Method<&Simulate3>("Simulate")
      .Property<&ParticleSystem::isPlaying>("isPlaying")
      .Property<&ParticleSystem::particleCount>("particleCount")
      .Property<&ParticleSystem::maxParticles, &ParticleSystem::SetMaxParticles>("maxParticles")
      .Field<&ParticleSystem::simulationSpeed>("simulationSpeed")
      .Field<&ParticleSystem::looping>("loop");

  Class<Tessel::TrailHandler>(s, "TrailHandler")
      .Base<Component>("Component")
      .Method<&Tessel::TrailHandler::AddLinePoint>("AddLinePoint")
      .Field<&Tessel::TrailHandler::_trail>("_trail")
      .Field<&Tessel::TrailHandler::_line>("_line");
  Class<Tessel::ParticleSystemSpeed>(s, "ParticleSystemSpeed")
      .Base<Component>("Component")
      .Method<&Tessel::ParticleSystemSpeed::SetSpeed>("SetSpeed");
  Class<Tessel::KvRenderQueueUI>(s, "KvRenderQueueUI")
      .Base<Component>("Component")
      .Field<&Tessel::KvRenderQueueUI::sortOrder>("sortOrder")
      .Field<&Tessel::KvRenderQueueUI::runOnlyOnce>("runOnlyOnce")
      .Field<&Tessel::KvRenderQueueUI::go>("go")
      .Field<&Tessel::KvRenderQueueUI::layer>("layer");
  // Not among the operations the scripts were meant to drive, but a tip pool kept by the
  // scripts has to show its tips and name its retrieve function's time.
  Class<Tessel::HitTipContral>(s, "HitTipContral")
      .Base<Component>("Component")
      .Static<&Tessel::HitTipContral::Init>("Init")
      .Method<&ShowTip>("Show")
      .ReadOnlyField<&Tessel::HitTipContral::isUpdate>("isUpdate");
}

}  // namespace lua::bind
