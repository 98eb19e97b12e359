#pragma once
// A text whose quad tags ("<quad name=emoji_12 size=30 width=1.5 />") show sprites: each
// placeholder quad is blanked and a picture, one of the text's children, is placed at its
// spot. Pictures are drawn one per frame from a queue; the first child is the template the
// others are copied from (made when the text has no children).
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/routine.h"
#include "engine/ui/text.h"

namespace engine {
class Image;
}

namespace richtext {

struct PicInfo {
  std::string _name;
  int32_t _index = 0;  // in the list: the tag's first character; in the queue: the slot
  glm::vec2 _size{0.0f};
  glm::vec3 _position{0.0f};  // local position of the picture's lower-left corner
};

class PicMixText : public engine::Text {
 public:
  COVE_TYPE_NAME(PicMixText)

  // Marks the geometry for rebuild and reads the tags of the current text.
  void SetVerticesDirty();
  void TryDrawSprite();

  void OnEnable() override;
  void OnDisable() override;
  void OnUpdate() override;

  std::vector<PicInfo> _picList;
  std::deque<PicInfo> _drawQueue;
  engine::Ref<engine::Image> myPic;
  engine::RoutineHandle _spriteLine;
  bool endPop = false;

 protected:
  void OnPopulateMesh(engine::VertexHelper& vh) override;

 private:
  void Parse();
  glm::vec3 StartOfText(float pictureHeight) const;

  std::vector<int32_t> quadChars_;  // per picture: the character carrying its quad
  std::string parsed_;              // the text _picList was read from
};

template <class D>
void Describe(D& d, engine::Of<PicMixText>) {
  d.template Base<engine::Text>("Text").template Method<&PicMixText::SetVerticesDirty>("SetVerticesDirty");
}

}  // namespace richtext
