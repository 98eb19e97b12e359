/*
 * Cuts a text once into pieces, one character or one whole markup tag each, and rebuilds from them
 * what shows at a given point. At turns a fraction into a count of typed characters; plain typing
 * passes that count to First, while scrambling fills the rest with digits.
 */
#include "engine/tween/text_typing.h"

#include <algorithm>
#include <cmath>

#include "engine/core/utf8.h"
#include "engine/ui/text_generator.h"

namespace engine {

// The seed is the byte length plus one, so the same text and calls repeat the same digits.
TextTyping::TextTyping(std::string_view target, bool richText) : rng_(static_cast<uint32_t>(target.size()) + 1u) {
  const std::u32string cps = DecodeUtf8(target);
  for (size_t i = 0; i < cps.size();) {
    Piece p;
    size_t tag = richText ? TextGenerator::MarkupLength(cps, i) : 0;
    if (tag > 0) {
      p.bytes = EncodeUtf8(std::u32string_view(cps).substr(i, tag));
      p.markup = true;
      i += tag;
    } else {
      AppendUtf8(p.bytes, cps[i]);
      p.lineFeed = cps[i] == U'\n';
      ++visible_;
      ++i;
    }
    pieces_.push_back(std::move(p));
  }
}

std::string TextTyping::At(float fraction, bool scramble) {
  const float f = std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 0.0f;
  // Rounds to the nearest character: with 5 visible, a fraction of 0.5 gives 2.5 and so 3 typed.
  const size_t typed = std::min(visible_, static_cast<size_t>(std::lround(f * static_cast<float>(visible_))));
  if (!scramble) return First(typed);
  std::string out;
  size_t seen = 0;
  std::uniform_int_distribution<int> digit(0, 9);
  for (const Piece& p : pieces_) {
    if (p.markup) {
      out += p.bytes;
    } else if (seen++ < typed) {
      out += p.bytes;
    } else {
      // Line feeds stay, so the scrambled text wraps as the final one will.
      if (p.lineFeed)
        out += '\n';
      else
        out += static_cast<char>('0' + digit(rng_));
    }
  }
  return out;
}

std::string TextTyping::First(size_t typed) const {
  std::string out;
  size_t seen = 0;
  for (const Piece& p : pieces_)
    if (p.markup || seen++ < typed) out += p.bytes;
  return out;
}

}  // namespace engine
