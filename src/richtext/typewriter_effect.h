#pragma once
// Reveals the text beside it one character at a time: one every charsPerSecond seconds
// (seconds per character: the default 0.2 shows five a second), at most one a frame. Stop,
// or the end, shows the whole text.
#include "richtext/text_reveal.h"

namespace richtext {

class TypewriterEffect : public TextReveal {
 public:
  COVE_TYPE_NAME(TypewriterEffect)
  void OnUpdate() override;
  void StartEffect();
};

template <class D>
void Describe(D& d, engine::Of<TypewriterEffect>) {
  DescribeTextReveal(d).template Method<&TypewriterEffect::StartEffect>("StartEffect");
}

}  // namespace richtext
