#pragma once
// The render step of the frame. Once a camera, canvas or sprite renderer is enabled, the
// current engine draws at its render stage: every enabled camera in depth order (its
// viewport, clear flags and background colour; the sprite renderers on the layers it sees,
// back to front; the canvases it renders, by sorting order), then the overlay canvases on
// top. A canvas draws its graphics in hierarchy order, tinted by the product of the canvas
// groups' alpha above them and clipped by the rectangle masks above them.
//
// Headless, frames are drawn into the screen's frame buffer; a window may take over as the
// output. Main thread only.
#include <cstdint>
#include <functional>

namespace engine {

class RenderDevice;

namespace RenderSystem {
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
