/*
 * Opens font data with FreeType and gives metrics, line sizes and 8-bit coverage bitmaps for
 * single characters. The ways of making a font end in FromSource, which makes sure the bytes are
 * contiguous and opens a face over them. Measuring or rendering sets the pixel size, loads the
 * character into the face's single glyph slot and copies the result out before the next load
 * replaces it. Size and slot change even in const methods, so one font must not be used from two
 * threads at once.
 */
#include "engine/content/font.h"
#include "engine/core/utf8.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H

#include <fmt/format.h>

#include "engine/content/freetype_on_demand.h"
#include "engine/core/log.h"
#include "engine/io/byte_source.h"
#include "engine/io/path_text.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace engine {

struct Font::Face {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~Face() {
    // The face goes first: closing the library also destroys its faces, and a later FT_Done_Face
    // would touch freed memory. The null checks let a half-opened Face be destroyed.
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

namespace {

// FreeType's own words for its error codes (its error list, expanded as a switch).
const char* FreeTypeErrorText(FT_Error code) {
#undef FTERRORS_H_
// The FreeType header above has already included the error list, so its guard is undefined to let
// it expand again. These macros turn each entry into a case that returns its text.
#define FT_ERROR_START_LIST switch (code) {
#define FT_ERRORDEF(e, v, s) \
  case v:                    \
    return s;
#define FT_ERROR_END_LIST }
#include FT_ERRORS_H
  return "unknown error";
}

}  // namespace

// Keeps fontSize_ positive, which the methods that fall back on it for a size of 0 or less rely
// on.
Font::Font(std::string name, std::shared_ptr<const ByteSource> bytes, int faceIndex, int fontSize)
    : Asset(std::move(name)),
      bytes_(std::move(bytes)),
      faceIndex_(faceIndex),
      fontSize_(fontSize > 0 ? fontSize : 16) {}

Font::~Font() = default;

// face_ is set only on success; on failure the local Face frees whatever was opened.
bool Font::OpenFace(std::string* error) {
  const std::string_view bytes = bytes_->Contiguous();
  if (bytes.empty()) {
    if (error) *error = "font data is empty";
    return false;
  }
  auto face = std::make_unique<Face>();
  if (FT_Error e = FT_Init_FreeType(&face->library)) {
    if (error)
      *error =
          FreeTypeLoadError().empty() ? fmt::format("FreeType could not start (error {})", e) : FreeTypeLoadError();
    return false;
  }
  // FreeType reads the bytes in place: bytes_ keeps them alive as long as the face.
  if (FT_Error e = FT_New_Memory_Face(face->library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                                      static_cast<FT_Long>(bytes.size()), faceIndex_, &face->face)) {
    if (error) *error = fmt::format("not a font FreeType can read: {} (error {})", FreeTypeErrorText(e), e);
    return false;
  }
  // FreeType leaves the family name null when the font has none, and a std::string cannot be
  // assigned from null.
  family_ = face->face->family_name ? face->face->family_name : "";
  face_ = std::move(face);
  return true;
}

std::shared_ptr<Font> Font::FromSource(std::shared_ptr<const ByteSource> bytes, std::string name, int fontSize,
                                       std::string* error, int faceIndex) {
  if (!bytes || bytes->size() == 0) {
    if (error) *error = "font data is empty";
    return nullptr;
  }
  // A source with bytes but no contiguous view is read whole into memory, as FreeType needs one
  // block. A short read is a failure, or the zeros left in the buffer would pass for font data.
  if (bytes->Contiguous().empty()) {
    std::string whole(static_cast<size_t>(bytes->size()), '\0');
    if (bytes->ReadAt(0, whole.data(), whole.size()) != static_cast<int64_t>(whole.size())) {
      if (error) *error = "cannot read the font from " + bytes->Describe();
      return nullptr;
    }
    bytes = MemoryBytes(std::move(whole));
  }
  std::shared_ptr<Font> font(new Font(std::move(name), std::move(bytes), faceIndex, fontSize));
  return font->OpenFace(error) ? font : nullptr;
}

std::shared_ptr<Font> Font::FromBytes(std::shared_ptr<const std::string> data, std::string name, int fontSize,
                                      std::string* error, int faceIndex) {
  if (!data) return FromSource(nullptr, std::move(name), fontSize, error, faceIndex);
  // The bytes viewed where they are, kept alive by the view.
  const std::string_view view = *data;
  // The view is taken before `data` is moved; moving the shared pointer leaves the string where it
  // is.
  return FromSource(ViewBytes(view, std::move(data)), std::move(name), fontSize, error, faceIndex);
}

std::shared_ptr<Font> Font::FromFile(const std::string& path, std::string name, int fontSize, std::string* error,
                                     int faceIndex) {
  // System calls end a path at its first zero byte, so such a path would open a different file
  // from the one named.
  if (HasZeroByte(path)) {
    if (error) *error = ZeroBytePathMessage("open", path);
    return nullptr;
  }
  std::error_code ec;
  const uint64_t size = std::filesystem::is_regular_file(path, ec) ? std::filesystem::file_size(path, ec) : 0;
  if (ec || size == 0) {
    if (error) *error = "cannot read the file";
    return nullptr;
  }
  auto bytes = MapFileBytes(path, 0, size, error);
  return bytes ? FromSource(std::move(bytes), std::move(name), fontSize, error, faceIndex) : nullptr;
}

// Tries once per run: a failure is remembered too, so a missing font is logged once and later
// calls return null.
std::shared_ptr<Font> Font::Default() {
  static bool tried = false;
  static std::shared_ptr<Font> font;
  if (tried) return font;
  tried = true;
  const char* env = std::getenv("COVE_DEFAULT_FONT");
  const std::string path = env && *env ? env : "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
  std::string error;
  font = FromFile(path, "Default", 16, &error);
  if (!font) Log::Warningf("font: no default font from {}: {}", path, error);
  return font;
}

// The copy shares the bytes but has its own face, so its size changes do not disturb this font.
// Its character cache starts empty.
std::shared_ptr<Font> Font::Copy() const { return FromSource(bytes_, GetName(), fontSize_, nullptr, faceIndex_); }

bool Font::SetSize(int size) const {
  if (!face_) return false;
  if (size <= 0) size = fontSize_;
  if (currentSize_ == size) return true;
  // Width 0 means the same as the height. On failure currentSize_ stays, so the next call does not
  // take this size as set.
  if (FT_Set_Pixel_Sizes(face_->face, 0, static_cast<FT_UInt>(size)) != 0) return false;
  currentSize_ = size;
  return true;
}

bool Font::HasCharacter(char32_t ch) const { return face_ && FT_Get_Char_Index(face_->face, ch) != 0; }

// A character the font lacks still succeeds, with the metrics of the font's missing glyph;
// HasCharacter tells the two apart.
bool Font::Measure(char32_t ch, int size, FontStyle style, CharacterInfo& out) const {
  if (!SetSize(size) || FT_Load_Char(face_->face, ch, FT_LOAD_DEFAULT) != 0) return false;
  TakeInfo(ch, size, style, out);
  return true;
}

void Font::TakeInfo(char32_t ch, int size, FontStyle style, CharacterInfo& out) const {
  FT_GlyphSlot g = face_->face->glyph;
  out.index = ch;
  out.size = size;
  out.style = style;
  // FreeType counts in 64ths of a pixel; adding 32 rounds to the nearest: 680 (10.6 pixels) gives
  // 712 >> 6 = 11.
  out.advance = static_cast<int>((g->advance.x + 32) >> 6);
  // Synthetic bold widens each glyph by about one pixel per 16 of size.
  if (style == FontStyle::Bold || style == FontStyle::BoldAndItalic) out.advance += std::max(1, size / 16);
  out.minX = static_cast<int>(g->metrics.horiBearingX >> 6);
  out.maxX = out.minX + static_cast<int>(g->metrics.width >> 6);
  // Heights are measured up from the baseline: a top of 640 and a height of 768 give maxY 10 and
  // minY -2, two pixels below it.
  out.maxY = static_cast<int>(g->metrics.horiBearingY >> 6);
  out.minY = out.maxY - static_cast<int>(g->metrics.height >> 6);
}

void Font::RequestCharactersInTexture(std::string_view utf8, int size, FontStyle style) {
  if (size <= 0) size = fontSize_;
  for (char32_t ch : DecodeUtf8(utf8)) {
    auto key = std::make_tuple(ch, size, static_cast<int>(style));
    if (cache_.count(key)) continue;
    CharacterInfo info;
    // Characters that cannot be measured are not cached, so each request tries them again.
    if (Measure(ch, size, style, info)) cache_.emplace(key, info);
  }
}

// Only reads the cache: false until RequestCharactersInTexture has measured the character at this
// size and style.
bool Font::GetCharacterInfo(char32_t ch, CharacterInfo& info, int size, FontStyle style) const {
  if (size <= 0) size = fontSize_;
  auto it = cache_.find(std::make_tuple(ch, size, static_cast<int>(style)));
  if (it == cache_.end()) return false;
  info = it->second;
  return true;
}

int Font::LineHeight(int size) const {
  if (!SetSize(size)) return 0;
  return static_cast<int>((face_->face->size->metrics.height + 32) >> 6);
}

int Font::Ascent(int size) const {
  if (!SetSize(size)) return 0;
  return static_cast<int>((face_->face->size->metrics.ascender + 32) >> 6);
}

bool Font::RenderGlyph(char32_t ch, int size, GlyphBitmap& out) const {
  if (!SetSize(size) || FT_Load_Char(face_->face, ch, FT_LOAD_RENDER) != 0) return false;
  return TakeBitmap(out);
}

// One load serves both metrics and pixels. The style affects only `info`; the bitmap is the font's
// own.
bool Font::RenderCharacter(char32_t ch, int size, FontStyle style, CharacterInfo& info, GlyphBitmap& out) const {
  if (size <= 0) size = fontSize_;
  if (!SetSize(size) || FT_Load_Char(face_->face, ch, FT_LOAD_RENDER) != 0) return false;
  TakeInfo(ch, size, style, info);
  return TakeBitmap(out);
}

// `out` is written only after the checks have passed, so false leaves it untouched. An empty
// glyph, such as a space, succeeds with no coverage.
bool Font::TakeBitmap(GlyphBitmap& out) const {
  FT_GlyphSlot g = face_->face->glyph;
  // Outlines render to one byte a pixel; bitmap fonts (BDF, PCF, a TrueType font's embedded
  // strikes) come as one bit a pixel and colour fonts as BGRA: those are made 8-bit first.
  const FT_Bitmap* bm = &g->bitmap;
  // A broken bitmap font can leave a glyph with a size but no rows to read.
  if (bm->width > 0 && bm->rows > 0 && (!bm->buffer || bm->pitch == 0)) return false;
  FT_Bitmap converted;
  FT_Bitmap_Init(&converted);
  // Frees the converted pixels on every return; a bitmap that was only initialised may be released
  // too.
  struct Release {
    FT_Library library;
    FT_Bitmap* bitmap;
    ~Release() { FT_Bitmap_Done(library, bitmap); }
  } release{face_->library, &converted};
  if (bm->pixel_mode != FT_PIXEL_MODE_GRAY) {
    if (FT_Bitmap_Convert(face_->library, bm, &converted, 1) != 0) return false;
    bm = &converted;
  }
  const size_t stride = static_cast<size_t>(bm->pitch < 0 ? -bm->pitch : bm->pitch);
  if (bm->rows > 0 && stride < bm->width) return false;
  // Scales the font's grey levels to 0..255: a one-bit glyph has 2 levels, so 1 becomes 255; with
  // 16 levels, 5 becomes 5 * 255 / 15 = 85. The fallback to 1 avoids dividing by zero.
  const int levels = bm->num_grays > 1 ? bm->num_grays - 1 : 1;
  out.width = static_cast<int>(bm->width);
  out.height = static_cast<int>(bm->rows);
  out.left = g->bitmap_left;
  out.top = g->bitmap_top;
  out.coverage.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
  for (int y = 0; y < out.height; ++y) {
    // A negative pitch stores the rows from the bottom up.
    const unsigned char* row = bm->buffer + stride * static_cast<size_t>(bm->pitch < 0 ? out.height - 1 - y : y);
    uint8_t* dst = out.coverage.data() + static_cast<size_t>(y) * static_cast<size_t>(out.width);
    if (levels == 255) {  // an outline's 256 levels: the bytes as they are
      std::copy_n(row, out.width, dst);
      continue;
    }
    for (int x = 0; x < out.width; ++x) dst[x] = static_cast<uint8_t>(row[x] * 255 / levels);
  }
  return true;
}

// The qualifier matters: without it the method would call itself.
std::u32string Font::DecodeUtf8(std::string_view s) { return engine::DecodeUtf8(s); }

}  // namespace engine
