#pragma once
// The world-space renderers and effects as template component types.
#include "engine/content/material.h"
#include "engine/core/component_registry.h"
#include "engine/render/renderer.h"

namespace engine {

void RegisterRenderComponents(ComponentRegistry& registry);

// Registers a renderer type with the fields every renderer has: "sortingLayerName",
// "sortingOrder" and "material" (its shared material).
template <class T>
ComponentTypeBuilder<T> RegisterRenderer(ComponentRegistry& registry, std::string name) {
  auto b = registry.Register<T>(std::move(name));
  b.template Field<&Renderer::sortingLayerName>("sortingLayerName")
      .template Field<&Renderer::sortingOrder>("sortingOrder")
      .template Property<&Renderer::sharedMaterial, &Renderer::SetSharedMaterial>("material");
  return b;
}

}  // namespace engine
