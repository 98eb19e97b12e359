#pragma once
// A picture in memory: 32-bit RGBA pixels, rows from the bottom up as a renderer samples
// them (pixel (0, 0) is the lower-left corner).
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

// Shared from itself so that a caller holding only the object (a script) can make a sprite
// that keeps its texture.
class Texture2D : public Asset, public std::enable_shared_from_this<Texture2D> {
 public:
  COVE_TYPE_NAME(Texture2D)
  static constexpr std::string_view kAssetType = "texture";  // its type in a bundle index

  // A transparent black texture of that size (negative sizes count as 0).
  Texture2D(int width, int height, std::string name = {});
  // Decodes a picture file's bytes (PNG, JPEG...). Null, with the reason, when it is none or
  // its header claims more than the shell takes (kMaxImageSide, kMaxImageBytes of io/image.h).
  static std::shared_ptr<Texture2D> FromImageBytes(std::string_view bytes, std::string name, std::string* error);

  int width() const { return width_; }
  int height() const { return height_; }
  // Zeroed without being written: a texture made at a size and never drawn into (or loaded
  // over) maps no memory for it.
  const ZeroedBytes& pixels() const { return pixels_; }
  // Writers through this reference change the picture: the renderer uploads it again.
  ZeroedBytes& mutablePixels() {
    Changing();
    return pixels_;
  }
  // Grows with every change of size or pixels; the renderer re-uploads when it moves.
  uint64_t revision() const { return revision_; }

  // Replaces size and pixels with the decoded picture. False (the reason in `error`) when the
  // bytes are not a picture or one too large; the texture is unchanged then.
  bool LoadImage(std::string_view bytes, std::string* error = nullptr);
  void Resize(int width, int height);

  glm::vec4 GetPixel(int x, int y) const;  // 0..1 per channel; outside: clamped to the edge
  void SetPixel(int x, int y, const glm::vec4& color);
  std::string EncodeToPNG() const;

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
  ZeroedBytes pixels_;
  uint64_t revision_ = 1;
};

}  // namespace engine
