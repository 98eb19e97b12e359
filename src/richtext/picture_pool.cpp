/*
 * Hands out a text's picture objects by slot number, growing the pool as needed. Callers must keep
 * k below kMaxPictures, which is not checked here, and enable the picture themselves, since Take
 * leaves a disabled one disabled.
 */
#include "richtext/picture_pool.h"

#include <memory>

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace richtext {

engine::Image* PicturePool::Take(engine::Text& owner, size_t k) {
  // Erasing moves later pictures down: with the second of three destroyed, the third serves slot
  // 1.
  std::erase_if(entries_, [](const engine::Ref<engine::Image>& r) { return !r; });
  engine::SceneObject* text = owner.sceneObject();
  if (entries_.empty())
    for (engine::Image* image : text->GetComponentsInChildren<engine::Image>()) entries_.emplace_back(image);
  // Fills every gap up to k: asking a pool of one for slot 2 creates two objects.
  while (entries_.size() <= k) {
    engine::SceneObject* o =
        text->scene().Create("Image", std::make_unique<engine::RectTransform>(), text->transform());
    o->SetLayer(text->layer());
    auto* rt = static_cast<engine::RectTransform*>(o->transform());
    rt->SetSizeDelta({100, 100});
    rt->SetLocalPosition({0, 0, 0});
    rt->SetLocalRotation(glm::quat(1, 0, 0, 0));
    rt->SetLocalScale({1, 1, 1});
    auto* image = o->AddComponent<engine::Image>();
    entries_.emplace_back(image);
  }
  return entries_[k].Get();
}

void PicturePool::DisableFrom(size_t count) {
  for (size_t i = count; i < entries_.size(); ++i)
    if (engine::Image* image = entries_[i].Get()) image->SetEnabled(false);
}

}  // namespace richtext
