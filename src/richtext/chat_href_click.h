#pragma once
// Logs the link and picture taps of the chat text on its own object ("点击了 " and what was
// tapped). Disabling it stops the link lines; the picture handler stays subscribed.
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace richtext {

class ChatLinkText;

class ChatHrefClick : public engine::Component {
 public:
  COVE_TYPE_NAME(ChatHrefClick)
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Ref<ChatLinkText> text_;
  int hrefListener_ = 0;
  int imageListener_ = 0;
};

template <class D>
void Describe(D& d, engine::Of<ChatHrefClick>) {
  d.template Base<engine::Component>("Component");
}

}  // namespace richtext
