/*
 * Lays out text with its links recoloured and reports taps on them. SetVerticesDirty derives
 * m_OutputText and the link list from the stored text; OnPopulateMesh draws that string and gives
 * each link its boxes, and OnPointerClick looks the tap up in them.
 */
#include "richtext/hyperlink_text.h"

#include "engine/core/log.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_generator.h"
#include "richtext/link_markup.h"
#include "richtext/rich_patterns.h"
#include "richtext/text_geometry.h"

namespace richtext {

namespace {
std::string s_TextBuilder;
}

void HyperlinkText::SetVerticesDirty() {
  Graphic::SetVerticesDirty();
  madeFrom_ = text();
  made_ = true;
  m_OutputText = GetOutputText(madeFrom_);
}

std::string HyperlinkText::GetOutputText(std::string_view input) {
  m_HrefInfos.clear();
  std::string error;
  bool ok = RewriteLinks(
      patterns::Href(), input, "<color=#171DFF>", s_TextBuilder,
      [this](const LinkSpan& l) {
        engine::Log::Info(l.before);
        engine::Log::Info(std::to_string(l.first));
        engine::Log::Info(std::to_string(l.last));
        m_HrefInfos.push_back({l.first, l.last, std::string(l.target), {}});
      },
      &error);
  // The raw input returned on failure has other character positions, so links already reported are
  // dropped.
  if (!ok) {
    engine::Log::Warningf("rich text: a text's links shown as plain text ({})", error);
    m_HrefInfos.clear();
    return std::string(input);
  }
  return s_TextBuilder;
}

void HyperlinkText::OnPopulateMesh(engine::VertexHelper& vh) {
  // Runs before the layout, since the links' indices must belong to the very string PopulateText
  // lays out.
  if (!made_ || madeFrom_ != text()) SetVerticesDirty();
  PopulateText(vh, m_OutputText);
  for (HyperlinkInfo& h : m_HrefInfos) h.boxes = CharacterBoxes(generator(), vh, h.startIndex, h.endIndex);
}

void HyperlinkText::OnPointerClick(engine::PointerEventData& data) {
  glm::vec2 p;
  if (!rectTransform() || !PointerInRect(*rectTransform(), data, p)) return;
  int h = FirstHit(
      m_HrefInfos, [](const HyperlinkInfo& x) -> const auto& { return x.boxes; }, p);
  if (h < 0) return;
  // Copied because a listener may change the text and with it m_HrefInfos.
  std::string target = m_HrefInfos[h].name;
  m_OnHrefClick.Invoke(target);
}

}  // namespace richtext
