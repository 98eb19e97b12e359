/*
 * Turns world-space quads and strips into pixel vertices and passes them to the render device.
 * DrawQuad cuts a quad wherever its texture repeats, using Seams for the cuts and Fold for each
 * piece's coordinates; DrawStrip widens a line of points towards the camera. Both tint by the
 * MaterialLook, project each vertex, and refill the same vertex and index buffers, so each call
 * must finish its draw before the next begins.
 */
#include "engine/render/render_context.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/content/material.h"
#include "engine/content/texture2d.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/projector.h"

namespace engine {

namespace {
// Limits each axis to 16 pieces. For a range of 0 to 20 the cuts stop at 15, and the last piece
// stretches one copy of the texture over the rest.
constexpr int kMaxRepeats = 16;

glm::vec3 Bilinear(const glm::vec3 (&c)[4], float s, float t) {
  // c: lower-left, upper-left, upper-right, lower-right.
  glm::vec3 bottom = c[0] + (c[3] - c[0]) * s, top = c[1] + (c[2] - c[1]) * s;
  return bottom + (top - bottom) * t;
}

// The cuts of [a, b] at whole numbers: the parameters along [a, b] where a seam falls.
std::vector<float> Seams(float a, float b) {
  std::vector<float> out{0.0f};
  if (b - a > 1e-6f) {
    // From 0.5 to 2.5 the seams lie at 1 and 2, giving 0, 0.25, 0.75, 1. A range that runs
    // backwards gets no cuts.
    for (float k = std::floor(a) + 1.0f; k < b && out.size() < kMaxRepeats; k += 1.0f) out.push_back((k - a) / (b - a));
  }
  out.push_back(1.0f);
  return out;
}

// The uv of one piece between two seams, folded into 0..1.
void Fold(float a, float b, float& lo, float& hi) {
  // Taking the smaller end keeps a mirrored piece mirrored: 1 to 0 stays 1 to 0. The slack lets a
  // piece starting a hair below 2 count from 2.
  float base = std::floor(std::min(a, b) + 1e-6f);
  lo = std::clamp(a - base, 0.0f, 1.0f);
  hi = std::clamp(b - base, 0.0f, 1.0f);
}
}  // namespace

uint8_t ColorByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

MaterialLook MaterialLook::Of(const Material* m) {
  MaterialLook look;
  if (!m) return look;
  look.texture = m->mainTexture();
  look.tint = m->color();
  // The doubling makes a tint of 0.5 neutral.
  if (m->HasProperty("_TintColor")) look.tint *= 2.0f * m->GetColor("_TintColor");
  look.scale = m->mainTextureScale();
  look.offset = m->mainTextureOffset();
  return look;
}

RenderContext::RenderContext(RenderDevice& device, const Projector& projector, const Camera& camera)
    : device_(device), projector_(projector), camera_(camera) {
  // The camera's axes and position are taken once, so a context does not follow a camera that
  // moves after it is built.
  const Transform* t = camera.transform();
  glm::quat r = t->rotation();
  right_ = r * glm::vec3(1, 0, 0);
  up_ = r * glm::vec3(0, 1, 0);
  position_ = t->position();
}

bool RenderContext::Project(const glm::vec3& world, DrawVertex& out) const {
  return projector_.Project(world, out.x, out.y);
}

void RenderContext::DrawQuad(const MaterialLook& look, const glm::vec3 (&corners)[4], glm::vec2 uvMin, glm::vec2 uvMax,
                             const glm::vec4& color) {
  const glm::vec4 c = color * look.tint;
  const uint8_t r = ColorByte(c.r), g = ColorByte(c.g), b = ColorByte(c.b), a = ColorByte(c.a);
  if (a == 0) return;
  const glm::vec2 p0 = uvMin * look.scale + look.offset, p1 = uvMax * look.scale + look.offset;
  // Without a texture there is nothing to repeat, so the quad stays in one piece.
  const bool repeat = look.texture != nullptr;
  const std::vector<float> su = repeat ? Seams(p0.x, p1.x) : std::vector<float>{0.0f, 1.0f};
  const std::vector<float> sv = repeat ? Seams(p0.y, p1.y) : std::vector<float>{0.0f, 1.0f};
  vertices_.clear();
  indices_.clear();
  for (size_t i = 0; i + 1 < su.size(); ++i) {
    for (size_t j = 0; j + 1 < sv.size(); ++j) {
      float u0, u1, v0, v1;
      Fold(p0.x + (p1.x - p0.x) * su[i], p0.x + (p1.x - p0.x) * su[i + 1], u0, u1);
      Fold(p0.y + (p1.y - p0.y) * sv[j], p0.y + (p1.y - p0.y) * sv[j + 1], v0, v1);
      const float s[4] = {su[i], su[i], su[i + 1], su[i + 1]}, t[4] = {sv[j], sv[j + 1], sv[j + 1], sv[j]};
      const float us[4] = {u0, u0, u1, u1}, vs[4] = {v0, v1, v1, v0};
      const int first = static_cast<int>(vertices_.size());
      // Each piece has its own four vertices, because the texture coordinate jumps from 1 back to
      // 0 at a seam and neighbours cannot share it.
      for (int k = 0; k < 4; ++k) {
        DrawVertex v{};
        // One corner that cannot be projected drops the whole quad; nothing has been sent to the
        // device yet.
        if (!Project(Bilinear(corners, s[k], t[k]), v)) return;
        v.r = r, v.g = g, v.b = b, v.a = a;
        v.u = us[k];
        v.v = 1.0f - vs[k];  // textures have their origin at the top
        vertices_.push_back(v);
      }
      for (int k : {0, 1, 2, 2, 3, 0}) indices_.push_back(first + k);
    }
  }
  if (vertices_.size() > 4) {
    // Pieces meet on whole pixels: rectangles are drawn with their corners truncated, so
    // pieces meeting between pixels would leave a column or row unpainted at the seam.
    for (DrawVertex& v : vertices_) v.x = std::round(v.x), v.y = std::round(v.y);
  }
  device_.Draw(look.texture, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
               static_cast<int>(indices_.size()));
}

void RenderContext::DrawStrip(const MaterialLook& look, const std::vector<StripPoint>& points) {
  if (points.size() < 2) return;
  vertices_.clear();
  indices_.clear();
  const size_t n = points.size();
  for (size_t i = 0; i < n; ++i) {
    // The direction at a point runs between its two neighbours, which smooths the corners; an end
    // point stands in for its own missing neighbour.
    const glm::vec3 prev = points[i == 0 ? 0 : i - 1].position, next = points[i + 1 < n ? i + 1 : n - 1].position;
    glm::vec3 along = next - prev;
    glm::vec3 toCamera = position_ - points[i].position;
    // Perpendicular to both the line and the view, so the strip shows its full width to the
    // camera.
    glm::vec3 side = glm::cross(along, toCamera);
    const float len = glm::length(side);
    // The cross product vanishes where neighbouring points coincide or the line runs straight at
    // the camera; the camera's up then serves as the side.
    side = len > 1e-6f ? side / len : up_;
    const glm::vec4 c = points[i].color * look.tint;
    // Clamped and not folded, so a strip never repeats its texture along its length.
    const float u = std::clamp(points[i].u * look.scale.x + look.offset.x, 0.0f, 1.0f);
    for (int edge = 0; edge < 2; ++edge) {
      DrawVertex v{};
      const float half = points[i].width * 0.5f * (edge == 0 ? 1.0f : -1.0f);
      if (!Project(points[i].position + side * half, v)) return;
      v.r = ColorByte(c.r), v.g = ColorByte(c.g), v.b = ColorByte(c.b), v.a = ColorByte(c.a);
      v.u = u;
      v.v = edge == 0 ? 0.0f : 1.0f;
      vertices_.push_back(v);
    }
    if (i + 1 < n) {
      const int k = static_cast<int>(i * 2);
      // Point i owns vertices 2i and 2i + 1, so these two triangles join its edge pair to the next
      // point's.
      for (int d : {0, 1, 3, 3, 2, 0}) indices_.push_back(k + d);
    }
  }
  device_.Draw(look.texture, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
               static_cast<int>(indices_.size()));
}

}  // namespace engine
