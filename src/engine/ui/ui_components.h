#pragma once
// The UI component types of object templates and copies (RectTransform, Canvas, CanvasScaler,
// CanvasGroup, EventSystem, Image, RawImage, Text, Button, Camera …): part of the engine's
// built-in types, registered once with the registry (built_in_components.cpp).
#include "engine/content/font.h"
#include "engine/core/component_registry.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace engine {
void RegisterUiComponents(ComponentRegistry& registry);

namespace detail {
template <class G>
ComponentTypeBuilder<G> RegisterGraphic(ComponentRegistry& registry, const char* name) {
  auto b = registry.Register<G>(name);
  b.template Property<&Graphic::color, &Graphic::SetColor>("color").template Field<&Graphic::raycastTarget>(
      "raycastTarget");
  return b;
}
}  // namespace detail

// A text type with every field of a text (components derived from Text register through it,
// so a template names them with the same fields).
template <class T>
ComponentTypeBuilder<T> RegisterText(ComponentRegistry& registry, const char* name) {
  auto b = detail::RegisterGraphic<T>(registry, name);
  b.template Property<&Text::text, &Text::SetText>("text")
      .template Property<&Text::font, &Text::SetFont>("font")
      .template Property<&Text::fontSize, &Text::SetFontSize>("fontSize")
      .template Property<&Text::fontStyle, &Text::SetFontStyle>("fontStyle")
      .template Property<&Text::alignment, &Text::SetAlignment>("alignment")
      .template Property<&Text::supportRichText, &Text::SetSupportRichText>("supportRichText")
      .template Property<&Text::lineSpacing, &Text::SetLineSpacing>("lineSpacing")
      .template Property<&Text::horizontalOverflow, &Text::SetHorizontalOverflow>("horizontalOverflow")
      .template Property<&Text::verticalOverflow, &Text::SetVerticalOverflow>("verticalOverflow")
      .template Property<&Text::resizeTextForBestFit, &Text::SetResizeTextForBestFit>("resizeTextForBestFit")
      .template Property<&Text::resizeTextMinSize, &Text::SetResizeTextMinSize>("resizeTextMinSize")
      .template Property<&Text::resizeTextMaxSize, &Text::SetResizeTextMaxSize>("resizeTextMaxSize");
  return b;
}
}  // namespace engine
