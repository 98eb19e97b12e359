// Rich text for the scripts: the chat, link sprite and hyperlink texts (their text, links'
// events and taps), the picture-mixed text's rebuild, the two typewriters.
#include "lua/compat.h"

#include <string>

#include "engine/content/resources.h"
#include "engine/content/sprite.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_handlers.h"
#include "lua/binder.h"
#include "richtext/chat_href_click.h"
#include "richtext/chat_link_text.h"
#include "richtext/createwriter_effect.h"
#include "richtext/hyperlink_text.h"
#include "richtext/hyperlink_text_click.h"
#include "richtext/link_sprite_text.h"
#include "richtext/pic_mix_text.h"
#include "richtext/typewriter_effect.h"

namespace lua::bind {

namespace {

using namespace richtext;

// What the scripts hold for an event: the component (weakly) and which of its events. An
// event of a destroyed component takes listeners and calls nobody.
struct RichTextEvent {
  // A weak reference, so a script that keeps the event does not keep the component alive. Every
  // call looks the component up again through it.
  engine::Ref<engine::Component> owner;
  // Picks the event member out of the component. It is null only in a default-made handle, and
  // Event then returns null as it does for a destroyed owner.
  StringEvent* (*get)(engine::Component&) = nullptr;
  // Resolves the handle at the moment of use. The pointer leads into the component itself, so use
  // it at once and do not store it.
  StringEvent* Event() const {
    engine::Component* c = owner.Get();
    return c && get ? get(*c) : nullptr;
  }
};

void AddListener(RichTextEvent& e, Function fn) {
  // The function is moved only when there is an event to take it. Otherwise it is dropped when
  // this call returns.
  if (StringEvent* ev = e.Event()) ev->AddScriptListener(std::move(fn));
}
void RemoveListener(RichTextEvent& e, Function fn) {
  if (StringEvent* ev = e.Event()) ev->RemoveScriptListener(fn);
}
void RemoveAllListeners(RichTextEvent& e) {
  if (StringEvent* ev = e.Event()) ev->RemoveAllListeners();
}
// Lets a script fire the event itself with a value of its own, through the same Invoke on the
// component's event.
void InvokeEvent(RichTextEvent& e, const std::string& value) {
  if (StringEvent* ev = e.Event()) ev->Invoke(value);
}

// The event member is a template argument, so the lambda captures nothing and can become the plain
// function pointer that the handle stores. Each read of an event property makes a new handle, but
// the listeners live in the component, so one added through one handle can be removed through
// another.
template <class T, StringEvent T::*M>
RichTextEvent EventOf(T& t) {
  // The cast back to T holds because the getter is paired here with a reference made from that
  // same T.
  return {engine::Ref<engine::Component>(&t), [](engine::Component& c) { return &(static_cast<T&>(c).*M); }};
}

// A tap at a screen point, seen through the text's canvas camera as the event system would.
engine::PointerEventData TapAt(engine::Graphic& g, float x, float y) {
  engine::PointerEventData d;
  // Press and current position are equal, so the tap reads as one that did not move.
  d.position = d.pressPosition = {x, y};
  // A text without a canvas leaves the camera at the event data's default.
  if (engine::Canvas* c = g.canvas()) d.pressEventCamera = c->eventCamera();
  return d;
}

// A tap at a point, or the event data as the event system handed it to a script (a pointer
// binding's argument, copied: the handlers may change what they are given).
template <class T, void (T::*Handler)(engine::PointerEventData&)>
void TapAtPoint(T& t, float x, float y) {
  auto d = TapAt(t, x, y);
  (t.*Handler)(d);
}
template <class T, void (T::*Handler)(engine::PointerEventData&)>
void TapWithData(T& t, const engine::PointerEventData& data) {
  engine::PointerEventData d = data;
  (t.*Handler)(d);
}

// The link sprite text's shared, read-only loader: a picture of the package's built-in resources.
std::shared_ptr<engine::Sprite> LoadBuiltInSprite(const std::string& name) {
  return engine::Resources::LoadSprite(name);
}

}  // namespace

void RichText(State& s) {
  Class<RichTextEvent>(s, "RichTextEvent")
      .Method<&AddListener>("AddListener")
      .Method<&RemoveListener>("RemoveListener")
      .Method<&RemoveAllListeners>("RemoveAllListeners")
      .Method<&InvokeEvent>("Invoke");

  // The texts are bound on the text class: scripts reach every member of the text they extend.
  Bind<ChatLinkText>(s, "ChatLinkText")
      .Method<&TapAtPoint<ChatLinkText, &ChatLinkText::OnPointerClick>>("OnPointerClick")
      .Method<&TapWithData<ChatLinkText, &ChatLinkText::OnPointerClick>>("OnPointerClick")
      .Property<&EventOf<ChatLinkText, &ChatLinkText::m_OnHrefClick>>("onHrefClick")
      .Property<&EventOf<ChatLinkText, &ChatLinkText::m_OnImageClick>>("onImageClick");
  Bind<ChatHrefClick>(s, "ChatHrefClick");
  Bind<PicMixText>(s, "PicMixText");
  Bind<LinkSpriteText>(s, "LinkSpriteText")
      .Method<&TapAtPoint<LinkSpriteText, &LinkSpriteText::OnPointerClick>>("OnPointerClick")
      .Method<&TapWithData<LinkSpriteText, &LinkSpriteText::OnPointerClick>>("OnPointerClick")
      .Method<&TapAtPoint<LinkSpriteText, &LinkSpriteText::OnPointerDown>>("OnPointerDown")
      .Method<&TapWithData<LinkSpriteText, &LinkSpriteText::OnPointerDown>>("OnPointerDown")
      .Property<&EventOf<LinkSpriteText, &LinkSpriteText::onLinkClick>>("onLinkClick")
      .Property<&EventOf<LinkSpriteText, &LinkSpriteText::onLinkDown>>("onLinkDown")
      .Static<&LoadBuiltInSprite>("FunLoadSprite");
  Bind<HyperlinkText>(s, "HyperlinkText")
      .Property<&EventOf<HyperlinkText, &HyperlinkText::m_OnHrefClick>>("onHrefClick");
  Bind<HyperlinkTextClick>(s, "HyperlinkTextClick");
  Bind<TypewriterEffect>(s, "TypewriterEffect");
  Bind<CreatewriterEffect>(s, "CreatewriterEffect");
}

}  // namespace lua::bind
