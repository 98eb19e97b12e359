#pragma once
// What a focused input field draws over its text: the selection (a translucent band over
// each selected stretch of a line) and the blinking caret. It lives on a child of the field's
// text object, covering the same rectangle, and reads the glyph places of that text.
#include "engine/core/object.h"
#include "engine/ui/graphic.h"

namespace engine {

class InputField;

class InputCaret : public Graphic {
 public:
  COVE_TYPE_NAME(InputCaret)

  Ref<InputField> field;
  float caretWidth = 2.0f;
  float blinkPeriod = 1.0f;  // seconds: shown for the first half, hidden for the second
  glm::vec4 caretColor{0.2f, 0.2f, 0.2f, 1.0f};
  glm::vec4 selectionColor{0.66f, 0.81f, 1.0f, 0.75f};

  // Shows the caret from now on (a key or a click restarts the blink).
  void Restart();
  void OnUpdate() override;

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;

 private:
  bool CaretShown() const;
  double blinkStart_ = 0.0;
  bool shown_ = false;
};

}  // namespace engine
