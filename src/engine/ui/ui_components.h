#pragma once
// The UI component types of object templates and copies (RectTransform, Canvas, CanvasScaler,
// CanvasGroup, EventSystem, Image, RawImage, Text, Button …): part of the engine's built-in
// types, registered once with the registry (built_in_components.cpp).
#include "engine/core/component_registry.h"

namespace engine {
void RegisterUiComponents(ComponentRegistry& registry);
}  // namespace engine
