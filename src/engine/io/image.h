#pragma once
// Pictures in and out: PNG, JPEG, BMP, TGA... decoded to 8-bit RGBA; PNG encoded.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom
};

// Decodes any format stb_image reads into RGBA. False (and the reason in `error`) when the
// bytes are not a picture; `out` is left untouched then.
bool DecodeImage(std::string_view bytes, Image& out, std::string* error = nullptr);
// Width and height without decoding the pixels.
bool ImageSize(std::string_view bytes, int& width, int& height);
// PNG bytes of an RGBA image; empty when the image is empty or malformed.
std::string EncodePng(const Image& image);

}  // namespace engine
