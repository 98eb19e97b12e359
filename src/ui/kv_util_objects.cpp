/*
 * Helpers that let scripts show, place and measure scene objects, and make textures and sprites at
 * run time. A null object is tolerated: the helper does nothing or returns null or zero. Unusable
 * sizes throw std::invalid_argument instead. The textures and sprites pass through Keep, which
 * holds a shared reference to each in one static list, so they outlive the script call that made
 * them.
 */
#include "ui/kv_util_objects.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "engine/content/sprite.h"
#include "engine/content/texture2d.h"
#include "engine/core/scene_object.h"
#include "engine/render/animator.h"
#include "engine/render/grid.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"

namespace KvUtil {

namespace {

// What the scripts made: nothing else shares these, so they are held here until destroyed.
std::vector<std::shared_ptr<engine::Asset>>& Made() {
  static std::vector<std::shared_ptr<engine::Asset>> made;
  return made;
}

// Stores the new asset and returns it. Destroyed assets are swept out here only, so one destroyed
// after the last call stays in the list until the next.
template <class T>
std::shared_ptr<T> Keep(std::shared_ptr<T> asset) {
  auto& made = Made();
  std::erase_if(made, [](const std::shared_ptr<engine::Asset>& a) { return a->IsDestroyed(); });
  if (asset) made.push_back(asset);
  return asset;
}

}  // namespace

void AddCanvasGroupComment(engine::Transform* t, bool show) {
  if (!t) return;
  engine::SceneObject* o = t->sceneObject();
  auto* group = o->GetComponent<engine::CanvasGroup>();
  if (!group) group = o->AddComponent<engine::CanvasGroup>();
  // Alpha alone would leave an invisible group still taking input, so all three settings change
  // together.
  group->alpha = show ? 1.0f : 0.0f;
  group->interactable = show;
  group->blocksRaycasts = show;
}

glm::vec3 Vector3IntMapPos(engine::Grid* grid, int32_t row, int32_t column) {
  if (!grid) return glm::vec3(0.0f);
  return grid->CellToLocal(glm::ivec3(row, column, 0));
}

std::shared_ptr<engine::Texture2D> GetTexture2D(int32_t width, int32_t height) {
  // Both sides are checked before anything is allocated: 4096 x 4096 passes, 4097 x 1 and 0 x 16
  // throw.
  if (width <= 0 || height <= 0 || width > kMaxScriptTextureSide || height > kMaxScriptTextureSide)
    throw std::invalid_argument("KvUtil.GetTexture2D: a size of 1 to " + std::to_string(kMaxScriptTextureSide) +
                                " pixels a side, not " + std::to_string(width) + " x " + std::to_string(height));
  return Keep(std::make_shared<engine::Texture2D>(width, height));
}

std::shared_ptr<engine::Sprite> Texture2Sprite(engine::Texture2D* texture, int32_t width, int32_t height) {
  if (!texture) return nullptr;
  // Recovers shared ownership from the raw pointer the scripts pass. The lock gives null when no
  // shared_ptr owns the texture, and the sprite could not share it then.
  std::shared_ptr<engine::Texture2D> shared = texture->weak_from_this().lock();
  if (!shared) throw std::invalid_argument("KvUtil.Texture2Sprite: the texture is not a shared asset");
  auto sprite = engine::Sprite::Create(
      shared, engine::Rect(0, 0, static_cast<float>(width), static_cast<float>(height)), glm::vec2(0.5f, 0.5f));
  if (!sprite)
    throw std::invalid_argument("KvUtil.Texture2Sprite: " + std::to_string(width) + " x " + std::to_string(height) +
                                " does not lie within the texture");
  return Keep(std::move(sprite));
}

// Blends start to center and center to end by t, then blends those two points by t again. From (0,
// 0, 0) over (1, 2, 0) to (2, 0, 0) at 0.5, p is (0.5, 1, 0), q is (1.5, 1, 0) and the result (1,
// 1, 0).
glm::vec3 Bezier(const glm::vec3& start, const glm::vec3& center, const glm::vec3& end, float delta) {
  // NaN needs its own test, because std::clamp would let it through and every coordinate would
  // become NaN.
  const float t = std::isnan(delta) ? 0.0f : std::clamp(delta, 0.0f, 1.0f);
  const glm::vec3 p = start + (center - start) * t;
  const glm::vec3 q = center + (end - center) * t;
  return p + (q - p) * t;
}

void SetBezier(const glm::vec3& start, const glm::vec3& center, const glm::vec3& end, float delta,
               engine::SceneObject* object) {
  if (object) object->transform()->SetPosition(Bezier(start, center, end, delta));
}

engine::Animator* GetAnimatorInChildren(engine::Transform* t) {
  return t ? t->sceneObject()->GetComponentInChildren<engine::Animator>(true) : nullptr;
}

glm::vec2 GetTransRect(engine::RectTransform* rect) { return rect ? rect->rect().size() : glm::vec2(0.0f); }

void SafeSetPos(engine::SceneObject* object, float x, float y, float z) {
  if (object) object->transform()->SetPosition({x, y, z});
}

void u_SetChildPos(engine::SceneObject* object, const std::string& childName, float x, float y, float z) {
  if (!object) return;
  // A name that finds no child leaves everything where it is.
  if (engine::Transform* child = object->transform()->Find(childName)) child->SetPosition({x, y, z});
}

void u_SetSizeDelta(engine::RectTransform* rect, float x, float y) {
  if (rect) rect->SetSizeDelta({x, y});
}

void u_SetPosTran(engine::Transform* t, engine::Transform* other) {
  if (!t || !other) return;
  // The whole position is read and written back, so only x changes.
  glm::vec3 p = t->position();
  p.x = other->position().x;
  t->SetPosition(p);
}

}  // namespace KvUtil
