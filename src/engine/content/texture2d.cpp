#include "engine/content/texture2d.h"

#include <algorithm>
#include <cstring>

#include "engine/io/image.h"

namespace engine {

namespace {
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
}  // namespace

Texture2D::Texture2D(int width, int height, std::string name) : Asset(std::move(name)) { Resize(width, height); }

std::shared_ptr<Texture2D> Texture2D::FromImageBytes(std::string_view bytes, std::string name, std::string* error) {
  auto tex = std::make_shared<Texture2D>(0, 0, std::move(name));
  // Files store the top row first; textures keep the bottom row first.
  if (!DecodeImagePixels(bytes, true, tex->pixels_, tex->width_, tex->height_, error)) return nullptr;
  return tex;
}

bool Texture2D::LoadImage(std::string_view bytes, std::string* error) {
  ZeroedBytes pixels;
  int w = 0, h = 0;
  if (!DecodeImagePixels(bytes, true, pixels, w, h, error)) return false;
  Changing();
  width_ = w;
  height_ = h;
  pixels_ = std::move(pixels);
  return true;
}

void Texture2D::Resize(int width, int height) {
  Changing();
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  pixels_ = ZeroedBytes(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
}

glm::vec4 Texture2D::GetPixel(int x, int y) const {
  if (width_ == 0 || height_ == 0) return glm::vec4(0.0f);
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  const uint8_t* p =
      pixels_.data() + (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture2D::SetPixel(int x, int y, const glm::vec4& c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  Changing();
  uint8_t* p = pixels_.data() + (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
  p[0] = ToByte(c.r);
  p[1] = ToByte(c.g);
  p[2] = ToByte(c.b);
  p[3] = ToByte(c.a);
}

std::string Texture2D::EncodeToPNG() const {
  RgbaImage img;
  img.width = width_;
  img.height = height_;
  img.rgba.resize(pixels_.size());
  const size_t row = static_cast<size_t>(width_) * 4;
  for (int y = 0; y < height_; ++y)
    std::memcpy(img.rgba.data() + static_cast<size_t>(y) * row,
                pixels_.data() + static_cast<size_t>(height_ - 1 - y) * row, row);
  return EncodePng(img);
}

}  // namespace engine
