/*
 * Turns link and picture markup into a laid-out string plus image objects, and taps on either into
 * events. SetText and OnEnable raise _dirty; the next OnLateUpdate runs SetVerticesDirty, where
 * UpdateQuadImage refills m_OutputText, the link and picture lists and the pool. OnPopulateMesh
 * then lays out m_OutputText and fills in the boxes that OnPointerClick tests. The lists hold
 * indices into m_OutputText, so string and lists must be rebuilt together.
 */
#include "richtext/chat_link_text.h"

#include <algorithm>
#include <charconv>

#include "engine/content/sprite.h"
#include "engine/core/log.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_generator.h"
#include "richtext/link_markup.h"
#include "richtext/rich_patterns.h"
#include "richtext/sprite_source.h"
#include "richtext/text_geometry.h"

namespace richtext {

namespace {

// One builder for every chat text: they all run on the main thread, and a chat list
// rebuilds many lines in a row.
std::string s_TextBuilder;

constexpr float kMaxPictureSide = 1024.0f;

// A trailing '%' is dropped without scaling, so "50%" gives 50; text that does not parse gives 0.
float Number(std::string_view s) {
  float v = 0;
  if (!s.empty() && s.back() == '%') s.remove_suffix(1);
  if (s.empty()) return 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

void LogPlain(std::string_view what, const std::string& error) {
  engine::Log::Warningf("rich text: {} shown as plain text ({})", what, error);
}

}  // namespace

// Size 32 with id number 2 gives 64; with 50 it would give 1600 and is held to 1024. An unreadable
// size gives 0, a picture without area.
float ChatLinkText::PictureSide(std::string_view size, std::string_view idNumber) {
  float factor = idNumber.empty() ? 1.0f : Number(idNumber);
  return std::clamp(factor * Number(size), 0.0f, kMaxPictureSide);
}

const std::string& ChatLinkText::GetText() {
  std::string out, error;
  // The result is stored through the base setter: this class's SetText would raise _dirty, and as
  // each rebuild reads the text here, every frame would then rebuild.
  bool ok = patterns::BracketImage().Replace(
      text(), [](const Match& m) { return "<quad " + std::string(m.Group(1)) + "/>"; }, out, &error);
  if (ok)
    Text::SetText(std::move(out));
  else
    LogPlain("a text's pictures", error);
  return text();
}

void ChatLinkText::SetText(std::string value) {
  _dirty = true;
  Text::SetText(std::move(value));
}

void ChatLinkText::SetVerticesDirty() {
  Graphic::SetVerticesDirty();
  UpdateQuadImage();
}

std::string ChatLinkText::GetOutputText(std::string_view input) {
  m_HrefInfos.clear();
  std::string error;
  bool ok = RewriteLinks(
      patterns::Href(), input, "<color=blue>", s_TextBuilder,
      [this](const LinkSpan& l) {
        m_HrefInfos.push_back({l.first, l.last, std::string(l.target), {}});
      },
      &error);
  // Links reported before the failure index into the incomplete s_TextBuilder, not into the raw
  // input returned here, so they are dropped.
  if (!ok) {
    LogPlain("a text's links", error);
    m_HrefInfos.clear();
    return std::string(input);
  }
  return s_TextBuilder;
}

void ChatLinkText::UpdateQuadImage() {
  m_OutputText = GetOutputText(GetText());
  m_ImagesVertexIndex.clear();
  m_ImageInfos.clear();
  size_t count = 0, skipped = 0;
  CharacterCounter chars(m_OutputText);
  std::string error;
  bool ok = patterns::QuadImage().ForEach(
      m_OutputText,
      [&](const Match& m) {
        // Nothing is recorded for a skipped match, so entry i of m_ImagesVertexIndex, of
        // m_ImageInfos and of the pool stays one and the same picture.
        if (count >= PicturePool::kMaxPictures) {
          ++skipped;
          return;
        }
        // The generator puts a tag's quad on its first '>'.
        size_t close = m_OutputText.find('>', m.Start());
        m_ImagesVertexIndex.push_back(chars.At(close));
        engine::Image* picture = m_ImagesPool.Take(*this, count);
        std::string name(m.Group(1));
        auto sprite = picture->sprite();
        // A pooled image keeps its sprite between rebuilds; it is loaded only when missing or
        // named differently.
        if (!sprite || sprite->GetName() != name) LoadSpriteInto(*picture, ChatBundleFor(name), name);
        float side = PictureSide(m.Group(2), m.Group(5));
        picture->rectTransform()->SetSizeDelta({side, side});
        m_ImageInfos.push_back({name, {side, side}, std::string(m.Group(4)), {}});
        picture->SetEnabled(true);
        ++count;
      },
      &error);
  // Pictures switched on before the failure are hidden again: a count of 0 makes DisableFrom start
  // at the first image.
  if (!ok) {
    LogPlain("a text's pictures", error);
    m_ImagesVertexIndex.clear();
    m_ImageInfos.clear();
    count = 0;
  }
  if (skipped)
    engine::Log::Warningf("rich text: {} pictures over the limit of {} left as blanks", skipped,
                          PicturePool::kMaxPictures);
  m_ImagesPool.DisableFrom(count);
}

void ChatLinkText::OnPopulateMesh(engine::VertexHelper& vh) {
  PopulateText(vh, m_OutputText);
  PlacePictures(vh);
  for (HrefInfo& h : m_HrefInfos) h.boxes = CharacterBoxes(generator(), vh, h.startIndex, h.endIndex);
}

void ChatLinkText::PlacePictures(engine::VertexHelper& vh) {
  auto& verts = vh.vertices();
  const engine::RectTransform* textRect = rectTransform();
  const glm::vec2 pivot = textRect ? textRect->pivot() : glm::vec2(0.5f);
  const float fontHeight = static_cast<float>(fontSize());
  const size_t n = std::min({m_ImagesVertexIndex.size(), m_ImageInfos.size(), m_ImagesPool.entries().size()});
  for (size_t i = 0; i < n; ++i) {
    // Cleared before the checks below, so a picture whose quad is not drawn keeps no tap area from
    // an earlier layout.
    m_ImageInfos[i].ImageBoxes.clear();
    int a = QuadVertexOf(generator(), vh, m_ImagesVertexIndex[i]);
    engine::Image* picture = m_ImagesPool.entries()[i].Get();
    if (a < 0 || !picture) continue;
    engine::RectTransform* rt = picture->rectTransform();
    const glm::vec2 size = rt->sizeDelta();
    const glm::vec3 v = verts[a + LowerLeft].position;
    glm::vec2 centre(v.x + size.x * 0.5f, v.y + size.y * 0.5f);
    // A picture taller than the font is centred on the font height: with font 20 and side 32 the
    // centre moves from v.y + 16 to v.y + 10.
    if (size.y > fontHeight) centre.y -= (size.y - fontHeight) * 0.5f;
    // Anchored at the text's pivot, so the anchored position is in the text's local space.
    rt->SetAnchorMin(pivot);
    rt->SetAnchorMax(pivot);
    rt->SetAnchoredPosition(centre);
    // The placeholder collapses to a point and draws nothing.
    for (int k = 1; k < 4; ++k) verts[a + k] = verts[a];
    // The tap area is where the picture is shown.
    m_ImageInfos[i].ImageBoxes.emplace_back(centre.x - size.x * 0.5f, centre.y - size.y * 0.5f, size.x, size.y);
  }
}

void ChatLinkText::OnPointerClick(engine::PointerEventData& data) {
  glm::vec2 p;
  if (!rectTransform() || !PointerInRect(*rectTransform(), data, p)) return;
  // Links are tested first, so a tap inside both a link and a picture raises only the link's
  // event.
  int h = FirstHit(
      m_HrefInfos, [](const HrefInfo& x) -> const auto& { return x.boxes; }, p);
  if (h >= 0) {
    std::string target = m_HrefInfos[h].name;  // a listener may change the text
    m_OnHrefClick.Invoke(target);
    return;
  }
  for (const ImageInfo& info : m_ImageInfos) {
    if (info.ImageId.empty()) continue;  // a picture without an id is not clickable
    for (const engine::Rect& r : info.ImageBoxes) {
      if (r.Contains(p)) {
        std::string id = info.ImageId;
        m_OnImageClick.Invoke(id);
        return;
      }
    }
  }
}

void ChatLinkText::OnEnable() {
  Text::OnEnable();
  _dirty = true;
}

// Several texts set within one frame cost one rebuild here.
void ChatLinkText::OnLateUpdate() {
  if (!_dirty) return;
  _dirty = false;
  SetVerticesDirty();
}

}  // namespace richtext
