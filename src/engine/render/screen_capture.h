#pragma once
// The screen's frame buffer and its capture. The buffer is RGBA, rows from the top, sized to
// the platform's screen; the renderer draws into it each frame, and a capture taken after the
// end of a frame sees the finished picture.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/zeroed_bytes.h"

namespace engine {

struct FrameBuffer {
  int width = 0;
  int height = 0;
  ZeroedBytes rgba;  // width * height * 4
  // Just resized: zero bytes not yet written (no memory mapped for them), which stand for
  // opaque black. Readers call Settle first; a frame put down over the whole buffer makes it
  // a picture without that.
  bool blank = false;

  // Opaque black, in zero bytes until something reads or draws it.
  void Resize(int w, int h);
  // Makes a blank buffer the opaque black it stands for.
  void Settle();
  void Fill(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);
  void SetPixel(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);
};

// The current engine's screen buffer with the last finished frame in it, created (black) on
// first use and resized whenever the platform's screen size changes. Main thread only.
FrameBuffer& ScreenFrameBuffer();
// The same buffer for the renderer drawing into it: not brought up to date first.
FrameBuffer& ScreenDrawTarget();

// Where the screen's picture comes from when it is not drawn into the frame buffer itself
// (a window): called before each read to bring the buffer up to date. Null: the buffer is it.
void SetScreenSource(std::function<void(FrameBuffer&)> refresh);
// What puts down the draws a renderer keeps of the last frame until it is read (headless):
// called before each read, and before the buffer is resized under them. Null: none.
void SetScreenFinisher(std::function<void()> finish);

// The whole screen as 24-bit RGB, rows from the top: the last finished frame.
std::vector<uint8_t> ReadScreenRgb(int& width, int& height);

// JPEG bytes of an RGB picture; throws std::runtime_error when encoding fails.
std::string EncodeJpeg(const std::vector<uint8_t>& rgb, int width, int height, int quality = 75);

// PNG bytes of a frame (opaque: the alpha channel is written as 255).
std::string EncodeFramePng(const FrameBuffer& frame);
// Writes the last finished frame as a PNG file (replacing it). False, with the reason
// (a missing folder, a failed write), when it cannot.
bool SaveScreenPng(const std::string& path, std::string* error);

// Reads the screen and encodes it as JPEG at the engine's default quality.
std::string CaptureScreenJpeg(int quality = 75);

}  // namespace engine
