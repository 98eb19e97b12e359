// The meshes of an image: simple (optionally keeping the sprite's aspect), nine-slice from
// the sprite's border, tiled, and filled (horizontal, vertical, radial 90/180/360).
#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <vector>

#include "engine/content/sprite.h"
#include "engine/content/texture2d.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {

// A tiled image never emits more tiles than this: a tiny sprite over a huge rectangle
// stretches its tiles instead of building millions of quads.
constexpr int kMaxTiles = 4096;

glm::vec2 Lerp(glm::vec2 a, glm::vec2 b, glm::vec2 t) { return a + (b - a) * t; }

using Polygon = std::vector<glm::vec2>;

// Keeps the part of a convex polygon where dot(n, p - c) >= 0.
Polygon ClipHalfPlane(const Polygon& in, glm::vec2 c, glm::vec2 n) {
  Polygon out;
  for (size_t i = 0; i < in.size(); ++i) {
    glm::vec2 a = in[i], b = in[(i + 1) % in.size()];
    float da = glm::dot(n, a - c), db = glm::dot(n, b - c);
    if (da >= 0) out.push_back(a);
    if ((da >= 0) != (db >= 0)) out.push_back(a + (b - a) * (da / (da - db)));
  }
  return out;
}

// Drops repeated and collinear corners: a fan over them makes slivers a rasteriser may
// leave holes beside.
Polygon Simplify(const Polygon& in) {
  Polygon out;
  for (glm::vec2 p : in)
    if (out.empty() || glm::distance(out.back(), p) > 1e-5f) out.push_back(p);
  if (out.size() > 1 && glm::distance(out.front(), out.back()) <= 1e-5f) out.pop_back();
  for (size_t i = 0; out.size() >= 3 && i < out.size();) {
    glm::vec2 a = out[(i + out.size() - 1) % out.size()], b = out[i], c = out[(i + 1) % out.size()];
    glm::vec2 ab = b - a, bc = c - b;
    if (std::fabs(ab.x * bc.y - ab.y * bc.x) <= 1e-6f)
      out.erase(out.begin() + static_cast<long>(i));
    else
      ++i;
  }
  return out;
}

// Borders in local units, shrunk together along an axis where the rectangle is smaller
// than both.
glm::vec4 FitBorder(glm::vec4 b, const Rect& r) {
  if (b.x + b.z > r.width && b.x + b.z > 0) {
    float k = r.width / (b.x + b.z);
    b.x *= k;
    b.z *= k;
  }
  if (b.y + b.w > r.height && b.y + b.w > 0) {
    float k = r.height / (b.y + b.w);
    b.y *= k;
    b.w *= k;
  }
  return b;
}

// Tiles no smaller than keeps their number within kMaxTiles over `area`.
glm::vec2 CapTiles(glm::vec2 tile, glm::vec2 area) {
  auto count = [&](int a) { return area[a] > 0 ? std::ceil(static_cast<double>(area[a]) / tile[a]) : 0.0; };
  for (int a = 0; a < 2; ++a)
    if (count(a) > kMaxTiles) tile[a] = area[a] / kMaxTiles;
  if (count(0) * count(1) > kMaxTiles) tile *= static_cast<float>(std::sqrt(count(0) * count(1) / kMaxTiles));
  for (int a = 0; a < 2 && count(0) * count(1) > kMaxTiles; ++a)
    tile[a] = area[a] / static_cast<float>(std::max(1.0, std::floor(kMaxTiles / std::max(count(1 - a), 1.0))));
  return tile;
}

// A stretch of one axis and the texture coordinates across it.
struct Span {
  float p0, p1, t0, t1;
};

// One axis of a tiled image: the border strips `b0` and `b1` at the ends, the centre
// (texture coordinates inLo..inHi) repeated every `tile` between them.
std::vector<Span> TileAxis(float lo, float hi, float b0, float b1, float uvLo, float inLo, float inHi, float uvHi,
                           float tile) {
  std::vector<Span> spans;
  if (b0 > 0) spans.push_back({lo, lo + b0, uvLo, inLo});
  const float c0 = lo + b0, c1 = hi - b1;
  const int n = c1 > c0 ? static_cast<int>(std::ceil((c1 - c0) / tile)) : 0;
  for (int i = 0; i < n; ++i) {
    const float p0 = c0 + tile * static_cast<float>(i), p1 = std::min(p0 + tile, c1);
    if (p1 > p0) spans.push_back({p0, p1, inLo, inLo + (inHi - inLo) * (p1 - p0) / tile});
  }
  if (b1 > 0) spans.push_back({hi - b1, hi, inHi, uvHi});
  return spans;
}

glm::vec2 Direction(float degrees) {
  float r = glm::radians(degrees);
  return {std::cos(r), std::sin(r)};
}

}  // namespace

std::shared_ptr<Texture2D> Image::mainTexture() const {
  auto s = sprite();
  return s ? s->texture() : nullptr;
}

float Image::PixelsPerLocalUnit() const {
  auto s = sprite();
  float spritePpu = s ? s->pixelsPerUnit() : 100.0f;
  const Canvas* c = canvas();
  float reference = c ? c->referencePixelsPerUnit : 100.0f;
  float ppu = reference > 0 ? spritePpu / reference : 1.0f;
  return ppu > 0 ? ppu : 1.0f;
}

void Image::OnPopulateMesh(VertexHelper& vh) {
  const RectTransform* rt = rectTransform();
  if (!rt) return;
  Rect r = rt->rect();
  if (r.width <= 0 || r.height <= 0) return;
  glm::vec2 uvMin{0, 0}, uvMax{1, 1};
  auto s = sprite();
  auto tex = s ? s->texture() : nullptr;
  if (tex && tex->width() > 0 && tex->height() > 0) {
    glm::vec2 size(static_cast<float>(tex->width()), static_cast<float>(tex->height()));
    uvMin = s->rect().position() / size;
    uvMax = (s->rect().position() + s->rect().size()) / size;
  }
  if (s && preserveAspect && (type_ == Type::Simple || type_ == Type::Filled) && s->rect().width > 0 &&
      s->rect().height > 0) {
    float spriteRatio = s->rect().width / s->rect().height;
    float rectRatio = r.width / r.height;
    glm::vec2 pivot = rt->pivot();
    if (spriteRatio > rectRatio) {
      float h = r.width / spriteRatio;
      r.y += (r.height - h) * pivot.y;
      r.height = h;
    } else {
      float w = r.height * spriteRatio;
      r.x += (r.width - w) * pivot.x;
      r.width = w;
    }
  }
  switch (type_) {
    case Type::Simple:
      PopulateSimple(vh, r, uvMin, uvMax);
      break;
    case Type::Sliced:
      PopulateSliced(vh, r, uvMin, uvMax);
      break;
    case Type::Tiled:
      PopulateTiled(vh, r, uvMin, uvMax);
      break;
    case Type::Filled:
      PopulateFilled(vh, r, uvMin, uvMax);
      break;
  }
}

void Image::PopulateSimple(VertexHelper& vh, const Rect& r, glm::vec2 uvMin, glm::vec2 uvMax) const {
  vh.AddRect({r.x, r.y}, {r.xMax(), r.yMax()}, uvMin, uvMax, color());
}

void Image::PopulateSliced(VertexHelper& vh, const Rect& r, glm::vec2 uvMin, glm::vec2 uvMax) const {
  auto s = sprite();
  auto tex = s ? s->texture() : nullptr;
  glm::vec4 border = s ? s->border() : glm::vec4(0.0f);
  if (!tex || border == glm::vec4(0.0f)) return PopulateSimple(vh, r, uvMin, uvMax);
  glm::vec2 texSize(static_cast<float>(tex->width()), static_cast<float>(tex->height()));
  const glm::vec4 b = FitBorder(border / PixelsPerLocalUnit(), r);
  const float xs[4] = {r.x, r.x + b.x, r.xMax() - b.z, r.xMax()};
  const float ys[4] = {r.y, r.y + b.y, r.yMax() - b.w, r.yMax()};
  const float us[4] = {uvMin.x, uvMin.x + border.x / texSize.x, uvMax.x - border.z / texSize.x, uvMax.x};
  const float vs[4] = {uvMin.y, uvMin.y + border.y / texSize.y, uvMax.y - border.w / texSize.y, uvMax.y};
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 3; ++y) {
      if (xs[x + 1] - xs[x] <= 0 || ys[y + 1] - ys[y] <= 0) continue;
      vh.AddRect({xs[x], ys[y]}, {xs[x + 1], ys[y + 1]}, {us[x], vs[y]}, {us[x + 1], vs[y + 1]}, color());
    }
}

// The border strips keep their size (as a sliced image's do); the centre of the sprite
// repeats over the rest, whole tiles from the lower-left corner and a cut one at the end.
void Image::PopulateTiled(VertexHelper& vh, const Rect& r, glm::vec2 uvMin, glm::vec2 uvMax) const {
  auto s = sprite();
  auto tex = s ? s->texture() : nullptr;
  if (!s || !tex || s->rect().width <= 0 || s->rect().height <= 0) return PopulateSimple(vh, r, uvMin, uvMax);
  const glm::vec2 texSize(static_cast<float>(tex->width()), static_cast<float>(tex->height()));
  const glm::vec4 border = glm::max(s->border(), glm::vec4(0.0f));
  const float ppu = PixelsPerLocalUnit();
  const glm::vec4 b = FitBorder(border / ppu, r);
  const glm::vec2 inMin = uvMin + glm::vec2(border.x, border.y) / texSize;
  const glm::vec2 inMax = uvMax - glm::vec2(border.z, border.w) / texSize;
  glm::vec2 tile = (s->rect().size() - glm::vec2(border.x + border.z, border.y + border.w)) / ppu;
  const glm::vec2 centre(r.width - b.x - b.z, r.height - b.y - b.w);
  // A sprite that is all border has no centre to repeat: it is stretched instead.
  for (int a = 0; a < 2; ++a)
    if (!(tile[a] > 0)) tile[a] = std::max(centre[a], 1e-6f);
  tile = CapTiles(tile, centre);
  const std::vector<Span> xs = TileAxis(r.x, r.xMax(), b.x, b.z, uvMin.x, inMin.x, inMax.x, uvMax.x, tile.x);
  const std::vector<Span> ys = TileAxis(r.y, r.yMax(), b.y, b.w, uvMin.y, inMin.y, inMax.y, uvMax.y, tile.y);
  for (const Span& y : ys)
    for (const Span& x : xs) vh.AddRect({x.p0, y.p0}, {x.p1, y.p1}, {x.t0, y.t0}, {x.t1, y.t1}, color());
}

void Image::PopulateFilled(VertexHelper& vh, const Rect& r, glm::vec2 uvMin, glm::vec2 uvMax) const {
  const float amount = fillAmount_;
  if (amount <= 0) return;
  const glm::vec2 min = r.position(), size = r.size();
  auto emit = [&](const Polygon& polygon) {  // in the rectangle's unit square
    const Polygon p = Simplify(polygon);
    if (p.size() < 3) return;
    int start = vh.currentVertCount();
    for (glm::vec2 n : p) vh.AddVert(glm::vec3(min + n * size, 0.0f), color(), Lerp(uvMin, uvMax, n));
    for (size_t i = 1; i + 1 < p.size(); ++i)
      vh.AddTriangle(start, start + static_cast<int>(i), start + static_cast<int>(i) + 1);
  };
  const Polygon square = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  if (fillMethod_ == FillMethod::Horizontal || fillMethod_ == FillMethod::Vertical) {
    const int axis = fillMethod_ == FillMethod::Horizontal ? 0 : 1;
    glm::vec2 n(0.0f), c(0.0f);
    if (fillOrigin_ == 1) {  // from the right (or top) edge
      n[axis] = 1;
      c[axis] = 1 - amount;
    } else {
      n[axis] = -1;
      c[axis] = amount;
    }
    return emit(ClipHalfPlane(square, c, n));
  }
  // Radial: a centre, the span swept at full amount, and the angle a clockwise fill starts
  // from (degrees, counter-clockwise from the x axis), by origin.
  const int origin = ((fillOrigin_ % 4) + 4) % 4;
  glm::vec2 centre;
  float span, cwStart;
  if (fillMethod_ == FillMethod::Radial90) {
    static const glm::vec2 corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    centre = corners[origin];
    span = 90;
    cwStart = 90.0f - 90.0f * static_cast<float>(origin);
  } else if (fillMethod_ == FillMethod::Radial180) {
    static const glm::vec2 edges[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
    centre = edges[origin];
    span = 180;
    cwStart = 180.0f - 90.0f * static_cast<float>(origin);
  } else {
    centre = {0.5f, 0.5f};
    span = 360;
    cwStart = -90.0f + 90.0f * static_cast<float>(origin);
  }
  const float sweep = span * amount;
  // The swept angles as a counter-clockwise range [lo, hi].
  float lo = fillClockwise ? cwStart - sweep : cwStart - span;
  float hi = fillClockwise ? cwStart : cwStart - span + sweep;
  // Wedges of at most 90 degrees are convex: each is the square cut by two half-planes.
  for (float a = lo; a < hi - 1e-4f; a += 90.0f) {
    float b = std::min(a + 90.0f, hi);
    glm::vec2 da = Direction(a), db = Direction(b);
    Polygon p = ClipHalfPlane(square, centre, {-da.y, da.x});
    p = ClipHalfPlane(p, centre, {db.y, -db.x});
    emit(p);
  }
}

}  // namespace engine
