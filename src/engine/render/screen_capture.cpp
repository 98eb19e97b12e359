/*
 * Keeps one RGBA picture of the screen for the current engine and turns it into RGB, JPEG or PNG
 * on request. Writers get the buffer as it stands from ScreenDrawTarget, which also notices a new
 * engine or screen size. Readers go through ScreenFrameBuffer, which first lets the installed
 * callbacks complete the picture. The buffer, its callbacks and the owning engine's serial share
 * one static slot.
 */
#include "engine/render/screen_capture.h"

#include <stb_image_write.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "engine/core/engine.h"
#include "engine/io/archive.h"
#include "engine/io/files.h"
#include "engine/io/image.h"

namespace engine {

void FrameBuffer::Resize(int w, int h) {
  width = std::max(w, 1);
  height = std::max(h, 1);
  rgba = ZeroedBytes(static_cast<size_t>(width) * height * 4);
  blank = true;
}

void FrameBuffer::Settle() {
  if (!blank) return;
  blank = false;
  // Only alpha needs writing, since the colour bytes are already zero: each pixel goes from
  // 0,0,0,0 to 0,0,0,255.
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
}

void FrameBuffer::Fill(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  blank = false;
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    rgba[i] = r;
    rgba[i + 1] = g;
    rgba[i + 2] = b;
    rgba[i + 3] = a;
  }
}

void FrameBuffer::SetPixel(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  // Must come before the write: a later Settle would force this pixel's alpha to 255.
  Settle();
  // At width 320, pixel (2, 1) starts at byte (1 * 320 + 2) * 4 = 1288.
  size_t i = (static_cast<size_t>(y) * width + x) * 4;
  rgba[i] = r;
  rgba[i + 1] = g;
  rgba[i + 2] = b;
  rgba[i + 3] = a;
}

namespace {

struct ScreenSlot {
  uint64_t owner = 0;  // the engine's serial
  FrameBuffer buffer;
  std::function<void(FrameBuffer&)> source;
  std::function<void()> finish;
};

ScreenSlot& Slot() {
  static ScreenSlot slot;
  return slot;
}

void AppendBytes(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

}  // namespace

FrameBuffer& ScreenDrawTarget() {
  ScreenSlot& s = Slot();
  Engine& e = Engine::Get();
  int w = std::max(e.platform().screenWidth, 1);
  int h = std::max(e.platform().screenHeight, 1);
  const bool newEngine = s.owner != e.serial();
  // While a source is installed, a changed screen size alone does not resize the buffer.
  if (newEngine || (!s.source && (s.buffer.width != w || s.buffer.height != h))) {
    // Draws kept for the old pixels go down (or away) before the pixels move.
    if (auto finish = std::move(s.finish)) finish();
    // A moved-from std::function has an unspecified state, so it is emptied explicitly.
    s.finish = nullptr;
    // A new engine (tests make one each) starts with a fresh black screen.
    if (newEngine) {
      s.owner = e.serial();
      s.source = nullptr;
    }
    s.buffer.Resize(w, h);
  }
  return s.buffer;
}

FrameBuffer& ScreenFrameBuffer() {
  FrameBuffer& fb = ScreenDrawTarget();
  ScreenSlot& s = Slot();
  // The finisher stays installed and runs again on the next read; the source comes after it and so
  // has the last word on the pixels.
  if (s.finish) s.finish();
  if (s.source) s.source(fb);
  fb.Settle();
  return fb;
}

void SetScreenSource(std::function<void(FrameBuffer&)> refresh) {
  // Claims the slot for the current engine first; otherwise the next access would see a new engine
  // and drop the source just set.
  ScreenDrawTarget();
  Slot().source = std::move(refresh);
}

void SetScreenFinisher(std::function<void()> finish) {
  // Claimed first for the same reason. A finisher already installed for this engine is replaced
  // without being run, unless this call resizes the buffer.
  ScreenDrawTarget();
  Slot().finish = std::move(finish);
}

std::vector<uint8_t> ReadScreenRgb(int& width, int& height) {
  FrameBuffer& fb = ScreenFrameBuffer();
  width = fb.width;
  height = fb.height;
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  for (size_t p = 0, n = static_cast<size_t>(width) * height; p < n; ++p) {
    rgb[p * 3] = fb.rgba[p * 4];
    rgb[p * 3 + 1] = fb.rgba[p * 4 + 1];
    rgb[p * 3 + 2] = fb.rgba[p * 4 + 2];
  }
  return rgb;
}

std::string EncodeJpeg(const std::vector<uint8_t>& rgb, int width, int height, int quality) {
  if (width <= 0 || height <= 0 || rgb.size() < static_cast<size_t>(width) * height * 3)
    throw std::runtime_error("EncodeJpeg: picture size does not match its pixels");
  std::string out;
  // The encoder hands over its output in pieces, which AppendBytes joins in `out`.
  if (!stbi_write_jpg_to_func(&AppendBytes, &out, width, height, 3, rgb.data(), quality) || out.empty())
    throw std::runtime_error("EncodeJpeg: the encoder failed");
  return out;
}

std::string EncodeFramePng(const FrameBuffer& frame) {
  RgbaImage img;
  img.width = frame.width;
  img.height = frame.height;
  img.rgba = frame.rgba;
  // Changes the copy only, so the frame keeps its own alpha.
  for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  return EncodePng(img);
}

bool SaveScreenPng(const std::string& path, std::string* error) {
  namespace fs = std::filesystem;
  fs::path folder = fs::path(path).parent_path();
  std::error_code ec;
  // A bare file name has no parent folder and skips this check; with `ec`, a failed lookup counts
  // as a missing folder instead of throwing.
  if (!folder.empty() && !fs::is_directory(folder, ec)) {
    if (error) *error = "the folder " + folder.string() + " does not exist";
    return false;
  }
  FrameBuffer& fb = ScreenFrameBuffer();
  std::string png = EncodeFramePng(fb);
  if (png.empty()) {
    if (error) *error = "the PNG encoder failed";
    return false;
  }
  return WriteFileAtomic(path, png, error);
}

std::string CaptureScreenJpeg(int quality) {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb = ReadScreenRgb(w, h);
  return EncodeJpeg(rgb, w, h, quality);
}

}  // namespace engine
