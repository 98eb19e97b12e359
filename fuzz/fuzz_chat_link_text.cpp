// The markup rewriting of the ChatLinkText component over arbitrary text: laid out, tapped and
// taken down again without a crash, a hang or an unbounded allocation.
#include "rich_text_fuzz.h"
#include "richtext/chat_link_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rich_fuzz::LayOut<richtext::ChatLinkText>(data, size);
  return 0;
}
