#include "engine/ui/ui_components.h"

#include "engine/core/component_registry.h"
#include "engine/content/font.h"
#include "engine/content/sprite.h"
#include "engine/content/texture2d.h"
#include "engine/render/camera.h"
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
    ColorBlock c = out;
    const std::pair<const char*, glm::vec4 ColorBlock::*> colours[] = {
        {"normalColor", &ColorBlock::normalColor},
        {"highlightedColor", &ColorBlock::highlightedColor},
        {"pressedColor", &ColorBlock::pressedColor},
        {"selectedColor", &ColorBlock::selectedColor},
        {"disabledColor", &ColorBlock::disabledColor}};
    for (const auto& [key, member] : colours)
      if (auto it = j.find(key); it != j.end() && !FieldTraits<glm::vec4>::FromJson(*it, c.*member, r)) return false;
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
  if (v < 0 || v > static_cast<int>(EventTriggerType::EndDrag) || v == 11) return false;
  EventTrigger::Entry e{static_cast<EventTriggerType>(v), {}};
  if (auto calls = j.find("calls"); calls != j.end()) {
    if (!calls->is_array()) return false;
    for (const auto& c : *calls) {
      if (!c.is_string()) return false;
      e.callback.AddPersistentListener(c.get<std::string>(), {});
    }
  }
  out = std::move(e);
  return true;
}

namespace {

using detail::RegisterGraphic;

// Selectables share the usable flag and the tinted graphic.
template <class L>
ComponentTypeBuilder<L> RegisterLayoutGroup(ComponentRegistry& registry, const char* name) {
  auto b = registry.Register<L>(name);
  b.template Property<&LayoutGroup::paddingValues, &LayoutGroup::SetPaddingValues>("padding")
      .template Field<&LayoutGroup::childAlignment>("childAlignment");
  return b;
}

template <class S>
ComponentTypeBuilder<S> RegisterSelectable(ComponentRegistry& registry, const char* name) {
  auto b = registry.Register<S>(name);
  b.template Property<&Selectable::interactable, &Selectable::SetInteractable>("interactable")
      .template Reference<&Selectable::targetGraphic>("targetGraphic")
      .template Field<&Selectable::transition>("transition")
      .template Field<&Selectable::colors>("colors");
  return b;
}

}  // namespace

void RegisterUiComponents(ComponentRegistry& r) {
  // Anchors and pivot load before the size and anchored position (which they keep), whatever
  // the order of the keys.
  r.Register<RectTransform>("RectTransform")
      .Property<&Transform::localEulerAngles, &Transform::SetLocalEulerAngles>("rotation")
      .Property<&Transform::localScale, &Transform::SetLocalScale>("scale")
      .Property<&Transform::localPosition, &Transform::SetLocalPosition>("position")
      .Property<&RectTransform::anchorMin, &RectTransform::SetAnchorMin>("anchorMin")
      .Property<&RectTransform::anchorMax, &RectTransform::SetAnchorMax>("anchorMax")
      .Property<&RectTransform::pivot, &RectTransform::SetPivot>("pivot")
      .Property<&RectTransform::sizeDelta, &RectTransform::SetSizeDelta>("sizeDelta")
      .Property<&RectTransform::anchoredPosition, &RectTransform::SetAnchoredPosition>("anchoredPosition");

  r.Register<Canvas>("Canvas")
      .Property<&Canvas::renderMode, &Canvas::SetRenderMode>("renderMode")
      .Property<&Canvas::planeDistance, &Canvas::SetPlaneDistance>("planeDistance")
      .Property<&Canvas::sortingOrder, &Canvas::SetSortingOrder>("sortingOrder")
      .Field<&Canvas::referencePixelsPerUnit>("referencePixelsPerUnit");

  r.Register<CanvasScaler>("CanvasScaler")
      .Property<&CanvasScaler::uiScaleMode, &CanvasScaler::SetUiScaleMode>("uiScaleMode")
      .Property<&CanvasScaler::referenceResolution, &CanvasScaler::SetReferenceResolution>("referenceResolution")
      .Property<&CanvasScaler::screenMatchMode, &CanvasScaler::SetScreenMatchMode>("screenMatchMode")
      .Property<&CanvasScaler::matchWidthOrHeight, &CanvasScaler::SetMatchWidthOrHeight>("matchWidthOrHeight")
      .Property<&CanvasScaler::scaleFactor, &CanvasScaler::SetScaleFactor>("scaleFactor")
      .Field<&CanvasScaler::referencePixelsPerUnit>("referencePixelsPerUnit");

  r.Register<CanvasGroup>("CanvasGroup")
      .Field<&CanvasGroup::alpha>("alpha")
      .Field<&CanvasGroup::interactable>("interactable")
      .Field<&CanvasGroup::blocksRaycasts>("blocksRaycasts")
      .Field<&CanvasGroup::ignoreParentGroups>("ignoreParentGroups");

  r.Register<EventSystem>("EventSystem").Field<&EventSystem::pixelDragThreshold>("pixelDragThreshold");

  RegisterGraphic<Image>(r, "Image")
      .Property<&Image::sprite, &Image::SetSprite>("sprite")
      // "type" names the component type in a template; the image kind needs another key.
      .Property<&Image::type, &Image::SetType>("imageType")
      .Property<&Image::fillMethod, &Image::SetFillMethod>("fillMethod")
      .Property<&Image::fillAmount, &Image::SetFillAmount>("fillAmount")
      .Property<&Image::fillOrigin, &Image::SetFillOrigin>("fillOrigin")
      .Field<&Image::fillClockwise>("fillClockwise")
      .Field<&Image::preserveAspect>("preserveAspect");

  RegisterGraphic<RawImage>(r, "RawImage")
      .Property<&RawImage::texture, &RawImage::SetTexture>("texture")
      .Property<&RawImage::uvRect, &RawImage::SetUvRect>("uvRect");

  r.Register<RectMask2D>("RectMask2D");

  RegisterText<Text>(r, "Text");

  r.Register<GraphicRaycaster>("GraphicRaycaster")
      .Field<&GraphicRaycaster::ignoreReversedGraphics>("ignoreReversedGraphics");
  r.Register<EventTrigger>("EventTrigger")
      .Property<&EventTrigger::persistentTriggers, &EventTrigger::SetPersistentTriggers>("triggers");

  // Values load without telling listeners: nothing listens yet, and a copy is not a change.
  RegisterSelectable<Button>(r, "Button");
  RegisterSelectable<Toggle>(r, "Toggle")
      .Property<&Toggle::isOn, &Toggle::SetIsOnWithoutNotify>("isOn")
      .Reference<&Toggle::graphic>("graphic")
      .Reference<&Toggle::group_>("group");
  r.Register<ToggleGroup>("ToggleGroup").Field<&ToggleGroup::allowSwitchOff>("allowSwitchOff");
  // Limits load before the value (keys load in name order), so the value is not cut short.
  RegisterSelectable<Slider>(r, "Slider")
      .Property<&Slider::minValue, &Slider::SetMinValue>("minValue")
      .Property<&Slider::maxValue, &Slider::SetMaxValue>("maxValue")
      .Property<&Slider::wholeNumbers, &Slider::SetWholeNumbers>("wholeNumbers")
      .Property<&Slider::value, &Slider::SetValueWithoutNotify>("value")
      .Property<&Slider::direction, &Slider::SetDirection>("direction")
      .Reference<&Slider::fillRect>("fillRect")
      .Reference<&Slider::handleRect>("handleRect");
  RegisterSelectable<InputField>(r, "InputField")
      .Property<&InputField::characterLimit, &InputField::SetCharacterLimit>("characterLimit")
      .Property<&InputField::contentType, &InputField::SetContentType>("contentType")
      .Property<&InputField::lineType, &InputField::SetLineType>("lineType")
      .Property<&InputField::text, &InputField::SetTextWithoutNotify>("text")
      .Reference<&InputField::textComponent>("textComponent")
      .Reference<&InputField::placeholder>("placeholder");
  RegisterLayoutGroup<HorizontalLayoutGroup>(r, "HorizontalLayoutGroup")
      .Field<&HorizontalLayoutGroup::spacing>("spacing")
      .Field<&HorizontalLayoutGroup::childControlWidth>("childControlWidth")
      .Field<&HorizontalLayoutGroup::childControlHeight>("childControlHeight");
  RegisterLayoutGroup<VerticalLayoutGroup>(r, "VerticalLayoutGroup")
      .Field<&VerticalLayoutGroup::spacing>("spacing")
      .Field<&VerticalLayoutGroup::childControlWidth>("childControlWidth")
      .Field<&VerticalLayoutGroup::childControlHeight>("childControlHeight");
  RegisterLayoutGroup<GridLayoutGroup>(r, "GridLayoutGroup")
      .Field<&GridLayoutGroup::cellSize>("cellSize")
      .Field<&GridLayoutGroup::spacing>("spacing")
      .Field<&GridLayoutGroup::constraint>("constraint")
      .Field<&GridLayoutGroup::constraintCount>("constraintCount");
  r.Register<ListCellView>("ListCellView").Field<&ListCellView::cellIdentifier>("cellIdentifier");
  r.Register<RecyclingListView>("RecyclingListView")
      .Field<&RecyclingListView::spacing>("spacing")
      .Reference<&RecyclingListView::container>("container");
  r.Register<ScrollRect>("ScrollRect")
      .Reference<&ScrollRect::content>("content")
      .Reference<&ScrollRect::viewport>("viewport")
      .Field<&ScrollRect::horizontal>("horizontal")
      .Field<&ScrollRect::vertical>("vertical")
      .Field<&ScrollRect::movementType>("movementType")
      .Field<&ScrollRect::elasticity>("elasticity")
      .Field<&ScrollRect::inertia>("inertia")
      .Field<&ScrollRect::decelerationRate>("decelerationRate")
      .Field<&ScrollRect::scrollSensitivity>("scrollSensitivity")
      .Reference<&ScrollRect::horizontalScrollbar>("horizontalScrollbar")
      .Reference<&ScrollRect::verticalScrollbar>("verticalScrollbar");
  RegisterSelectable<Scrollbar>(r, "Scrollbar")
      .Property<&Scrollbar::direction, &Scrollbar::SetDirection>("direction")
      .Property<&Scrollbar::size, &Scrollbar::SetSize>("size")
      .Property<&Scrollbar::value, &Scrollbar::SetValueWithoutNotify>("value")
      .Reference<&Scrollbar::handleRect>("handleRect");
}

}  // namespace engine
