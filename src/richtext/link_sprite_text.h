#pragma once
// A text with its own link syntax ("<a link=target>visible</a>", shown in a colour the
// scripts choose), inline pictures ("<quad name=… size=… width=… id=…/>") and two link
// events: onLinkDown at the press and onLinkClick at the click, each with the target.
//
// Beside the laid-out text it keeps _vertexText, its model of the characters that draw
// something (colour tags, line feeds and blanks dropped, each picture one "&"); a link whose
// visible text is not found in that model is logged and not clickable. The links' and
// pictures' places are characters of the laid-out text, mapped to quads by the generator.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/rect.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/text.h"
#include "richtext/picture_pool.h"
#include "richtext/string_event.h"

namespace richtext {

struct LinkInfo {
  int32_t StartIndex = -1;  // first character of the visible text in the output; -1: no range
  int32_t EndIndex = -1;
  std::string Name;
  std::vector<engine::Rect> Boxes;
};

class LinkSpriteText : public engine::Text, public engine::IPointerClickHandler, public engine::IPointerDownHandler {
 public:
  COVE_TYPE_NAME(LinkSpriteText)

  const std::string& GetText() const { return _outputText; }
  void SetText(std::string value);
  void SetLinkColor(std::string color);
  void SetVerticesDirty();
  std::string GetOutputText(std::string_view input);
  void UpdateQuadImage();
  void OnPointerClick(engine::PointerEventData& data) override;
  void OnPointerDown(engine::PointerEventData& data) override;
  void OnEnable() override;

  // Side of a picture: the id number times the size read as a whole number; a size that is
  // not one gives 16 and the warning "无法正常解析大小".
  static float PictureSide(std::string_view size, std::string_view idNumber);

  std::string originText;
  std::string customLinkColor = "blue";
  std::string _outputText;
  std::string _vertexText;
  bool _mTextDirty = true;
  PicturePool _mImagesPool;
  std::vector<int32_t> _mImagesVertexIndex;  // the character carrying each picture's quad
  std::vector<LinkInfo> _mLinkInfos;
  StringEvent onLinkClick;
  StringEvent onLinkDown;

 protected:
  void OnPopulateMesh(engine::VertexHelper& vh) override;

 private:
  void BuildVertexText(std::string_view input);
  int HitLink(engine::PointerEventData& data) const;
};

// A text with every member of a text; its own text is the markup it was given.
template <class D>
void Describe(D& d, engine::Of<LinkSpriteText>) {
  d.template Base<engine::Text>("Text")
      .ScriptOnly()
      .template Property<&LinkSpriteText::GetText, &LinkSpriteText::SetText>("text")
      .template Field<&LinkSpriteText::customLinkColor>("customLinkColor")
      .template Method<&LinkSpriteText::SetLinkColor>("SetLinkColor")
      .template Method<&LinkSpriteText::SetVerticesDirty>("SetVerticesDirty");
}

}  // namespace richtext
