/*
 * Binds the rich-text component types to the string names the registry knows them by, with text
 * components going through engine::RegisterText and the other components through Register. Names
 * and field names are literals apart from the C++ identifiers, so renaming a class leaves its
 * registered name as it was.
 */
#include "richtext/richtext_components.h"

#include "engine/core/component_registry.h"
#include "engine/ui/ui_components.h"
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
  engine::RegisterText<ChatLinkText>(r, "ChatLinkText");
  engine::RegisterText<PicMixText>(r, "PicMixText");
  engine::RegisterText<LinkSpriteText>(r, "LinkSpriteText").Field<&LinkSpriteText::customLinkColor>("customLinkColor");
  engine::RegisterText<HyperlinkText>(r, "HyperlinkText");
  r.Register<ChatHrefClick>("ChatHrefClick");
  r.Register<HyperlinkTextClick>("HyperlinkTextClick");
  r.Register<TextSpacing>("TextSpacing").Field<&TextSpacing::spacing_x>("spacing_x");
  // The field is inherited from TextReveal and holds seconds per character, so a larger value
  // reveals more slowly.
  r.Register<TypewriterEffect>("TypewriterEffect").Field<&TypewriterEffect::charsPerSecond>("charsPerSecond");
  r.Register<CreatewriterEffect>("CreatewriterEffect").Field<&CreatewriterEffect::allTime>("allTime");
  r.Register<OutlineEx>("OutlineEx")
      .Field<&OutlineEx::OutlineColor>("OutlineColor")
      .Field<&OutlineEx::OutlineWidth>("OutlineWidth");
}

}  // namespace richtext
