#pragma once
// What the two typewriters share: the text component beside them, the full text, whether a
// reveal runs, and showing a number of its first characters.
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class Text;
}

namespace richtext {

class TextReveal : public engine::Component {
 public:
  void OnCreate() override;
  // Ends the reveal: the whole text shown, the counters back at zero.
  void Stop();

  float charsPerSecond = 0.2f;  // seconds per character, the name notwithstanding
  std::string words;
  bool isActive = false;
  float timer = 0;
  engine::Ref<engine::Text> myText;
  int32_t currentPos = 0;

 protected:
  // Takes the current text as the words and empties what is shown; false without a text.
  bool Begin();
  void ShowFirst(int32_t count);
  int32_t Length() const;
};

}  // namespace richtext
