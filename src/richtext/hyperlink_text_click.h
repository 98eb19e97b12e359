#pragma once
// Forwards the link taps of the hyperlink text on its own object to the scripts:
// Account.HyperlinkListener(target), after the log line "点击了超链接：" and the target.
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace richtext {

class HyperlinkText;

class HyperlinkTextClick : public engine::Component {
 public:
  COVE_TYPE_NAME(HyperlinkTextClick)
  void OnStart() override;
  void OnDestroy() override;

 private:
  engine::Ref<HyperlinkText> text_;
  int listener_ = 0;
};

template <class D>
void Describe(D& d, engine::Of<HyperlinkTextClick>) {
  d.template Base<engine::Component>("Component");
}

}  // namespace richtext
