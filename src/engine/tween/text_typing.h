#pragma once
// A text typed in over time: at each point the part already typed, and in place of the part
// still to come either nothing (plain typing) or one random digit per character (scrambled).
// With rich text the markup tags are not typed: they are kept whole, on both sides of the
// cursor, so the typed characters carry their colour from the first frame and every tag
// stays closed.
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class TextTyping {
 public:
  TextTyping(std::string_view target, bool richText);

  // Characters that are typed one by one (markup excluded when rich).
  size_t typedLength() const { return visible_; }
  // What the text shows after `fraction` (0..1, clamped) of the typing.
  std::string At(float fraction, bool scramble);
  // The first `typed` characters that are typed, with every tag kept (so a tag appears whole
  // with the character it starts, and is closed).
  std::string First(size_t typed) const;

 private:
  struct Piece {
    std::string bytes;  // one character, or a whole tag
    bool markup = false;
    bool lineFeed = false;
  };
  std::vector<Piece> pieces_;
  size_t visible_ = 0;
  std::minstd_rand rng_;
};

}  // namespace engine
