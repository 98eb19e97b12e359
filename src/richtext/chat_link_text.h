#pragma once
// A chat line: a text whose links ("<a href=target>visible</a>") are shown in blue and whose
// pictures ("<quad name=… size=… width=… id=…/>", or the bracket form "[quad …][-]") are
// image objects laid over the engine's placeholder quads. A tap raises onHrefClick with the
// link's target, or onImageClick with the picture's whole id text ("id=2"); pictures
// without an id are passed over.
//
// Indices are characters (code points) of the laid-out string m_OutputText: the generator
// maps each to the quad that draws it, so links and pictures find their glyphs whatever
// markup and blanks around them draw nothing.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/rect.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/text.h"
#include "lua/ref.h"
#include "richtext/picture_pool.h"
#include "richtext/string_event.h"

namespace engine {
class Image;
}

namespace richtext {

struct HrefInfo {
  int32_t startIndex = 0;           // first character of the visible link text in the output
  int32_t endIndex = -1;            // its last character
  std::string name;                 // the target
  std::vector<engine::Rect> boxes;  // local space, one per line
};

struct ImageInfo {
  std::string ImageName;
  glm::vec2 ImageSize{0.0f};
  std::string ImageId;  // "id=2"; empty without an id
  std::vector<engine::Rect> ImageBoxes;
};

class ChatLinkText : public engine::Text, public engine::IPointerClickHandler {
 public:
  COVE_TYPE_NAME(ChatLinkText)

  // The stored text with the bracket pictures rewritten to quad tags (kept so).
  const std::string& GetText();
  void SetText(std::string value);
  // Marks the geometry for rebuild and recomputes links and pictures.
  void SetVerticesDirty();
  // The input with every link rewritten to its visible text in blue; refills m_HrefInfos.
  std::string GetOutputText(std::string_view input);
  void UpdateQuadImage();
  void OnPointerClick(engine::PointerEventData& data) override;

  void OnEnable() override;
  void OnLateUpdate() override;

  std::string m_OutputText;
  PicturePool m_ImagesPool;
  // For each picture: the character of m_OutputText that carries its placeholder quad.
  std::vector<int32_t> m_ImagesVertexIndex;
  std::vector<HrefInfo> m_HrefInfos;
  std::vector<ImageInfo> m_ImageInfos;
  StringEvent m_OnHrefClick;
  StringEvent m_OnImageClick;
  bool _dirty = false;

  // Name -> sprite, settable by the scripts for their own use (the text never calls it).
  static inline lua::Function funLoadSprite;

  // The side of a picture: the id number times the size; without an id, the size.
  static float PictureSide(std::string_view size, std::string_view idNumber);

 protected:
  void OnPopulateMesh(engine::VertexHelper& vh) override;

 private:
  void PlacePictures(engine::VertexHelper& vh);
};

// A text with every member of a text; its own text is the markup it was given. Taps and the
// links' events are bound by the binding (they convert).
template <class D>
void Describe(D& d, engine::Of<ChatLinkText>) {
  d.template Base<engine::Text>("Text")
      .ScriptOnly()
      .template Property<&ChatLinkText::GetText, &ChatLinkText::SetText>("text")
      .template Method<&ChatLinkText::SetVerticesDirty>("SetVerticesDirty")
      .template StaticField<&ChatLinkText::funLoadSprite>("funLoadSprite");
}

}  // namespace richtext
