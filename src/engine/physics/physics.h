#pragma once
// Ray tests against the enabled colliders of the scene.
#include <limits>
#include <vector>

#include "engine/physics/collider.h"

namespace engine::Physics {

constexpr int kAllLayers = ~0;
// Everything but the "Ignore Raycast" layer.
constexpr int kDefaultRaycastLayers = ~(1 << 2);
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The nearest collider on a layer of `layerMask` that the ray enters within maxDistance.
bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers);
bool Raycast(const Ray& ray, float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers);
// Every such collider, nearest first.
std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfinity,
                                   int layerMask = kDefaultRaycastLayers);

}  // namespace engine::Physics
