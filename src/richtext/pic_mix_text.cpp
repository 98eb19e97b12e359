/*
 * Turns quad tags into picture children in three steps. Parse reads names, sizes and character
 * positions into _picList and, in step with it, quadChars_; OnPopulateMesh finds where the layout
 * put each placeholder and queues the picture; OnUpdate places one queued picture a frame and
 * hides surplus children. Child number k shows picture k, child 0 being the template as well, so
 * any other child of the text would be taken for a picture.
 */
#include "richtext/pic_mix_text.h"

#include <charconv>

#include "engine/content/object_template.h"
#include "engine/content/sprite.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_generator.h"
#include "richtext/rich_patterns.h"
#include "richtext/sprite_source.h"
#include "richtext/text_geometry.h"

namespace richtext {

namespace {

constexpr float kMaxPictureSide = 1024.0f;

// A trailing percent sign is dropped without scaling, so "50%" reads as 50. Empty or unparsable
// text gives 0, and 2000 is cut to 1024.
float Number(std::string_view s) {
  float v = 0;
  if (!s.empty() && s.back() == '%') s.remove_suffix(1);
  if (!s.empty()) std::from_chars(s.data(), s.data() + s.size(), v);
  return std::clamp(v, 0.0f, kMaxPictureSide);
}

// Where an alignment puts the text inside its rectangle (0, 0.5 or 1 per axis).
glm::vec2 AlignmentPivot(engine::TextAnchor a) {
  // Counts on the anchors being numbered row by row from the upper left: 5 has remainder 2 and
  // quotient 1, so it gives (1, 0.5), the right edge at middle height.
  int i = static_cast<int>(a);
  return {static_cast<float>(i % 3) * 0.5f, 1.0f - static_cast<float>(i / 3) * 0.5f};
}

void MakeTemplateLike(engine::RectTransform& rt) {
  // With the pivot at the lower left, the local position TryDrawSprite sets is the picture's
  // lower-left corner. Copies take this over from the template.
  rt.SetAnchorMin({0, 0});
  rt.SetAnchorMax({0, 0});
  rt.SetPivot({0, 0});
}

}  // namespace

void PicMixText::SetVerticesDirty() {
  Graphic::SetVerticesDirty();
  Parse();
}

void PicMixText::Parse() {
  parsed_ = text();
  _picList.clear();
  quadChars_.clear();
  CharacterCounter chars(parsed_);
  std::string error;
  bool ok = patterns::Sprite().ForEach(
      parsed_,
      [&](const Match& m) {
        if (_picList.size() >= 256) return;
        std::string name = std::string(m.Group(1)) + "_" + std::string(m.Group(2));
        engine::Log::Info("tempInfo name -------- >>  " + name);
        PicInfo info;
        info._name = name;
        // For a 40-character tag after "ab" this gives 2, and the closing character below gives
        // 41. The counter only walks forward, so the start must be asked for before the end.
        info._index = chars.At(m.Start());
        float size = Number(m.Group(3));
        // The width is a factor of the height: size 30 with width 1.5 gives 45 by 30.
        info._size = {std::min(size * Number(m.Group(4)), kMaxPictureSide), size};
        _picList.push_back(std::move(info));
        quadChars_.push_back(chars.At(m.End() - 1));  // the tag's closing '>' carries its quad
      },
      &error);
  if (!ok) {
    engine::Log::Warningf("rich text: a text's pictures shown as plain text ({})", error);
    // A failed search may already have delivered some matches; dropping them keeps the whole text
    // plain.
    _picList.clear();
    quadChars_.clear();
  }
}

glm::vec3 PicMixText::StartOfText(float h) const {
  const engine::RectTransform* rt = rectTransform();
  const glm::vec2 size = rt ? rt->rect().size() : glm::vec2(0.0f);
  const glm::vec2 rectPivot = rt ? rt->pivot() : glm::vec2(0.5f);
  const glm::vec2 align = AlignmentPivot(alignment());
  // Measured from the pivot: a 200 by 100 rectangle with a centred pivot, upper-left text and h =
  // 30 gives (-100, 20).
  return {(align.x - rectPivot.x) * size.x, (align.y - rectPivot.y) * size.y - h, 0.0f};
}

void PicMixText::OnPopulateMesh(engine::VertexHelper& vh) {
  if (parsed_ != text()) Parse();  // a text set through the engine's setter
  Text::OnPopulateMesh(vh);
  auto& verts = vh.vertices();
  for (size_t i = 0; i < _picList.size(); ++i) {
    PicInfo& info = _picList[i];
    // Over the tag's own placeholder quad (its lower-left corner), where the layout put it:
    // past blanks, on the baseline whatever glyph comes before. A tag that opens the text
    // (or whose quad is not drawn) hangs one picture height below the text's top corner.
    const int a = QuadVertexOf(generator(), vh, quadChars_[i]);
    if (a >= 0)
      for (int k = 0; k < 4; ++k) verts[a + k].uv0 = {0, 0};
    info._position = a >= 0 && info._index > 0 ? verts[a + LowerLeft].position : StartOfText(info._size.y);
    PicInfo queued = info;
    // From here _index is the slot, which picks the child and finds an entry already waiting.
    queued._index = static_cast<int32_t>(i);
    // A slot already waiting takes the newer place instead of queueing twice.
    auto same =
        std::find_if(_drawQueue.begin(), _drawQueue.end(), [&](const PicInfo& q) { return q._index == queued._index; });
    if (same != _drawQueue.end())
      *same = std::move(queued);
    else
      _drawQueue.push_back(std::move(queued));
  }
  endPop = true;
}

void PicMixText::OnUpdate() {
  if (!_drawQueue.empty()) TryDrawSprite();
  if (endPop) {
    endPop = false;
    engine::Transform* t = transform();
    // With two pictures and five children, children 2 to 4 are hidden; without pictures the
    // template is hidden too.
    for (int i = static_cast<int>(_picList.size()); i < t->childCount(); ++i)
      t->GetChild(i)->sceneObject()->SetActive(false);
  }
}

void PicMixText::TryDrawSprite() {
  PicInfo info = std::move(_drawQueue.front());
  _drawQueue.pop_front();
  engine::Log::Info("check COUNT =========>> " + std::to_string(_picList.size()));
  engine::Transform* t = transform();
  engine::SceneObject* o = nullptr;
  // A slot without a child gets a copy of the template. This relies on slots arriving in ascending
  // order, so that the copy becomes child number _index.
  if (info._index < t->childCount())
    o = t->GetChild(info._index)->sceneObject();
  else if (engine::Image* tmpl = myPic.Get())
    o = engine::Instantiate(*tmpl->sceneObject(), t);
  if (!o) return;
  auto* rt = dynamic_cast<engine::RectTransform*>(o->transform());
  if (rt) {
    rt->SetLocalPosition(info._position);
    rt->SetSizeDelta(info._size);
  }
  // The object's name records which sprite it was given, so an unchanged picture is not loaded
  // again.
  if (o->GetName() != info._name) {
    if (auto* image = o->GetComponent<engine::Image>()) LoadSpriteInto(*image, PicMixBundleFor(info._name), info._name);
  }
  o->SetName(info._name);
  o->SetActive(true);
}

void PicMixText::OnEnable() {
  Text::OnEnable();
  engine::Transform* t = transform();
  if (t->childCount() > 0) {
    engine::SceneObject* first = t->GetChild(0)->sceneObject();
    if (auto* rt = dynamic_cast<engine::RectTransform*>(first->transform())) MakeTemplateLike(*rt);
    engine::Image* image = first->GetComponent<engine::Image>();
    myPic = image ? image : first->AddComponent<engine::Image>();
  } else {
    engine::SceneObject* pic = sceneObject()->scene().Create("pic", std::make_unique<engine::RectTransform>(), t);
    pic->SetLayer(sceneObject()->layer());
    MakeTemplateLike(*static_cast<engine::RectTransform*>(pic->transform()));
    myPic = pic->AddComponent<engine::Image>();
    pic->SetActive(false);
  }
  SetVerticesDirty();
}

void PicMixText::OnDisable() {
  if (_spriteLine) StopRoutine(_spriteLine);
  _spriteLine = {};
  endPop = false;
  engine::Transform* t = transform();
  for (int i = 0; i < t->childCount(); ++i) t->GetChild(i)->sceneObject()->SetActive(false);
  Text::OnDisable();
}

}  // namespace richtext
