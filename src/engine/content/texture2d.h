#pragma once
// A picture in memory, rows from the bottom up as a renderer samples them (pixel (0, 0) is the
// lower-left corner): 32-bit RGBA pixels, or one byte a pixel for pictures that are only a
// coverage (a font's glyphs), which read as white at that alpha.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/core/asset.h"
#include "engine/core/zeroed_bytes.h"

namespace engine {

enum class TextureFormat : uint8_t {
  RGBA32,  // red, green, blue, alpha: a byte each
  Alpha8,  // alpha only; red, green and blue are 255
};

// Shared from itself so that a caller holding only the object (a script) can make a sprite
// that keeps its texture.
class Texture2D : public Asset, public std::enable_shared_from_this<Texture2D> {
 public:
  COVE_TYPE_NAME(Texture2D)
  static constexpr std::string_view kAssetType = "texture";  // its type in a bundle index

  // A transparent texture of that size (negative sizes count as 0).
  Texture2D(int width, int height, std::string name = {}, TextureFormat format = TextureFormat::RGBA32);
  // Decodes a picture file's bytes (PNG, JPEG...). Null, with the reason, when it is none or
  // its header claims more than the shell takes (kMaxImageSide, kMaxImageBytes of io/image.h).
  static std::shared_ptr<Texture2D> FromImageBytes(std::string_view bytes, std::string name, std::string* error);

  int width() const { return width_; }
  int height() const { return height_; }
  TextureFormat format() const { return format_; }
  int bytesPerPixel() const { return format_ == TextureFormat::Alpha8 ? 1 : 4; }
  // bytesPerPixel() a pixel, rows from the bottom up. Zeroed without being written: a texture made at a size and never
  // drawn into (or loaded over) maps no memory for it.
  const ZeroedBytes& pixels() const { return pixels_; }
  // Writers through this reference change the picture: the renderer uploads it again.
  ZeroedBytes& mutablePixels() {
    Changing();
    return pixels_;
  }
  // Grows with every change of size or pixels; the renderer re-uploads when it moves.
  uint64_t revision() const { return revision_; }

  // Replaces size and pixels with the decoded picture (RGBA from then on). False (the reason in `error`) when the
  // bytes are not a picture or one too large; the texture is unchanged then.
  bool LoadImage(std::string_view bytes, std::string* error = nullptr);
  // A new size, all of it transparent, in the same format.
  void Resize(int width, int height);

  glm::vec4 GetPixel(int x, int y) const;               // 0..1 per channel; outside: clamped to the edge
  void SetPixel(int x, int y, const glm::vec4& color);  // Alpha8 keeps the alpha only
  std::string EncodeToPNG() const;
  // The picture as RGBA rows from the top (width * height * 4 bytes at `out`): what a file
  // or a renderer that takes RGBA only wants.
  void CopyRowsAsRgba(uint8_t* out) const;

  // Called on the main thread before any change of a texture's size or pixels: the software
  // renderer keeps a frame's draws and puts them down together, and a texture drawn earlier
  // in the frame must still show the picture it had when it was drawn. Null: none.
  using ChangeHook = void (*)(const Texture2D&);
  static void SetChangeHook(ChangeHook hook) { changeHook_.store(hook, std::memory_order_relaxed); }

 private:
  void Changing() {
    if (ChangeHook hook = changeHook_.load(std::memory_order_relaxed)) hook(*this);
    ++revision_;
  }

  // Atomic: a device may be made while a loader thread makes textures (the hook itself
  // only acts on the thread whose device drew the texture).
  static inline std::atomic<ChangeHook> changeHook_{nullptr};
  int width_ = 0;
  int height_ = 0;
  TextureFormat format_ = TextureFormat::RGBA32;
  ZeroedBytes pixels_;
  uint64_t revision_ = 1;
};

}  // namespace engine
