#pragma once
// A text with links only: "<a href=target>visible</a>" is shown in "#171DFF" and a tap on it
// raises onHrefClick with the target. Rebuilding logs, per link, the plain text before it
// and its first and last character (characters of the laid-out string m_OutputText).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/rect.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/text.h"
#include "richtext/string_event.h"

namespace richtext {

struct HyperlinkInfo {
  int32_t startIndex = 0;
  int32_t endIndex = -1;
  std::string name;
  std::vector<engine::Rect> boxes;
};

class HyperlinkText : public engine::Text, public engine::IPointerClickHandler {
 public:
  COVE_TYPE_NAME(HyperlinkText)

  void SetVerticesDirty();
  std::string GetOutputText(std::string_view input);
  void OnPointerClick(engine::PointerEventData& data) override;

  std::string m_OutputText;
  std::vector<HyperlinkInfo> m_HrefInfos;
  StringEvent m_OnHrefClick;

 protected:
  void OnPopulateMesh(engine::VertexHelper& vh) override;

 private:
  // The stored text the output was made from: the engine's text setter does not come
  // through SetVerticesDirty here, so a layout of a newer text makes the output first.
  std::string madeFrom_;
  bool made_ = false;
};

template <class D>
void Describe(D& d, engine::Of<HyperlinkText>) {
  d.template Base<engine::Text>("Text").template Method<&HyperlinkText::SetVerticesDirty>("SetVerticesDirty");
}

}  // namespace richtext
