#pragma once
// Immediate-mode drawing: boxes, labels and triangles a component asks for during a frame
// (its update or late update), drawn at the end of that frame's drawing, on top of
// everything else, then forgotten. Coordinates are GUI points: screen pixels with the origin
// at the top-left corner, y down, taken through the current drawing matrix, which stays
// as set until set again (a caller that changes it puts the old one back). Main thread only.
#include <memory>
#include <span>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "engine/core/rect.h"
#include "engine/render/render_device.h"

namespace engine {

class Texture2D;

namespace ImmediateGui {

const glm::mat4& matrix();
void SetMatrix(const glm::mat4& m);

// A filled box in a colour.
void DrawBox(const Rect& r, const glm::vec4& color);
// Triangles over a texture (null: plain colour); positions in GUI points, texture
// coordinates with the origin at the texture's top-left corner.
void DrawTriangles(const std::shared_ptr<Texture2D>& texture, std::span<const DrawVertex> vertices,
                   std::span<const int> indices);

// What was asked for this frame, drawn now and cleared (the render system calls this last).
void Flush(RenderDevice& device);
// Triangles waiting for the end of the frame.
size_t pendingTriangles();

}  // namespace ImmediateGui

}  // namespace engine
