/*
 * Defines the FreeType functions the program calls, each forwarding to the function of the same
 * name in the library opened at run time. The wrappers share one library object, look their target
 * up through it on their first call and keep the pointer for later ones. When there is no target
 * they answer with a plain failure value, so callers need no separate path for a missing library.
 */
#include "engine/content/freetype_on_demand.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H

#include "engine/core/library_on_demand.h"

namespace {

// Built on the first call, so a wrapper may run at any point of start-up without depending on the
// order in which static objects are initialised.
engine::LibraryOnDemand& FreeType() {
  static engine::LibraryOnDemand lib("libfreetype.so.6", "FreeType");
  return lib;
}

// Without the library no FreeType object is ever made, so only the first calls can be reached.
constexpr FT_Error kNoLibrary = FT_Err_Cannot_Open_Resource;

}  // namespace

namespace engine {

const std::string& FreeTypeLoadError() { return FreeType().error(); }

}  // namespace engine

extern "C" {

FT_Error FT_Init_FreeType(FT_Library* library) {
  // The static keeps the first lookup's result, null included, so a failed lookup is not repeated.
  // The pointer's type comes from FreeType's own declaration, which keeps both signatures in step.
  static const auto real = FreeType().Find<decltype(&FT_Init_FreeType)>("FT_Init_FreeType");
  return real ? real(library) : kNoLibrary;
}

FT_Error FT_Done_FreeType(FT_Library library) {
  static const auto real = FreeType().Find<decltype(&FT_Done_FreeType)>("FT_Done_FreeType");
  return real ? real(library) : kNoLibrary;
}

FT_Error FT_New_Memory_Face(FT_Library library, const FT_Byte* bytes, FT_Long size, FT_Long index, FT_Face* face) {
  static const auto real = FreeType().Find<decltype(&FT_New_Memory_Face)>("FT_New_Memory_Face");
  return real ? real(library, bytes, size, index, face) : kNoLibrary;
}

FT_Error FT_Done_Face(FT_Face face) {
  static const auto real = FreeType().Find<decltype(&FT_Done_Face)>("FT_Done_Face");
  return real ? real(face) : kNoLibrary;
}

FT_Error FT_Set_Pixel_Sizes(FT_Face face, FT_UInt width, FT_UInt height) {
  static const auto real = FreeType().Find<decltype(&FT_Set_Pixel_Sizes)>("FT_Set_Pixel_Sizes");
  return real ? real(face, width, height) : kNoLibrary;
}

FT_UInt FT_Get_Char_Index(FT_Face face, FT_ULong code) {
  static const auto real = FreeType().Find<decltype(&FT_Get_Char_Index)>("FT_Get_Char_Index");
  // Index 0 is FreeType's missing glyph, so the fallback reads as a character the font does not
  // have.
  return real ? real(face, code) : 0;
}

FT_Error FT_Load_Char(FT_Face face, FT_ULong code, FT_Int32 flags) {
  static const auto real = FreeType().Find<decltype(&FT_Load_Char)>("FT_Load_Char");
  return real ? real(face, code, flags) : kNoLibrary;
}

void FT_Bitmap_Init(FT_Bitmap* bitmap) {
  static const auto real = FreeType().Find<decltype(&FT_Bitmap_Init)>("FT_Bitmap_Init");
  // There is no return value to carry an error, so the fallback leaves an empty bitmap with a null
  // buffer.
  if (real)
    real(bitmap);
  else
    *bitmap = FT_Bitmap{};
}

FT_Error FT_Bitmap_Convert(FT_Library library, const FT_Bitmap* from, FT_Bitmap* to, FT_Int alignment) {
  static const auto real = FreeType().Find<decltype(&FT_Bitmap_Convert)>("FT_Bitmap_Convert");
  return real ? real(library, from, to, alignment) : kNoLibrary;
}

FT_Error FT_Bitmap_Done(FT_Library library, FT_Bitmap* bitmap) {
  static const auto real = FreeType().Find<decltype(&FT_Bitmap_Done)>("FT_Bitmap_Done");
  return real ? real(library, bitmap) : kNoLibrary;
}

}  // extern "C"
