// Font files of bundles: FreeType opens what it can read (or says why it cannot), and a font
// it opened is measured and drawn at a few sizes and styles, Latin and CJK, without a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/content/font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto bytes = std::make_shared<const std::string>(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto font = engine::Font::FromBytes(bytes, "fuzz", 16, &error);
  if (!font) {
    if (error.empty()) std::abort();
    return 0;
  }
  const std::string text = "Ag\xC3\xA9\xE4\xB8\xAD ";  // A, g, é, 中 and a space
  for (int px : {0, 8, 40}) {
    for (auto style : {engine::FontStyle::Normal, engine::FontStyle::BoldAndItalic}) {
      font->RequestCharactersInTexture(text, px, style);
      for (char32_t ch : engine::Font::DecodeUtf8(text)) {
        engine::CharacterInfo info;
        (void)font->GetCharacterInfo(ch, info, px, style);
        engine::GlyphBitmap glyph;
        if (font->RenderGlyph(ch, px, glyph) &&
            glyph.coverage.size() != static_cast<size_t>(glyph.width) * static_cast<size_t>(glyph.height))
          std::abort();
      }
    }
    (void)font->LineHeight(px);
    (void)font->Ascent(px);
  }
  (void)font->HasCharacter(U'A');
  (void)font->Copy();
  return 0;
}
