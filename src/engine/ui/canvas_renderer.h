#pragma once
// How canvases are drawn, as the render system's camera pass: with each camera, the root
// canvases it renders (camera and world canvases on its layers); over everything, the
// overlay canvases (and camera canvases without a camera, which show as overlays). Canvases
// draw by sorting order, each its graphics in hierarchy order, tinted by the product of the
// canvas groups' alpha above them and clipped by the rectangle masks above them.
namespace engine {

namespace CanvasRenderer {
// Makes the canvases part of the current engine's frames.
void Install();
}  // namespace CanvasRenderer

}  // namespace engine
