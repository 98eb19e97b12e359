/*
 * Hands the rich-text component types to the engine's shared registry in one call; nothing here
 * guards against a second call, so repeating it relies on the registry accepting a type it already
 * holds.
 */
#include "richtext/richtext_components.h"

#include "engine/core/component_registry.h"
#include "engine/content/font.h"
#include "richtext/chat_href_click.h"
#include "richtext/chat_link_text.h"
#include "richtext/createwriter_effect.h"
#include "richtext/hyperlink_text.h"
#include "richtext/hyperlink_text_click.h"
#include "richtext/link_sprite_text.h"
#include "richtext/outline_ex.h"
#include "richtext/pic_mix_text.h"
#include "richtext/text_spacing.h"
#include "richtext/typewriter_effect.h"

namespace richtext {

void RegisterRichTextComponents() {
  auto& r = engine::ComponentRegistry::Get();
  // A new component needs a line here and its header above.
  r.Register<ChatLinkText>();
  r.Register<PicMixText>();
  r.Register<LinkSpriteText>();
  r.Register<HyperlinkText>();
  r.Register<ChatHrefClick>();
  r.Register<HyperlinkTextClick>();
  r.Register<TextSpacing>();
  r.Register<TypewriterEffect>();
  r.Register<CreatewriterEffect>();
  r.Register<OutlineEx>();
}

}  // namespace richtext
