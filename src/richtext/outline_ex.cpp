/*
 * Builds a text's outline from copies of its mesh and rescales the text for narrow screens.
 * OnCreate records the original font size, rectangle and scale; OnStart applies cg_val to those
 * records, so it must come second. ModifyMesh and RebuildOnceMore hand refState back and forth, so
 * that the follow-up rebuild does not start another.
 */
#include "richtext/outline_ex.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace richtext {

namespace {

int ScreenWidth() {
  engine::Engine* e = engine::Engine::Current();
  return e ? e->platform().screenWidth : 0;
}

engine::Text* TextOn(engine::SceneObject* o) { return o ? o->GetComponent<engine::Text>() : nullptr; }

}  // namespace

void OutlineEx::OnCreate() {
  const int width = ScreenWidth();
  // A 360 pixel screen gives 2: a font size of 20 becomes 40 and the scale is halved. An unknown
  // width (0) leaves the factor at 1.
  cg_val = width > 0 && width < 720 ? 720.0f / static_cast<float>(width) : 1.0f;
  myTrans = dynamic_cast<engine::RectTransform*>(transform());
  outlineVal = OutlineWidth;
  if (engine::RectTransform* rt = myTrans.Get()) oldRect = rt->rect().size();
  if (engine::Text* text = TextOn(sceneObject())) oldFontSize = text->fontSize();
  oldSize = transform()->localScale();
}

void OutlineEx::OnStart() {
  refState = 1;
  // The values a template gave are in place by now.
  outlineVal = OutlineWidth;
  if (engine::Text* text = TextOn(sceneObject()))
    text->SetFontSize(static_cast<int>(cg_val * static_cast<float>(oldFontSize)));
  if (engine::RectTransform* rt = myTrans.Get()) rt->SetSizeDelta(cg_val * oldRect);
  transform()->SetLocalScale(oldSize / cg_val);
  if (ScreenWidth() > 1080) OutlineWidth = outlineVal == 1 ? 3 : outlineVal + 1;
  Refresh();
}

void OutlineEx::Refresh() { SetGraphicDirty(); }

void OutlineEx::ModifyMesh(engine::VertexHelper& mesh) {
  const int quads = mesh.currentVertCount() / 4;
  if (quads > 0 && OutlineWidth > 0) {
    // Kept first because Clear empties the mesh. The list is static, shared by all outlines, so
    // its content is good for this call alone.
    m_VetexList = mesh.vertices();
    const float w = static_cast<float>(OutlineWidth);
    const glm::vec2 offsets[8] = {{-w, -w}, {0, -w}, {w, -w}, {-w, 0}, {w, 0}, {-w, w}, {0, w}, {w, w}};
    mesh.Clear();
    for (const glm::vec2& d : offsets) {
      for (int q = 0; q < quads; ++q) {
        engine::UIVertex quad[4];
        for (int k = 0; k < 4; ++k) {
          quad[k] = m_VetexList[static_cast<size_t>(4 * q + k)];
          quad[k].position += glm::vec3(d, 0);
          // Multiplying the alphas fades the outline with its glyph: 0.8 over 0.5 gives 0.4.
          quad[k].color = {OutlineColor.r, OutlineColor.g, OutlineColor.b, OutlineColor.a * quad[k].color.a};
        }
        mesh.AddUIVertexQuad(quad);
      }
    }
    for (int q = 0; q < quads; ++q) mesh.AddUIVertexQuad(&m_VetexList[static_cast<size_t>(4 * q)]);
  }
  // Finding 2, or an inactive component, starts nothing and sets 1, so that the next change gets
  // its follow-up. Before OnStart refState is 0, with the same result.
  if (refState == 1 && isActiveAndEnabled())
    StartRoutine(RebuildOnceMore());
  else
    refState = 1;
}

engine::Routine OutlineEx::RebuildOnceMore() {
  co_await engine::NextFrame{};
  // Deactivating stops this routine at its next wait; the rest of this step still runs.
  sceneObject()->SetActive(false);
  sceneObject()->SetActive(true);
  refState = 2;
}

}  // namespace richtext
