/*
 * Subscribes to the text's link event at start and unsubscribes at destruction, so taps are
 * forwarded even while this component is disabled.
 */
#include "richtext/hyperlink_text_click.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "framework/util.h"
#include "lua/value.h"
#include "richtext/hyperlink_text.h"

namespace richtext {

void HyperlinkTextClick::OnStart() {
  text_ = sceneObject()->GetComponent<HyperlinkText>();
  HyperlinkText* text = text_.Get();
  // A listener_ of 0 means not subscribed, so a second start would not forward each tap twice.
  if (!text || listener_) return;
  listener_ = text->m_OnHrefClick.AddListener([](const std::string& target) {
    engine::Log::Info("点击了超链接：" + target);
    Tessel::Util::CallMethod("Account", "HyperlinkListener", {lua::Value(target)});
  });
}

void HyperlinkTextClick::OnDestroy() {
  if (HyperlinkText* text = text_.Get(); text && listener_) text->m_OnHrefClick.RemoveListener(listener_);
  listener_ = 0;
}

}  // namespace richtext
