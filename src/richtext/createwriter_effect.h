#pragma once
// Reveals the text beside it within allTime seconds: the count shown follows the total time
// elapsed, so a slow frame shows several characters at once and the whole text is out after
// allTime whatever the frame rate. Stop, or the end, shows the whole text.
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class Text;
}

namespace richtext {

class CreatewriterEffect : public engine::Component {
 public:
  COVE_TYPE_NAME(CreatewriterEffect)
  void OnCreate() override;
  void OnUpdate() override;
  void StartEffect();
  void Stop();

  float charsPerSecond = 0;  // derived: seconds per character
  std::string words;
  bool isActive = false;
  float timer = 0;    // seconds since the start
  float m_timer = 0;  // seconds since the last step
  engine::Ref<engine::Text> myText;
  int32_t currentPos = 0;
  float allTime = 1.0f;

 private:
  void Derive();
  int32_t Shown() const;
};

}  // namespace richtext
