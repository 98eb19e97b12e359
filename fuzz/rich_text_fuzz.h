#pragma once
// Shared by the rich-text fuzz targets: one engine with a canvas, and a text of the given
// component that gets the input as its text and is laid out (links, pictures, hit
// rectangles), then tapped in the middle.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "richtext/text_access.h"

namespace rich_fuzz {

template <class T>
void LayOut(const uint8_t* data, size_t size) {
  static engine::Engine* engine = [] {
    auto* e = new engine::Engine();
    e->scene().Create("EventSystem")->AddComponent<engine::EventSystem>();
    return e;
  }();
  static engine::SceneObject* canvas = [] {
    engine::SceneObject* o = engine->scene().Create("Canvas", std::make_unique<engine::RectTransform>());
    o->AddComponent<engine::Canvas>();
    return o;
  }();
  engine::SceneObject* o =
      engine->scene().Create("Text", std::make_unique<engine::RectTransform>(), canvas->transform());
  static_cast<engine::RectTransform*>(o->transform())->SetSizeDelta({300, 200});
  T* text = o->AddComponent<T>();
  richtext::SetTextOf(*text, std::string(reinterpret_cast<const char*>(data), size));
  engine->Step(1.0f / 60);
  engine::EventSystem::current()->PointerDown({0, 0});
  engine::EventSystem::current()->PointerUp({0, 0});
  engine->Step(1.0f / 60);
  engine->DestroyImmediate(o);
}

}  // namespace rich_fuzz
