#pragma once
// KvUtil's one-line helpers on scene objects, the quadratic Bézier point, grid cells and
// textures made for the scripts. Callable from the scripts. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine {
class Animator;
class Grid;
class RectTransform;
class SceneObject;
class Sprite;
class Texture2D;
class Transform;
}  // namespace engine

namespace KvUtil {

// A canvas group on the object (added when missing): alpha 1 or 0, interactable and
// blocking the pointer as `show` says.
void AddCanvasGroupComment(engine::Transform* t, bool show);
// Local position of the grid cell (row, column, 0).
glm::vec3 Vector3IntMapPos(engine::Grid* grid, int32_t row, int32_t column);
// A new RGBA texture for the scripts (kept for the run, until destroyed); at most
// kMaxScriptTextureSide pixels a side.
inline constexpr int kMaxScriptTextureSide = 4096;
std::shared_ptr<engine::Texture2D> GetTexture2D(int32_t width, int32_t height);
// A sprite over (0, 0, width, height) of the texture, pivot at its centre.
std::shared_ptr<engine::Sprite> Texture2Sprite(engine::Texture2D* texture, int32_t width, int32_t height);
// The quadratic Bézier point at delta, clamped to [0, 1] (NaN counts as 0).
glm::vec3 Bezier(const glm::vec3& start, const glm::vec3& center, const glm::vec3& end, float delta);
void SetBezier(const glm::vec3& start, const glm::vec3& center, const glm::vec3& end, float delta,
               engine::SceneObject* object);
// The first animator on the object or below it, inactive objects included; null when none.
engine::Animator* GetAnimatorInChildren(engine::Transform* t);
// (width, height) of the rectangle.
glm::vec2 GetTransRect(engine::RectTransform* rect);
void SafeSetPos(engine::SceneObject* object, float x, float y, float z);
// The child by name (a slash-separated path reaches deeper) to the world position.
void u_SetChildPos(engine::SceneObject* object, const std::string& childName, float x, float y, float z);
void u_SetSizeDelta(engine::RectTransform* rect, float x, float y);
// The first transform's world x to the second's, its own y and z kept.
void u_SetPosTran(engine::Transform* t, engine::Transform* other);

}  // namespace KvUtil
