/*
 * Collects triangles in one process-wide queue and hands them to the device in a single pass.
 * DrawBox goes through DrawTriangles, which moves the positions through the current matrix and
 * appends vertices, indices and a batch; Flush draws the batches in the order they were asked for
 * and empties the queue. The state is reached through ForCurrentEngine, so a change of engine
 * resets it before it is read or written.
 */
#include "engine/render/immediate_gui.h"

#include <algorithm>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/core/engine.h"
#include "engine/render/render_system.h"

namespace engine {

namespace {

// Holds offsets, not pointers, because later draws grow the shared vectors and may move their
// storage. The shared pointer keeps the texture alive until Flush.
struct Batch {
  std::shared_ptr<Texture2D> texture;
  size_t firstVertex, vertexCount, firstIndex, indexCount;
};

// Buffers kept from frame to frame: a steady overlay allocates nothing once warm.
struct State {
  uint64_t engineSerial = 0;
  glm::mat4 matrix{1.0f};
  std::vector<DrawVertex> vertices;
  std::vector<int> indices;
  std::vector<Batch> batches;
};

State& S() {
  static State s;
  return s;
}

// A new engine starts with nothing pending and the identity matrix.
State& ForCurrentEngine() {
  State& s = S();
  Engine* e = Engine::Current();
  const uint64_t serial = e ? e->serial() : 0;
  if (s.engineSerial != serial) {
    s.engineSerial = serial;
    s.matrix = glm::mat4(1.0f);
    s.vertices.clear();
    s.indices.clear();
    s.batches.clear();
  }
  return s;
}

// Adding 0.5 rounds to the nearest byte: 0.5 becomes 127.5 + 0.5 = 128.
uint8_t Channel(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

}  // namespace

namespace ImmediateGui {

const glm::mat4& matrix() { return ForCurrentEngine().matrix; }

void SetMatrix(const glm::mat4& m) { ForCurrentEngine().matrix = m; }

void DrawTriangles(const std::shared_ptr<Texture2D>& texture, std::span<const DrawVertex> vertices,
                   std::span<const int> indices) {
  State& s = ForCurrentEngine();
  if (vertices.empty() || indices.empty()) return;
  RenderSystem::Install();  // so the frame that this was asked in draws it
  const size_t first = s.vertices.size();
  // Positions are transformed now, on a copy, so a later SetMatrix does not move what is already
  // queued.
  for (DrawVertex v : vertices) {
    const glm::vec4 p = s.matrix * glm::vec4(v.x, v.y, 0.0f, 1.0f);
    v.x = p.x;
    v.y = p.y;
    s.vertices.push_back(v);
  }
  const size_t firstIndex = s.indices.size();
  // Indices stay relative to this call's own vertices, since Flush passes a pointer to the batch's
  // first vertex.
  for (int i : indices)
    if (i >= 0 && static_cast<size_t>(i) < vertices.size()) s.indices.push_back(i);
  s.batches.push_back({texture, first, vertices.size(), firstIndex, s.indices.size() - firstIndex});
}

void DrawBox(const Rect& r, const glm::vec4& color) {
  const uint8_t cr = Channel(color.r), cg = Channel(color.g), cb = Channel(color.b), ca = Channel(color.a);
  const DrawVertex v[4] = {{r.x, r.y, cr, cg, cb, ca, 0, 0},
                           {r.x + r.width, r.y, cr, cg, cb, ca, 1, 0},
                           {r.x + r.width, r.y + r.height, cr, cg, cb, ca, 1, 1},
                           {r.x, r.y + r.height, cr, cg, cb, ca, 0, 1}};
  const int idx[6] = {0, 1, 2, 0, 2, 3};
  DrawTriangles(nullptr, v, idx);
}

void Flush(RenderDevice& device) {
  State& s = ForCurrentEngine();
  device.SetClip(nullptr);
  for (const Batch& b : s.batches)
    device.Draw(b.texture, s.vertices.data() + b.firstVertex, static_cast<int>(b.vertexCount),
                s.indices.data() + b.firstIndex, static_cast<int>(b.indexCount));
  // Clearing keeps the vectors' capacity for the next frame.
  s.vertices.clear();
  s.indices.clear();
  s.batches.clear();
}

size_t pendingTriangles() {
  size_t n = 0;
  for (const Batch& b : ForCurrentEngine().batches) n += b.indexCount / 3;
  return n;
}

}  // namespace ImmediateGui

}  // namespace engine
