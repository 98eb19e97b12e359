/*
 * Holds pixels bottom row first and converts them at the edges: decoding flips files on the way
 * in, and CopyRowsAsRgba flips rows on the way out, also for EncodeToPNG. Resize, LoadImage and
 * SetPixel call Changing before they touch size or pixels, so the hook still sees the old picture
 * and the revision moves.
 */
#include "engine/content/texture2d.h"

#include <algorithm>
#include <cstring>

#include "engine/io/image.h"

namespace engine {

namespace {
// Clamping keeps the cast within a byte, and adding 0.5 rounds to nearest: 0.5 becomes 127.5, then
// 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
}  // namespace

// The format is set before Resize runs, because Resize takes the bytes per pixel from it: 4 by 4
// needs 64 bytes as RGBA32 and 16 as Alpha8.
Texture2D::Texture2D(int width, int height, std::string name, TextureFormat format)
    : Asset(std::move(name)), format_(format) {
  Resize(width, height);
}

std::shared_ptr<Texture2D> Texture2D::FromImageBytes(std::string_view bytes, std::string name, std::string* error) {
  auto tex = std::make_shared<Texture2D>(0, 0, std::move(name));
  // Files store the top row first; textures keep the bottom row first.
  if (!DecodeImagePixels(bytes, true, tex->pixels_, tex->width_, tex->height_, error)) return nullptr;
  return tex;
}

bool Texture2D::LoadImage(std::string_view bytes, std::string* error) {
  // Decoding into locals leaves the texture and its revision untouched on failure.
  ZeroedBytes pixels;
  int w = 0, h = 0;
  if (!DecodeImagePixels(bytes, true, pixels, w, h, error)) return false;
  Changing();
  width_ = w;
  height_ = h;
  format_ = TextureFormat::RGBA32;
  pixels_ = std::move(pixels);
  return true;
}

void Texture2D::Resize(int width, int height) {
  Changing();
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  pixels_ =
      ZeroedBytes(static_cast<size_t>(width_) * static_cast<size_t>(height_) * static_cast<size_t>(bytesPerPixel()));
}

glm::vec4 Texture2D::GetPixel(int x, int y) const {
  // An empty texture has no edge pixel to clamp to, so it reads as transparent black.
  if (width_ == 0 || height_ == 0) return glm::vec4(0.0f);
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  const uint8_t* p = pixels_.data() + (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) *
                                          static_cast<size_t>(bytesPerPixel());
  if (format_ == TextureFormat::Alpha8) return {1.0f, 1.0f, 1.0f, p[0] / 255.0f};
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture2D::SetPixel(int x, int y, const glm::vec4& c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  Changing();
  uint8_t* p = pixels_.data() + (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) *
                                    static_cast<size_t>(bytesPerPixel());
  if (format_ == TextureFormat::Alpha8) {
    p[0] = ToByte(c.a);
    return;
  }
  p[0] = ToByte(c.r);
  p[1] = ToByte(c.g);
  p[2] = ToByte(c.b);
  p[3] = ToByte(c.a);
}

void Texture2D::CopyRowsAsRgba(uint8_t* out) const {
  const size_t w = static_cast<size_t>(width_), row = w * 4;
  for (int y = 0; y < height_; ++y) {
    // The row order is reversed here: with height 3, output row 0 reads stored row 2. The source
    // stride depends on the format, the output stride is 4 bytes a pixel.
    const uint8_t* src =
        pixels_.data() + static_cast<size_t>(height_ - 1 - y) * w * static_cast<size_t>(bytesPerPixel());
    uint8_t* dst = out + static_cast<size_t>(y) * row;
    if (format_ == TextureFormat::RGBA32) {
      std::memcpy(dst, src, row);
      continue;
    }
    for (size_t x = 0; x < w; ++x) {
      dst[x * 4] = dst[x * 4 + 1] = dst[x * 4 + 2] = 255;
      dst[x * 4 + 3] = src[x];
    }
  }
}

std::string Texture2D::EncodeToPNG() const {
  RgbaImage img;
  img.width = width_;
  img.height = height_;
  img.rgba.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
  CopyRowsAsRgba(img.rgba.data());
  return EncodePng(img);
}

}  // namespace engine
