#pragma once
// Pictures in and out: PNG, JPEG, BMP, TGA... decoded to 8-bit RGBA; PNG encoded.
//
// A picture file is outside input: a few hundred bytes of PNG or JPEG header can claim
// 23000 x 23000 pixels (2 GB decoded). Every decode reads the header first and refuses a
// picture larger than the shell takes before a pixel is decoded.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/zeroed_bytes.h"

namespace engine {

// The renderer's largest texture side (a window's renderer may allow less, never more).
inline constexpr int kMaxImageSide = 8192;
// The most decoded bytes one picture may take (8192 x 4096 RGBA); a full 8192 x 8192 picture
// would be 256 MB, beyond what a phone game's largest atlas ever needs.
inline constexpr uint64_t kMaxImageBytes = uint64_t{128} << 20;

// Not `Image`: engine::Image is the UI component (engine/ui/image.h). Two classes of one name
// in one namespace break the one-definition rule without a diagnostic: their implicit
// destructors share a mangled name, and an unoptimised build kept this struct's for both, so
// deleting a UI image through engine::Object jumped to a deleting destructor the linker had
// dropped. scripts/check_class_names.py (test label "arch") keeps it from coming back.
struct RgbaImage {
  int width = 0;
  int height = 0;
  ZeroedBytes rgba;  // width * height * 4 bytes, rows top to bottom
};

// Reads the header only: the picture's size, and whether the shell takes it. Empty when it
// does; else why not (the decoder's reason for bytes that are no picture, or the size over
// the limits).
std::string CheckImageHeader(std::string_view bytes, int& width, int& height);

// Decodes any format stb_image reads into RGBA, after the header check, straight into
// `pixels` (width * height * 4 bytes; rows from the top, or from the bottom with `bottomUp`).
// False (and the reason in `error`) when the bytes are no picture or too large; `pixels`,
// `width` and `height` are left untouched then.
bool DecodeImagePixels(std::string_view bytes, bool bottomUp, ZeroedBytes& pixels, int& width, int& height,
                       std::string* error = nullptr);
// The same into an image, rows from the top; `out` is left untouched on failure.
bool DecodeImage(std::string_view bytes, RgbaImage& out, std::string* error = nullptr);
// PNG bytes of an RGBA image; empty when the image is empty or malformed.
std::string EncodePng(const RgbaImage& image);

}  // namespace engine
