/*
 * Shows text with coloured, tappable links and inline pictures, keeping the markup in originText
 * while the base text holds the rewritten output. SetText stores the markup and calls
 * SetVerticesDirty, whose UpdateQuadImage derives the output, writes it into the base text and
 * matches pool images to its picture tags. OnPopulateMesh then places the images and gives the
 * links their boxes, which HitLink searches for both press and click. Because the base text is
 * overwritten, code that needs the markup must read originText.
 */
#include "richtext/link_sprite_text.h"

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

constexpr float kMaxPictureSide = 1024.0f;
constexpr float kFallbackSide = 16.0f;

// The whole string must be used up: "32" passes, while "32.5", "32px" and an empty string fail.
bool WholeNumber(std::string_view s, long long& out) {
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

void EraseAll(std::string& s, std::string_view what) {
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at)) s.erase(at, what.size());
}

// The search goes on behind the inserted text, so a replacement that itself contains `what` is not
// replaced again without end.
void ReplaceAll(std::string& s, std::string_view what, std::string_view with) {
  if (what.empty()) return;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
    s.replace(at, what.size(), with);
}

}  // namespace

// Size 24 with number 1.5 gives 36. A number that does not parse leaves the factor at 1, while a
// size that is not whole gives 16 whatever the number.
float LinkSpriteText::PictureSide(std::string_view size, std::string_view idNumber) {
  long long whole = 0;
  if (!WholeNumber(size, whole)) {
    engine::Log::Warning("无法正常解析大小");
    return kFallbackSide;
  }
  float factor = 1.0f;
  if (!idNumber.empty()) {
    if (idNumber.back() == '%') idNumber.remove_suffix(1);
    std::from_chars(idNumber.data(), idNumber.data() + idNumber.size(), factor);
  }
  return std::clamp(factor * static_cast<float>(whole), 0.0f, kMaxPictureSide);
}

void LinkSpriteText::SetText(std::string value) {
  // The laid-out text stays the output when nothing changes: setting the same text again
  // must not bring back its raw markup.
  if (value.empty()) {
    // While output is still shown, an empty value goes through the full rebuild below instead,
    // which also drops the old links and pictures.
    if (_outputText.empty()) return Text::SetText({});
    originText.clear();
  } else {
    if (value == originText) return;
    originText = value;
  }
  // The raw markup sits in the base text only until SetVerticesDirty puts the output in its place.
  Text::SetText(std::move(value));
  _mTextDirty = true;
  SetVerticesDirty();
}

void LinkSpriteText::SetLinkColor(std::string color) {
  customLinkColor = std::move(color);
  _mTextDirty = false;
}

void LinkSpriteText::SetVerticesDirty() {
  Graphic::SetVerticesDirty();
  _mTextDirty = true;
  UpdateQuadImage();
}

// The test of originText matters when enabling again: text() is then the output, and taking it for
// markup would lose the links.
void LinkSpriteText::OnEnable() {
  Text::OnEnable();
  // A text that came with the object (a template) is taken up as if the scripts had set it.
  if (originText.empty() && !text().empty()) SetText(text());
}

// Models the drawn characters: colour tags go, each picture becomes one "&", then line breaks and
// loose whitespace go, while the links' anchors stay for GetOutputText to shrink. After a failed
// step the later patterns are skipped, so error keeps the first cause.
void LinkSpriteText::BuildVertexText(std::string_view input) {
  std::string s, error;
  bool ok = patterns::ColorOpen().ReplaceAll(input, "", s, &error);
  EraseAll(s, "</color>");
  std::string t;
  ok = ok && patterns::QuadImage().ReplaceAll(s, "&", t, &error);
  std::erase(t, '\n');
  ok = ok && patterns::LooseWhitespace().ReplaceAll(t, "", _vertexText, &error);
  if (!ok) {
    engine::Log::Warningf("rich text: a text's model of drawn characters is incomplete ({})", error);
    _vertexText = t;
  }
}

std::string LinkSpriteText::GetOutputText(std::string_view input) {
  _mLinkInfos.clear();
  _mTextDirty = false;
  if (input.empty()) {
    _vertexText.clear();
    return {};
  }
  BuildVertexText(input);

  // The output: each link becomes its visible text in the link colour.
  std::string out, error;
  bool ok = RewriteLinks(
      patterns::Link(), input, "<color=" + customLinkColor + ">", out,
      [this](const LinkSpan& l) {
        _mLinkInfos.push_back({l.first, l.last, std::string(l.target), {}});
      },
      &error);
  if (!ok) {
    engine::Log::Warningf("rich text: a text's links shown as plain text ({})", error);
    _mLinkInfos.clear();
    return std::string(input);
  }

  // Each link's visible text must be found in the model, where the anchors before it have
  // shrunk to their visible texts.
  std::vector<std::pair<size_t, std::string>> anchors;
  // Anchors are copied out with their offsets before the loop edits _vertexText, which would
  // invalidate views into it.
  patterns::Link().ForEach(_vertexText,
                           [&](const Match& m) { anchors.emplace_back(m.Start(), std::string(m.Group(0))); });
  size_t removed = 0;
  for (size_t i = 0; i < anchors.size() && i < _mLinkInfos.size(); ++i) {
    const auto& [at, anchor] = anchors[i];
    std::string visible;
    patterns::Link().ForEach(anchor, [&](const Match& m) { visible = m.Group(2); });
    ReplaceAll(_vertexText, anchor, visible);
    // Offsets date from before the shrinking: if an earlier anchor of 16 bytes became 2, one found
    // at 20 is now looked for from 20 - 14 = 6.
    size_t from = at >= removed ? at - removed : 0;
    // A link that is not found keeps its entry but, with -1 as its start, gets no boxes in
    // OnPopulateMesh and so cannot be hit.
    if (_vertexText.find(visible, from) == std::string::npos) {
      engine::Log::Error("超链接顶点解析错误");
      _mLinkInfos[i].StartIndex = _mLinkInfos[i].EndIndex = -1;
    }
    removed += anchor.size() - visible.size();
  }
  return out;
}

void LinkSpriteText::UpdateQuadImage() {
  if (_mTextDirty) {
    // GetOutputText also clears _mTextDirty. The output is stored through the base setter, as this
    // class's SetText would take it for new markup.
    _outputText = GetOutputText(originText);
    Text::SetText(_outputText);
  }
  _mImagesVertexIndex.clear();
  size_t count = 0;
  // Positions are counted in the text the generator lays out, not in originText, where link markup
  // shifts them.
  const std::string& laid = text();
  CharacterCounter chars(laid);
  std::string error;
  bool ok = patterns::QuadImage().ForEach(
      laid,
      [&](const Match& m) {
        if (count >= PicturePool::kMaxPictures) return;
        size_t close = laid.find('>', m.Start());
        // Entry i here and image i of the pool are one picture; OnPopulateMesh relies on that
        // pairing.
        _mImagesVertexIndex.push_back(chars.At(close));
        engine::Image* picture = _mImagesPool.Take(*this, count);
        std::string name(m.Group(1));
        auto sprite = picture->sprite();
        if (!sprite || sprite->GetName() != name) LoadSpriteInto(*picture, LinkSpriteBundleFor(name), name);
        float side = PictureSide(m.Group(2), m.Group(5));
        picture->rectTransform()->SetSizeDelta({side, side});
        picture->SetEnabled(true);
        ++count;
      },
      &error);
  if (!ok) {
    engine::Log::Warningf("rich text: a text's pictures shown as plain text ({})", error);
    _mImagesVertexIndex.clear();
    count = 0;
  }
  _mImagesPool.DisableFrom(count);
}

void LinkSpriteText::OnPopulateMesh(engine::VertexHelper& vh) {
  Text::OnPopulateMesh(vh);
  auto& verts = vh.vertices();
  const engine::RectTransform* textRect = rectTransform();
  const glm::vec2 pivot = textRect ? textRect->pivot() : glm::vec2(0.5f);
  const size_t n = std::min(_mImagesVertexIndex.size(), _mImagesPool.entries().size());
  for (size_t i = 0; i < n; ++i) {
    int a = QuadVertexOf(generator(), vh, _mImagesVertexIndex[i]);
    engine::Image* picture = _mImagesPool.entries()[i].Get();
    if (a < 0 || !picture) continue;
    engine::RectTransform* rt = picture->rectTransform();
    const glm::vec2 size = rt->sizeDelta();
    const engine::UIVertex top = verts[a + UpperLeft];
    rt->SetAnchorMin(pivot);
    rt->SetAnchorMax(pivot);
    // With the quad's top at 20 and a side of 32, y becomes 20 - 20 = 0: a picture pivoted at its
    // centre then starts 4, an eighth of its side, below the quad's top.
    rt->SetAnchoredPosition({top.position.x + size.x * 0.5f, top.position.y - size.y * 0.625f});
    // All four corners meet in one point, so the placeholder draws nothing under the picture.
    for (int k : {LowerRight, UpperRight, LowerLeft}) verts[a + k] = top;
  }
  for (LinkInfo& l : _mLinkInfos)
    l.Boxes =
        l.StartIndex < 0 ? std::vector<engine::Rect>{} : CharacterBoxes(generator(), vh, l.StartIndex, l.EndIndex);
}

// The result -1 also covers a missing rect and a pointer outside it, so callers need only test for
// i >= 0.
int LinkSpriteText::HitLink(engine::PointerEventData& data) const {
  glm::vec2 p;
  if (!rectTransform() || !PointerInRect(*rectTransform(), data, p)) return -1;
  return FirstHit(
      _mLinkInfos, [](const LinkInfo& x) -> const auto& { return x.Boxes; }, p);
}

void LinkSpriteText::OnPointerClick(engine::PointerEventData& data) {
  if (int i = HitLink(data); i >= 0) {
    // Copied, because a listener that sets a new text refills _mLinkInfos.
    std::string target = _mLinkInfos[i].Name;
    onLinkClick.Invoke(target);
  }
}

void LinkSpriteText::OnPointerDown(engine::PointerEventData& data) {
  if (int i = HitLink(data); i >= 0) {
    std::string target = _mLinkInfos[i].Name;
    onLinkDown.Invoke(target);
  }
}

}  // namespace richtext
