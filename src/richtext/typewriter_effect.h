#pragma once
// Reveals the text beside it one character at a time: one every charsPerSecond seconds
// (the name notwithstanding, it is seconds per character; 0.2 shows five a second), at
// most one a frame. Stop, or the end, shows the whole text.
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class Text;
}

namespace richtext {

class TypewriterEffect : public engine::Component {
 public:
  COVE_TYPE_NAME(TypewriterEffect)
  void OnCreate() override;
  void OnUpdate() override;
  void StartEffect();
  void Stop();

  float charsPerSecond = 0.2f;
  std::string words;
  bool isActive = false;
  float timer = 0;
  engine::Ref<engine::Text> myText;
  int32_t currentPos = 0;
};

}  // namespace richtext
