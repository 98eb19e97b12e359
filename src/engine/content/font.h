#pragma once
// A font: the font file's bytes, measured and drawn through FreeType. Glyph metrics are
// cached per character, pixel size and style once requested.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/core/asset.h"

namespace engine {

class ByteSource;

enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

struct CharacterInfo {
  char32_t index = 0;
  int size = 0;
  FontStyle style = FontStyle::Normal;
  int advance = 0;  // pixels to the next character's origin
  int minX = 0, maxX = 0, minY = 0, maxY = 0;
};

struct GlyphBitmap {
  int width = 0;
  int height = 0;
  int left = 0;                   // from the origin to the bitmap's left edge
  int top = 0;                    // from the baseline up to the bitmap's top row
  std::vector<uint8_t> coverage;  // width * height, rows top to bottom
};

class Font : public Asset {
 public:
  COVE_TYPE_NAME(Font)
  static constexpr std::string_view kAssetType = "font";  // its type in a bundle index

  // Opens the font file's bytes (face `faceIndex` of a collection). Null, with the reason,
  // when FreeType cannot read them.
  static std::shared_ptr<Font> FromBytes(std::shared_ptr<const std::string> data, std::string name, int fontSize,
                                         std::string* error, int faceIndex = 0);
  // The same over bytes that lie in memory, mapped from a file or a bundle entry stored as it
  // is: FreeType reads them in place, so only the parts a text uses (its tables, the outlines
  // of its glyphs) ever come from the disk. Bytes that can only be read piece by piece are
  // read whole first.
  static std::shared_ptr<Font> FromSource(std::shared_ptr<const ByteSource> bytes, std::string name, int fontSize,
                                          std::string* error, int faceIndex = 0);
  // A font file where it lies, mapped.
  static std::shared_ptr<Font> FromFile(const std::string& path, std::string name, int fontSize, std::string* error,
                                        int faceIndex = 0);
  ~Font() override;

  // The font texts without one of their own are drawn in: the file named by the
  // environment's COVE_DEFAULT_FONT, else the system's CJK font. Read once; null (said once
  // in the log) when it cannot be read.
  static std::shared_ptr<Font> Default();

  // A distinct font object over the same file bytes, with a cache of its own.
  std::shared_ptr<Font> Copy() const;

  int fontSize() const { return fontSize_; }  // the size the font was imported at
  const std::string& familyName() const { return family_; }
  bool HasCharacter(char32_t ch) const;

  // Prepares the characters of a UTF-8 text at a pixel size and style (0: the font's size).
  void RequestCharactersInTexture(std::string_view utf8, int size = 0, FontStyle style = FontStyle::Normal);
  // The metrics of a character requested before; false when it was not requested.
  bool GetCharacterInfo(char32_t ch, CharacterInfo& info, int size = 0, FontStyle style = FontStyle::Normal) const;
  // Line height and ascent in pixels at a size.
  int LineHeight(int size = 0) const;
  int Ascent(int size = 0) const;
  bool RenderGlyph(char32_t ch, int size, GlyphBitmap& out) const;
  // Both at once, from one load of the glyph (0: the font's size): what a glyph drawn as
  // soon as it is measured needs. `out` keeps its buffer from call to call.
  bool RenderCharacter(char32_t ch, int size, FontStyle style, CharacterInfo& info, GlyphBitmap& out) const;
  // The metrics of a character now, without keeping them (callers with a cache of their own).
  bool MeasureCharacter(char32_t ch, int size, FontStyle style, CharacterInfo& out) const {
    return Measure(ch, size > 0 ? size : fontSize_, style, out);
  }

  // The font file's bytes.
  const std::shared_ptr<const ByteSource>& bytes() const { return bytes_; }

  // UTF-8 to code points; malformed bytes become U+FFFD.
  static std::u32string DecodeUtf8(std::string_view utf8);

 private:
  struct Face;
  Font(std::string name, std::shared_ptr<const ByteSource> bytes, int faceIndex, int fontSize);
  // Opens the face over bytes_; false with the reason.
  bool OpenFace(std::string* error);
  bool SetSize(int size) const;
  bool Measure(char32_t ch, int size, FontStyle style, CharacterInfo& out) const;
  // From the glyph just loaded.
  void TakeInfo(char32_t ch, int size, FontStyle style, CharacterInfo& out) const;
  bool TakeBitmap(GlyphBitmap& out) const;

  std::shared_ptr<const ByteSource> bytes_;  // in memory (Contiguous) as long as the face
  int faceIndex_ = 0;
  int fontSize_ = 16;
  std::string family_;
  std::unique_ptr<Face> face_;
  mutable int currentSize_ = 0;
  mutable std::map<std::tuple<char32_t, int, int>, CharacterInfo> cache_;
};

}  // namespace engine
