#pragma once
// The glyphs of a font, drawn once into one alpha-only atlas texture (their coverage) and
// kept per character, pixel size and style. Layout asks for metrics only; the bitmaps are
// drawn when a text's quads are made. The atlas starts small and doubles up to a limit;
// each growth, and the clearing of a full atlas, moves its generation, which tells the
// texts built against the old one to rebuild. Main thread only.
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/content/font.h"

namespace engine {

class Texture2D;

struct Glyph {
  int advance = 0;
  // The bitmap's box: from the pen to its left edge, from the baseline up to its top row.
  int left = 0, top = 0, width = 0, height = 0;
  bool missing = false;        // the font lacks the character: drawn as a missing-glyph box
  bool placed = false;         // the bitmap has its place in the atlas (of the current generation)
  int atlasX = 0, atlasY = 0;  // top-left corner in the atlas, rows counted from the top
};

class GlyphAtlas {
 public:
  static constexpr int kMaxSize = 2048;
  static constexpr int kMinPixelSize = 1;
  static constexpr int kMaxPixelSize = 512;

  // The atlas of a font, made on first use and dropped once the font is gone.
  static GlyphAtlas& For(const std::shared_ptr<Font>& font);
  static int ClampSize(int size);

  explicit GlyphAtlas(std::shared_ptr<Font> font);
  ~GlyphAtlas();

  // Metrics of a character at a size and style (cached).
  Glyph& Metrics(char32_t ch, int size, FontStyle style);
  // The metrics with the glyph drawn into the atlas as well: for a text about to be drawn at
  // this size, one load of the glyph gives both (Metrics then Place loads it twice). It may
  // not be placed after all (the atlas was full and cleared): Place it then.
  Glyph& Prepared(char32_t ch, int size, FontStyle style);
  // Draws the glyph into the atlas unless it is there. False when the atlas was full and
  // has been cleared: every glyph placed before must be placed again.
  bool Place(Glyph& g, char32_t ch, int size, FontStyle style);
  // Whether the glyph is in the atlas already (without making it).
  bool IsPlaced(char32_t ch, int size, FontStyle style) const;
  // Grows the atlas at once to take about `pixels` more glyph pixels (within its limit), so a
  // text with many new glyphs does not grow it step by step, copying it each time.
  void ReserveFor(int64_t pixels);
  int LineHeight(int size);
  int Ascent(int size);

  const std::shared_ptr<Texture2D>& texture() const { return texture_; }
  int width() const { return width_; }
  int height() const { return height_; }
  uint32_t generation() const { return generation_; }
  size_t glyphCount() const { return glyphs_.size(); }

 private:
  bool Reserve(int w, int h, int& x, int& y);
  // To `side` pixels a side, the glyphs placed so far staying where they are.
  void Grow(int side);
  void Clear();
  void TakeMetrics(Glyph& g, const CharacterInfo& info, char32_t ch, int size);
  // Puts bitmap_ (the glyph's, as rendered) into the atlas; false as Place.
  bool PlaceBitmap(Glyph& g, char32_t ch, int size, FontStyle style);

  std::shared_ptr<Font> font_;
  std::unordered_map<uint64_t, Glyph> glyphs_;
  std::unordered_map<int, std::pair<int, int>> lineMetrics_;  // size -> line height, ascent
  std::shared_ptr<Texture2D> texture_;
  int width_ = 0, height_ = 0;
  int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
  uint32_t generation_ = 1;
  GlyphBitmap bitmap_;  // the glyph being placed; its buffer kept from glyph to glyph
};

}  // namespace engine
