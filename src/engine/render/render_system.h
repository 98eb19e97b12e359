#pragma once
// The render step of the frame. Once a camera, canvas or renderer is enabled, the
// current engine draws at its render stage: every enabled camera in depth order (its
// viewport, clear flags and background colour; the world-space renderers on the layers it sees,
// back to front; then the camera pass for that camera: the UI's canvases it renders), then
// the camera pass once more without a camera (the overlay canvases, on top), and last what
// was drawn in immediate mode (engine/render/immediate_gui.h).
//
// Headless, frames are drawn into the screen's frame buffer; a window may take over as the
// output. Main thread only.
#include <cstdint>
#include <functional>

namespace engine {

class RenderDevice;

struct PixelRect;
struct Projector;

namespace RenderSystem {
// What the layers above draw with each camera (and, with a null viewport and a projector
// without camera, once over everything). The UI installs its canvases here.
using CameraPass = void (*)(RenderDevice& device, const Projector& projector, const PixelRect* viewport);
void SetCameraPass(CameraPass pass);
// Hooks the current engine's render stage (once per engine).
void Install();
// Draws one frame now (what the render stage runs).
void RenderFrame();
// From now on frames go to this device (a window's); null: back to the frame buffer.
void SetOutput(RenderDevice* device);
// The device the next frame is drawn with (made on demand headless); null when SDL failed.
RenderDevice* Device();
// Called after each finished frame with the engine's frame count; returns an id.
int AddFrameListener(std::function<void(int64_t frame)> fn);
void RemoveFrameListener(int id);
// Frames drawn by the current engine so far.
int64_t FramesDrawn();
}  // namespace RenderSystem

}  // namespace engine
