// The markup rewriting of the LinkSpriteText component over arbitrary text: laid out, tapped and
// taken down again without a crash, a hang or an unbounded allocation.
#include "rich_text_fuzz.h"
#include "richtext/link_sprite_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rich_fuzz::LayOut<richtext::LinkSpriteText>(data, size);
  return 0;
}
