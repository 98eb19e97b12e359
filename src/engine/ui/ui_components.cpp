/*
 * Reads rectangles, selectable colour blocks and event-trigger entries from JSON, and registers
 * the UI component types. A reader returns false for input it can't use and writes its output
 * last, so a refused value leaves the target as it was. The specialisations stand ahead of the
 * registration because C++ wants them declared before any use that would instantiate the general
 * template.
 */
#include "engine/ui/ui_components.h"

#include "engine/core/component_registry.h"
#include "engine/content/font.h"
#include "engine/content/sprite.h"
#include "engine/content/texture2d.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/event_system.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/event_trigger_fields.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/list_view.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_mask_2d.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

namespace engine {

// A rectangle in a template: [x, y, width, height].
template <>
struct FieldTraits<Rect> {
  static bool FromJson(const nlohmann::json& j, Rect& out, const AssetResolver& r) {
    glm::vec4 v;
    if (!FieldTraits<glm::vec4>::FromJson(j, v, r)) return false;
    // Goes through the four-number reader, so [10, 20, 100, 50] gives a rectangle at 10, 20, 100
    // wide and 50 high.
    out = Rect(v.x, v.y, v.z, v.w);
    return true;
  }
};

// A selectable's state colours: {"normalColor": [r, g, b, a], ..., "fadeDuration": 0.1};
// keys left out keep their value.
template <>
struct FieldTraits<ColorBlock> {
  static bool FromJson(const nlohmann::json& j, ColorBlock& out, const AssetResolver& r) {
    if (!j.is_object()) return false;
    // Work on a copy of the current block: absent keys keep their colours, and a bad key halfway
    // through can't leave a half-changed block behind.
    ColorBlock c = out;
    const std::pair<const char*, glm::vec4 ColorBlock::*> colours[] = {
        {"normalColor", &ColorBlock::normalColor},
        {"highlightedColor", &ColorBlock::highlightedColor},
        {"pressedColor", &ColorBlock::pressedColor},
        {"selectedColor", &ColorBlock::selectedColor},
        {"disabledColor", &ColorBlock::disabledColor}};
    for (const auto& [key, member] : colours)
      if (auto it = j.find(key); it != j.end() && !FieldTraits<glm::vec4>::FromJson(*it, c.*member, r)) return false;
    // Whole numbers pass too: "fadeDuration": 1 reads as 1.0f, while "1" in quotes refuses the
    // whole block.
    for (const auto& [key, member] : {std::pair{"colorMultiplier", &ColorBlock::colorMultiplier},
                                      std::pair{"fadeDuration", &ColorBlock::fadeDuration}})
      if (auto it = j.find(key); it != j.end()) {
        if (!it->is_number()) return false;
        c.*member = it->get<float>();
      }
    out = c;
    return true;
  }
};

// An event trigger's entry: its event (a number, as the types count) and its named calls.
bool FieldTraits<EventTrigger::Entry>::FromJson(const nlohmann::json& j, EventTrigger::Entry& out,
                                                const AssetResolver&) {
  if (!j.is_object()) return false;
  auto id = j.find("eventID");
  if (id == j.end() || !id->is_number_integer()) return false;
  const int v = id->get<int>();
  // EndDrag itself is still accepted; 11 is refused by a test of its own. Checking before the cast
  // keeps other numbers out of the enum.
  if (v < 0 || v > static_cast<int>(EventTriggerType::EndDrag) || v == 11) return false;
  EventTrigger::Entry e{static_cast<EventTriggerType>(v), {}};
  // "calls" may be left out, which gives an entry with no listeners; present but not an array, it
  // refuses the entry.
  if (auto calls = j.find("calls"); calls != j.end()) {
    if (!calls->is_array()) return false;
    for (const auto& c : *calls) {
      if (!c.is_string()) return false;
      // Only the name is kept. The function is empty, and UiEvent's Invoke skips empty functions,
      // so the listener counts and can be looked up by its target but runs nothing itself.
      e.callback.AddPersistentListener(c.get<std::string>(), {});
    }
  }
  out = std::move(e);
  return true;
}

// Selectable is not in the list: Toggle names it as the base in its own description. A new UI
// component needs a line here to be registered with the others.
void RegisterUiComponents(ComponentRegistry& r) {
  r.Register<RectTransform>();
  r.Register<Canvas>();
  r.Register<CanvasScaler>();
  r.Register<CanvasGroup>();
  r.Register<EventSystem>();
  r.Register<Image>();
  r.Register<RawImage>();
  r.Register<RectMask2D>();
  r.Register<Text>();
  r.Register<GraphicRaycaster>();
  r.Register<EventTrigger>();
  r.Register<Button>();
  r.Register<Toggle>();
  r.Register<ToggleGroup>();
  r.Register<Slider>();
  r.Register<InputField>();
  r.Register<HorizontalLayoutGroup>();
  r.Register<VerticalLayoutGroup>();
  r.Register<GridLayoutGroup>();
  r.Register<ListCellView>();
  r.Register<RecyclingListView>();
  r.Register<ScrollRect>();
  r.Register<Scrollbar>();
}

}  // namespace engine
