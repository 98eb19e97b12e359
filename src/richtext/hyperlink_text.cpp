#include "richtext/hyperlink_text.h"

#include "engine/core/log.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_generator.h"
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
  s_TextBuilder.clear();
  m_HrefInfos.clear();
  size_t copied = 0;
  int32_t chars = 0;
  auto append = [&](std::string_view s) {
    s_TextBuilder += s;
    chars += static_cast<int32_t>(CodePointCount(s));
  };
  std::string error;
  bool ok = patterns::Href().ForEach(input, [&](const Match& m) {
    std::string_view before = input.substr(copied, m.Start() - copied);
    append(before);
    append("<color=#171DFF>");
    HyperlinkInfo info;
    info.startIndex = chars;
    info.endIndex = chars + static_cast<int32_t>(CodePointCount(m.Group(2))) - 1;
    info.name = m.Group(1);
    engine::Log::Info(before);
    engine::Log::Info(std::to_string(info.startIndex));
    engine::Log::Info(std::to_string(info.endIndex));
    m_HrefInfos.push_back(std::move(info));
    append(m.Group(2));
    append("</color>");
    copied = m.End();
  }, &error);
  if (!ok) {
    engine::Log::Warningf("rich text: a text's links shown as plain text ({})", error);
    m_HrefInfos.clear();
    return std::string(input);
  }
  s_TextBuilder.append(input.substr(copied));
  return s_TextBuilder;
}

void HyperlinkText::OnPopulateMesh(engine::VertexHelper& vh) {
  if (!made_ || madeFrom_ != text()) SetVerticesDirty();
  PopulateText(vh, m_OutputText);
  for (HyperlinkInfo& h : m_HrefInfos) h.boxes = CharacterBoxes(generator(), vh, h.startIndex, h.endIndex);
}

void HyperlinkText::OnPointerClick(engine::PointerEventData& data) {
  glm::vec2 p;
  if (!rectTransform() || !PointerInRect(*rectTransform(), data, p)) return;
  int h = FirstHit(m_HrefInfos, [](const HyperlinkInfo& x) -> const auto& { return x.boxes; }, p);
  if (h < 0) return;
  std::string target = m_HrefInfos[h].name;
  m_OnHrefClick.Invoke(target);
}

}  // namespace richtext
