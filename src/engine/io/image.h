#pragma once
// Pictures in and out: PNG, JPEG, BMP, TGA... decoded to 8-bit RGBA; PNG encoded.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Not `Image`: engine::Image is the UI component (engine/ui/image.h). Two classes of one name
// in one namespace break the one-definition rule without a diagnostic: their implicit
// destructors share a mangled name, and an unoptimised build kept this struct's for both, so
// deleting a UI image through engine::Object jumped to a deleting destructor the linker had
// dropped. scripts/check_class_names.py (test label "arch") keeps it from coming back.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom
};

// Decodes any format stb_image reads into RGBA. False (and the reason in `error`) when the
// bytes are not a picture; `out` is left untouched then.
bool DecodeImage(std::string_view bytes, RgbaImage& out, std::string* error = nullptr);
// Width and height without decoding the pixels.
bool ImageSize(std::string_view bytes, int& width, int& height);
// PNG bytes of an RGBA image; empty when the image is empty or malformed.
std::string EncodePng(const RgbaImage& image);

}  // namespace engine
