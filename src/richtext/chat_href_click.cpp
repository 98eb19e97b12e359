#include "richtext/chat_href_click.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "richtext/chat_link_text.h"

namespace richtext {

namespace {
void Note(const std::string& what) { engine::Log::Info("点击了 " + what); }
}  // namespace

void ChatHrefClick::OnCreate() { text_ = sceneObject()->GetComponent<ChatLinkText>(); }

void ChatHrefClick::OnEnable() {
  ChatLinkText* text = text_.Get();
  if (!text) return;
  if (!hrefListener_) hrefListener_ = text->m_OnHrefClick.AddListener(&Note);
  // Subscribed once: it stays across disabling, and enabling again must not double it.
  if (!imageListener_) imageListener_ = text->m_OnImageClick.AddListener(&Note);
}

void ChatHrefClick::OnDisable() {
  if (ChatLinkText* text = text_.Get(); text && hrefListener_) text->m_OnHrefClick.RemoveListener(hrefListener_);
  hrefListener_ = 0;
}

}  // namespace richtext
