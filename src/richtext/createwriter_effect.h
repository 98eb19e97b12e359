#pragma once
// Reveals the text beside it within allTime seconds: the count shown follows the total time
// elapsed, so a slow frame shows several characters at once and the whole text is out after
// allTime whatever the frame rate. Stop, or the end, shows the whole text.
#include "richtext/text_reveal.h"

namespace richtext {

class CreatewriterEffect : public TextReveal {
 public:
  COVE_TYPE_NAME(CreatewriterEffect)
  void OnCreate() override;
  void OnUpdate() override;
  void StartEffect();

  float m_timer = 0;  // seconds since the last step (timer: since the start)
  float allTime = 1.0f;

 private:
  void Derive();
  int32_t Shown() const;
};

template <class D>
void Describe(D& d, engine::Of<CreatewriterEffect>) {
  DescribeTextReveal(d)
      .template Field<&CreatewriterEffect::allTime>("allTime")
      .template Method<&CreatewriterEffect::StartEffect>("StartEffect");
}

}  // namespace richtext
