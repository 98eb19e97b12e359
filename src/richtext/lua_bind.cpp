// Rich text for the scripts: the chat, link sprite and hyperlink texts (their text, links'
// events and taps), the picture-mixed text's rebuild, the two typewriters.
#include <lua.hpp>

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
  engine::Ref<engine::Component> owner;
  StringEvent* (*get)(engine::Component&) = nullptr;
  StringEvent* Event() const {
    engine::Component* c = owner.Get();
    return c && get ? get(*c) : nullptr;
  }
};

void AddListener(RichTextEvent& e, Function fn) {
  if (StringEvent* ev = e.Event()) ev->AddScriptListener(std::move(fn));
}
void RemoveListener(RichTextEvent& e, Function fn) {
  if (StringEvent* ev = e.Event()) ev->RemoveScriptListener(fn);
}
void RemoveAllListeners(RichTextEvent& e) {
  if (StringEvent* ev = e.Event()) ev->RemoveAllListeners();
}
void InvokeEvent(RichTextEvent& e, const std::string& value) {
  if (StringEvent* ev = e.Event()) ev->Invoke(value);
}

template <class T, StringEvent T::*M>
RichTextEvent EventOf(T& t) {
  return {engine::Ref<engine::Component>(&t), [](engine::Component& c) { return &(static_cast<T&>(c).*M); }};
}

// A tap at a screen point, seen through the text's canvas camera as the event system would.
engine::PointerEventData TapAt(engine::Graphic& g, float x, float y) {
  engine::PointerEventData d;
  d.position = d.pressPosition = {x, y};
  if (engine::Canvas* c = g.canvas()) d.pressEventCamera = c->eventCamera();
  return d;
}

std::string ChatText(ChatLinkText& t) { return t.GetText(); }
void SetChatText(ChatLinkText& t, const std::string& s) { t.SetText(s); }
void ChatDirty(ChatLinkText& t) { t.SetVerticesDirty(); }
void ChatClick(ChatLinkText& t, float x, float y) {
  auto d = TapAt(t, x, y);
  t.OnPointerClick(d);
}
// The event data as the event system handed it to a script (a pointer binding's argument).
void ChatClickData(ChatLinkText& t, const engine::PointerEventData& data) {
  engine::PointerEventData d = data;
  t.OnPointerClick(d);
}
Function FunLoadSprite() { return ChatLinkText::funLoadSprite; }
void SetFunLoadSprite(Function f) { ChatLinkText::funLoadSprite = std::move(f); }
// The link sprite text's shared, read-only loader: a picture of the package's built-in resources.
std::shared_ptr<engine::Sprite> LoadBuiltInSprite(const std::string& name) {
  return engine::Resources::LoadSprite(name);
}

std::string PicText(PicMixText& t) { return t.text(); }
void SetPicText(PicMixText& t, const std::string& s) { t.SetText(s); }
void PicDirty(PicMixText& t) { t.SetVerticesDirty(); }

std::string LinkText(LinkSpriteText& t) { return t.GetText(); }
void SetLinkText(LinkSpriteText& t, const std::string& s) { t.SetText(s); }
void SetLinkColor(LinkSpriteText& t, const std::string& c) { t.SetLinkColor(c); }
std::string LinkColor(LinkSpriteText& t) { return t.customLinkColor; }
void SetLinkColorField(LinkSpriteText& t, const std::string& c) { t.customLinkColor = c; }
void LinkDirty(LinkSpriteText& t) { t.SetVerticesDirty(); }
void LinkClick(LinkSpriteText& t, float x, float y) {
  auto d = TapAt(t, x, y);
  t.OnPointerClick(d);
}
void LinkDown(LinkSpriteText& t, float x, float y) {
  auto d = TapAt(t, x, y);
  t.OnPointerDown(d);
}
void LinkClickData(LinkSpriteText& t, const engine::PointerEventData& data) {
  engine::PointerEventData d = data;
  t.OnPointerClick(d);
}
void LinkDownData(LinkSpriteText& t, const engine::PointerEventData& data) {
  engine::PointerEventData d = data;
  t.OnPointerDown(d);
}

std::string HyperText(HyperlinkText& t) { return t.text(); }
void SetHyperText(HyperlinkText& t, const std::string& s) { t.SetText(s); }

template <class T>
float Pace(T& e) {
  return e.charsPerSecond;
}
template <class T>
void SetPace(T& e, float v) {
  e.charsPerSecond = v;
}
template <class T>
bool Active(T& e) {
  return e.isActive;
}
template <class T>
void SetActive(T& e, bool on) {
  e.isActive = on;
}
float Elapsed(CreatewriterEffect& e) { return e.timer; }
void SetElapsed(CreatewriterEffect& e, float v) { e.timer = v; }
int32_t Shown(CreatewriterEffect& e) { return e.currentPos; }
void SetShown(CreatewriterEffect& e, int32_t v) { e.currentPos = v; }

void TypeStart(TypewriterEffect& e) { e.StartEffect(); }
void TypeStop(TypewriterEffect& e) { e.Stop(); }
void CreateStart(CreatewriterEffect& e) { e.StartEffect(); }
void CreateStop(CreatewriterEffect& e) { e.Stop(); }

}  // namespace

void RichText(State& s) {
  Class<RichTextEvent>(s, "RichTextEvent")
      .Method<&AddListener>("AddListener")
      .Method<&RemoveListener>("RemoveListener")
      .Method<&RemoveAllListeners>("RemoveAllListeners")
      .Method<&InvokeEvent>("Invoke");

  Class<ChatLinkText>(s, "ChatLinkText")
      .Base<engine::Component>("Component")
      .Property<&ChatText, &SetChatText>("text")
      .Method<&ChatDirty>("SetVerticesDirty")
      .Method<&ChatClick>("OnPointerClick")
      .Method<&ChatClickData>("OnPointerClick")
      .Property<&EventOf<ChatLinkText, &ChatLinkText::m_OnHrefClick>>("onHrefClick")
      .Property<&EventOf<ChatLinkText, &ChatLinkText::m_OnImageClick>>("onImageClick")
      .StaticProperty<&FunLoadSprite, &SetFunLoadSprite>("funLoadSprite");
  Class<ChatHrefClick>(s, "ChatHrefClick").Base<engine::Component>("Component");

  Class<PicMixText>(s, "PicMixText")
      .Base<engine::Component>("Component")
      .Property<&PicText, &SetPicText>("text")
      .Method<&PicDirty>("SetVerticesDirty");

  Class<LinkSpriteText>(s, "LinkSpriteText")
      .Base<engine::Component>("Component")
      .Property<&LinkText, &SetLinkText>("text")
      .Method<&SetLinkColor>("SetLinkColor")
      .Method<&LinkDirty>("SetVerticesDirty")
      .Method<&LinkClick>("OnPointerClick")
      .Method<&LinkClickData>("OnPointerClick")
      .Method<&LinkDown>("OnPointerDown")
      .Method<&LinkDownData>("OnPointerDown")
      .Property<&LinkColor, &SetLinkColorField>("customLinkColor")
      .Property<&EventOf<LinkSpriteText, &LinkSpriteText::onLinkClick>>("onLinkClick")
      .Property<&EventOf<LinkSpriteText, &LinkSpriteText::onLinkDown>>("onLinkDown")
      .Static<&LoadBuiltInSprite>("FunLoadSprite");

  Class<HyperlinkText>(s, "HyperlinkText")
      .Base<engine::Component>("Component")
      .Property<&HyperText, &SetHyperText>("text")
      .Property<&EventOf<HyperlinkText, &HyperlinkText::m_OnHrefClick>>("onHrefClick");
  Class<HyperlinkTextClick>(s, "HyperlinkTextClick").Base<engine::Component>("Component");

  Class<TypewriterEffect>(s, "TypewriterEffect")
      .Base<engine::Component>("Component")
      .Method<&TypeStart>("StartEffect")
      .Method<&TypeStop>("Stop")
      .Property<&Pace<TypewriterEffect>, &SetPace<TypewriterEffect>>("charsPerSecond")
      .Property<&Active<TypewriterEffect>, &SetActive<TypewriterEffect>>("isActive");
  Class<CreatewriterEffect>(s, "CreatewriterEffect")
      .Base<engine::Component>("Component")
      .Method<&CreateStart>("StartEffect")
      .Method<&CreateStop>("Stop")
      .Property<&Pace<CreatewriterEffect>, &SetPace<CreatewriterEffect>>("charsPerSecond")
      .Property<&Active<CreatewriterEffect>, &SetActive<CreatewriterEffect>>("isActive")
      .Property<&Elapsed, &SetElapsed>("timer")
      .Property<&Shown, &SetShown>("currentPos")
      .Field<&CreatewriterEffect::allTime>("allTime");
}

}  // namespace lua::bind
