/*
 * Turns font characters into cached glyph records and packs their coverage bitmaps into a texture,
 * in rows called shelves that fill left to right and stack downwards. Measuring touches only the
 * record; drawing renders into the shared bitmap_, reserves a spot on a shelf, copies the pixels
 * and marks the record placed. When a shelf has no room the atlas doubles, and at its largest size
 * it is emptied and filling starts again. Both paths raise generation_, so a caller holding atlas
 * positions has to compare it before reusing them.
 */
#include "engine/ui/glyph_atlas.h"

#include <algorithm>
#include <cstring>

#include "engine/content/texture2d.h"

namespace engine {

namespace {

constexpr int kPadding = 1;  // transparent pixels between glyphs, so neighbours never bleed

// Packs the three values into separate bit ranges: 21 bits hold any Unicode code point, the size
// has the next 19, and the style starts at bit 40. 'A' (65) at size 16 with style value 0 gives 65
// + 16 * 2097152 = 33554497. A negative size would spill into the style bits, so sizes have to be
// within the range of ClampSize.
uint64_t Key(char32_t ch, int size, FontStyle style) {
  return static_cast<uint64_t>(ch) | (static_cast<uint64_t>(size) << 21) | (static_cast<uint64_t>(style) << 40);
}

bool IsBold(FontStyle s) { return s == FontStyle::Bold || s == FontStyle::BoldAndItalic; }

struct Slot {
  std::weak_ptr<Font> font;
  std::unique_ptr<GlyphAtlas> atlas;
};

std::unordered_map<const Font*, Slot>& Atlases() {
  static std::unordered_map<const Font*, Slot> atlases;
  return atlases;
}

// The font's own missing-glyph bitmap, or an outlined box when the font's is blank.
void MissingBox(int size, GlyphBitmap& bm) {
  // Size 16 gives a box 8 wide and 11 high. The minimum of 3 each way leaves at least one blank
  // pixel inside the outline at tiny sizes.
  bm.width = std::max(3, size / 2);
  bm.height = std::max(3, size * 7 / 10);
  bm.left = std::max(1, size / 16);
  bm.top = bm.height;
  bm.coverage.assign(static_cast<size_t>(bm.width) * static_cast<size_t>(bm.height), 0);
  for (int y = 0; y < bm.height; ++y)
    for (int x = 0; x < bm.width; ++x)
      if (x == 0 || y == 0 || x == bm.width - 1 || y == bm.height - 1)
        bm.coverage[static_cast<size_t>(y) * static_cast<size_t>(bm.width) + static_cast<size_t>(x)] = 255;
}

// Synthetic bold: every row smeared to the right by `k` pixels.
void Embolden(GlyphBitmap& bm, int k) {
  if (bm.width == 0 || bm.height == 0) return;
  int w = bm.width + k;
  std::vector<uint8_t> out(static_cast<size_t>(w) * static_cast<size_t>(bm.height), 0);
  for (int y = 0; y < bm.height; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t v = 0;
      // Takes the strongest of the k + 1 source pixels ending at x, so coverage cannot pass 255 as
      // a sum could. With k = 1 the row 0, 255, 0 becomes 0, 255, 255, 0.
      for (int j = 0; j <= k; ++j) {
        int sx = x - j;
        if (sx >= 0 && sx < bm.width)
          v = std::max(v,
                       bm.coverage[static_cast<size_t>(y) * static_cast<size_t>(bm.width) + static_cast<size_t>(sx)]);
      }
      out[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = v;
    }
  bm.width = w;
  bm.coverage = std::move(out);
}

}  // namespace

GlyphAtlas& GlyphAtlas::For(const std::shared_ptr<Font>& font) {
  auto& atlases = Atlases();
  auto it = atlases.find(font.get());
  if (it != atlases.end() && it->second.font.lock() == font) return *it->second.atlas;
  std::erase_if(atlases, [](const auto& kv) { return kv.second.font.expired(); });
  Slot& slot = atlases[font.get()];
  slot.font = font;
  slot.atlas = std::make_unique<GlyphAtlas>(font);
  return *slot.atlas;
}

int GlyphAtlas::ClampSize(int size) { return std::clamp(size, kMinPixelSize, kMaxPixelSize); }

// The texture starts at 0 by 0; width_ == 0 marks it as not yet allocated, and the first
// reservation gives it 256 pixels a side.
GlyphAtlas::GlyphAtlas(std::shared_ptr<Font> font) : font_(std::move(font)) {
  texture_ =
      std::make_shared<Texture2D>(0, 0, (font_ ? font_->GetName() : std::string()) + " atlas", TextureFormat::Alpha8);
}

GlyphAtlas::~GlyphAtlas() = default;

void GlyphAtlas::TakeMetrics(Glyph& g, const CharacterInfo& info, char32_t ch, int size) {
  g.advance = info.advance;
  g.left = info.minX;
  g.top = info.maxY;
  g.width = info.maxX - info.minX;
  g.height = info.maxY - info.minY;
  g.missing = !font_ || !font_->HasCharacter(ch);
  // A missing character without an advance of its own would let the next glyph overlap its box;
  // size 16 gives 10 here.
  if (g.missing && g.advance <= 0) g.advance = std::max(4, size / 2 + 2);
}

Glyph& GlyphAtlas::Metrics(char32_t ch, int size, FontStyle style) {
  auto [it, fresh] = glyphs_.try_emplace(Key(ch, size, style));
  Glyph& g = it->second;
  // A failed measurement is cached too, as zero metrics, so the font is asked once per key.
  // Records are never erased, and the map keeps references to them valid as it grows.
  if (!fresh) return g;
  CharacterInfo info;
  if (!font_ || !font_->MeasureCharacter(ch, size, style, info)) info = {};
  TakeMetrics(g, info, ch, size);
  return g;
}

Glyph& GlyphAtlas::Prepared(char32_t ch, int size, FontStyle style) {
  auto [it, fresh] = glyphs_.try_emplace(Key(ch, size, style));
  Glyph& g = it->second;
  if (!fresh) {
    Place(g, ch, size, style);
    return g;
  }
  CharacterInfo info;
  if (!font_ || !font_->RenderCharacter(ch, size, style, info, bitmap_)) {
    info = {};
    bitmap_.width = bitmap_.height = bitmap_.left = bitmap_.top = 0;
  }
  TakeMetrics(g, info, ch, size);
  PlaceBitmap(g, ch, size, style);
  return g;
}

bool GlyphAtlas::IsPlaced(char32_t ch, int size, FontStyle style) const {
  auto it = glyphs_.find(Key(ch, size, style));
  return it != glyphs_.end() && it->second.placed;
}

void GlyphAtlas::ReserveFor(int64_t pixels) {
  if (pixels <= 0) return;
  if (width_ == 0) {
    width_ = height_ = 256;
    texture_->Resize(width_, height_);
  }
  // What the shelves hold so far, and the rest to come with a quarter for their gaps: one
  // growth to the side that takes it all.
  const int64_t used = static_cast<int64_t>(shelfY_ + shelfHeight_) * width_;
  // With an empty 256 atlas and 60000 pixels to come, 75000 exceeds 65536, so the side becomes
  // 512.
  int side = width_;
  while (side < kMaxSize && used + pixels + pixels / 4 > static_cast<int64_t>(side) * side) side *= 2;
  if (side > width_) Grow(side);
}

int GlyphAtlas::LineHeight(int size) {
  auto it = lineMetrics_.find(size);
  if (it == lineMetrics_.end())
    it = lineMetrics_
             .emplace(size, std::make_pair(font_ ? font_->LineHeight(size) : size, font_ ? font_->Ascent(size) : size))
             .first;
  return it->second.first;
}

int GlyphAtlas::Ascent(int size) {
  // Fills the cache entry first; without it, operator[] would insert a pair of zeros that
  // LineHeight would then return as well.
  LineHeight(size);
  return lineMetrics_[size].second;
}

bool GlyphAtlas::Place(Glyph& g, char32_t ch, int size, FontStyle style) {
  if (g.placed) return true;
  if (!font_ || !font_->RenderGlyph(ch, size, bitmap_)) bitmap_.width = bitmap_.height = bitmap_.left = bitmap_.top = 0;
  return PlaceBitmap(g, ch, size, style);
}

bool GlyphAtlas::PlaceBitmap(Glyph& g, char32_t ch, int size, FontStyle style) {
  GlyphBitmap& bm = bitmap_;
  if (g.missing && (bm.width == 0 || bm.height == 0)) MissingBox(size, bm);
  if (IsBold(style)) Embolden(bm, std::max(1, size / 16));
  int x = 0, y = 0;
  if (!Reserve(bm.width, bm.height, x, y)) {
    Clear();
    if (bm.width + kPadding > kMaxSize || bm.height + kPadding > kMaxSize) return false;  // never fits
    // Renders again rather than reusing bitmap_, which may already be emboldened and would be
    // smeared twice. The emptied atlas has room, so this recurses once; the result is still false
    // because the other glyphs lost their places.
    Place(g, ch, size, style);
    return false;
  }
  // Fetched only after Reserve, since growing replaces the pixel buffer.
  ZeroedBytes& px = texture_->mutablePixels();
  for (int row = 0; row < bm.height; ++row)
    // Atlas rows count from the top; the texture keeps its bottom row first.
    std::memcpy(
        px.data() + static_cast<size_t>(height_ - 1 - (y + row)) * static_cast<size_t>(width_) + static_cast<size_t>(x),
        bm.coverage.data() + static_cast<size_t>(row) * static_cast<size_t>(bm.width), static_cast<size_t>(bm.width));
  // The drawn box replaces the measured one, as bold widening or the missing-glyph box can change
  // it; the advance stays. A blank glyph is marked placed as well, so it is not rendered again.
  g.left = bm.left;
  g.top = bm.top;
  g.width = bm.width;
  g.height = bm.height;
  g.atlasX = x;
  g.atlasY = y;
  g.placed = true;
  return true;
}

bool GlyphAtlas::Reserve(int w, int h, int& x, int& y) {
  if (w > kMaxSize - kPadding || h > kMaxSize - kPadding) return false;
  if (width_ == 0) {
    width_ = height_ = 256;
    texture_->Resize(width_, height_);
  }
  // Each pass either finds room, gives up at kMaxSize or doubles the side, so it ends after a few
  // rounds.
  for (;;) {
    if (shelfX_ + w + kPadding > width_) {  // next shelf
      shelfY_ += shelfHeight_;
      shelfX_ = 0;
      shelfHeight_ = 0;
    }
    if (shelfY_ + h + kPadding <= height_ && shelfX_ + w + kPadding <= width_) break;
    if (width_ >= kMaxSize) return false;
    Grow(width_ * 2);
  }
  // The padding goes to the left and above. A first glyph of 10 by 12 lands at (1, 1) and leaves
  // shelfX_ at 11 and shelfHeight_ at 13, so its neighbour starts at x = 12 with column 11 blank.
  x = shelfX_ + kPadding;
  y = shelfY_ + kPadding;
  shelfX_ += w + kPadding;
  shelfHeight_ = std::max(shelfHeight_, h + kPadding);
  return true;
}

void GlyphAtlas::Grow(int side) {
  const int oldW = width_, oldH = height_;
  ZeroedBytes old = std::move(texture_->mutablePixels());  // Resize below makes new pixels
  width_ = height_ = side;
  texture_->Resize(width_, height_);
  ZeroedBytes& px = texture_->mutablePixels();
  // Same place from the top-left: the old rows go to the top of the taller texture. Only the
  // shelves' rows: below them the old and the new pixels are zero alike.
  const int rows = std::min(oldH, shelfY_ + shelfHeight_);
  // From 256 to 512, atlas row 0 moves from texture row 255 to row 511. Pixel positions hold, but
  // coordinates divided by the atlas size do not, hence the new generation.
  for (int row = 0; row < rows; ++row)
    std::memcpy(px.data() + static_cast<size_t>(height_ - 1 - row) * static_cast<size_t>(width_),
                old.data() + static_cast<size_t>(oldH - 1 - row) * static_cast<size_t>(oldW),
                static_cast<size_t>(oldW));
  // Shelves keep their rows; a shelf now has room to the right as well.
  ++generation_;
}

void GlyphAtlas::Clear() {
  // Only the placement is dropped: metrics and references to the records stay good, and each glyph
  // is drawn again on its next Place.
  for (auto& kv : glyphs_) kv.second.placed = false;
  texture_->Resize(width_, height_);  // zero pages afresh, not a write over the old ones
  shelfX_ = shelfY_ = shelfHeight_ = 0;
  ++generation_;
}

}  // namespace engine
