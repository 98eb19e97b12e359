#pragma once
// What the two typewriters share: the text component beside them, the full text, whether a
// reveal runs, and showing a number of its first characters. On a rich text the markup is
// not typed: a tag appears whole with the character it starts (and stays closed), and only
// the characters that are drawn count and take time.
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/tween/text_typing.h"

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
  // The text's current text becomes the words.
  void TakeWords(engine::Text& text);
  void ShowFirst(int32_t count);
  // The characters the reveal types (markup excluded on a rich text).
  int32_t Length() const;

 private:
  engine::TextTyping typing_{"", false};
};

// What both typewriters share: their pace, whether they run, and how far they are.
template <class D>
D& DescribeTextReveal(D& d) {
  return d.template Base<engine::Component>("Component")
      .template Field<&TextReveal::charsPerSecond>("charsPerSecond")
      .template Field<&TextReveal::isActive>("isActive")
      .template Field<&TextReveal::timer>("timer")
      .template Field<&TextReveal::currentPos>("currentPos")
      .template Method<&TextReveal::Stop>("Stop");
}

}  // namespace richtext
