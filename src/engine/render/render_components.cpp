#include "engine/render/render_components.h"

#include "engine/content/material.h"
#include "engine/render/grid.h"
#include "engine/render/line.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particles.h"
#include "engine/render/sorting_group.h"
#include "engine/render/trail.h"
#include "engine/render/video_player.h"

namespace engine {

void RegisterRenderComponents(ComponentRegistry& r) {
  RegisterRenderer<MeshRenderer>(r, "MeshRenderer")
      .Field<&MeshRenderer::size>("size")
      .Field<&MeshRenderer::color>("color");
  RegisterRenderer<ParticleSystemRenderer>(r, "ParticleSystemRenderer");
  RegisterRenderer<LineRenderer>(r, "LineRenderer")
      .Field<&LineRenderer::startWidth>("startWidth")
      .Field<&LineRenderer::endWidth>("endWidth")
      .Field<&LineRenderer::startColor>("startColor")
      .Field<&LineRenderer::endColor>("endColor")
      .Field<&LineRenderer::useWorldSpace>("useWorldSpace")
      .Property<&LineRenderer::positions, &LineRenderer::SetPositions>("positions");
  RegisterRenderer<TrailRenderer>(r, "TrailRenderer")
      .Field<&TrailRenderer::time>("time")
      .Field<&TrailRenderer::minVertexDistance>("minVertexDistance")
      .Field<&TrailRenderer::startWidth>("startWidth")
      .Field<&TrailRenderer::endWidth>("endWidth")
      .Field<&TrailRenderer::startColor>("startColor")
      .Field<&TrailRenderer::endColor>("endColor")
      .Field<&TrailRenderer::emitting>("emitting");
  r.Register<VideoPlayer>("VideoPlayer")
      .Field<&VideoPlayer::length>("length")
      .Field<&VideoPlayer::isLooping>("isLooping")
      .Field<&VideoPlayer::playOnAwake>("playOnAwake");
  r.Register<Grid>("Grid").Field<&Grid::cellSize>("cellSize").Field<&Grid::cellGap>("cellGap");
  r.Register<SortingGroup>("SortingGroup")
      .Field<&SortingGroup::sortingLayerName>("sortingLayerName")
      .Field<&SortingGroup::sortingOrder>("sortingOrder");
  r.Register<ParticleSystem>("ParticleSystem")
      .Field<&ParticleSystem::duration>("duration")
      .Field<&ParticleSystem::looping>("looping")
      .Field<&ParticleSystem::playOnAwake>("playOnAwake")
      .Field<&ParticleSystem::startLifetime>("startLifetime")
      .Field<&ParticleSystem::startSpeed>("startSpeed")
      .Field<&ParticleSystem::startSize>("startSize")
      .Field<&ParticleSystem::startColor>("startColor")
      .Field<&ParticleSystem::gravityModifier>("gravityModifier")
      .Field<&ParticleSystem::simulationSpeed>("simulationSpeed")
      .Field<&ParticleSystem::simulationSpace>("simulationSpace")
      .Field<&ParticleSystem::randomSeed>("randomSeed")
      .Property<&ParticleSystem::maxParticles, &ParticleSystem::SetMaxParticles>("maxParticles")
      .Field<&ParticleSystem::rateOverTime>("rateOverTime")
      .Field<&ParticleSystem::bursts>("bursts")
      .Field<&ParticleSystem::shape>("shape")
      .Field<&ParticleSystem::shapeAngle>("shapeAngle")
      .Field<&ParticleSystem::shapeRadius>("shapeRadius")
      .Field<&ParticleSystem::colorOverLifetime>("colorOverLifetime")
      .Field<&ParticleSystem::sizeOverLifetime>("sizeOverLifetime");
}

}  // namespace engine
