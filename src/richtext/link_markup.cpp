/*
 * Copies the input to the output link by link in a single pass, counting characters as it appends,
 * so spans are known without rescanning the output.
 */
#include "richtext/link_markup.h"

namespace richtext {

bool RewriteLinks(const Pattern& links, std::string_view input, std::string_view colourTag, std::string& out,
                  const std::function<void(const LinkSpan&)>& each, std::string* error) {
  out.clear();
  size_t copied = 0;
  int32_t chars = 0;  // characters in the output so far
  auto append = [&](std::string_view s) {
    out += s;
    chars += static_cast<int32_t>(CodePointCount(s));
  };
  bool ok = links.ForEach(
      input,
      [&](const Match& m) {
        LinkSpan span;
        span.before = input.substr(copied, m.Start() - copied);
        span.target = m.Group(1);
        span.visible = m.Group(2);
        append(span.before);
        append(colourTag);
        // For "hi " before a link "go" and the tag "<color=blue>", first is 3 + 12 = 15 and last
        // is 16; an empty visible text gives last = first - 1.
        span.first = chars;
        append(span.visible);
        span.last = chars - 1;
        append("</color>");
        copied = m.End();
        each(span);
      },
      error);
  if (ok) out.append(input.substr(copied));
  return ok;
}

}  // namespace richtext
