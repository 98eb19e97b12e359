#include "engine/render/soft_raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

namespace {

inline uint32_t Div255(uint32_t x) { return ((x + 1) * 257) >> 16; }  // exact for x <= 255 * 255
inline uint32_t Load(const uint8_t* p) {
  uint32_t w;
  std::memcpy(&w, p, 4);
  return w;
}
inline void Store(uint8_t* p, uint32_t w) { std::memcpy(p, &w, 4); }
constexpr uint32_t kOpaque = 0xFF000000u;  // the alpha byte of a pixel word (RGBA in memory)

// Source over destination for a whole pixel word, two channels per multiply: (s * a + d *
// (255 - a)) / 255 in every byte. With the source's alpha byte at 255 the result's alpha is
// a + d.alpha * (255 - a) / 255, as a renderer blends alpha.
inline uint32_t BlendWord(uint32_t s, uint32_t d, uint32_t a) {
  const uint32_t ia = 255 - a;
  uint32_t rb = (s & 0x00FF00FFu) * a + (d & 0x00FF00FFu) * ia;
  uint32_t ga = ((s >> 8) & 0x00FF00FFu) * a + ((d >> 8) & 0x00FF00FFu) * ia;
  rb = ((rb + 0x00010001u + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  ga = (ga + 0x00010001u + ((ga >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
  return rb | ga;
}

// How a texel becomes the colour put down: copied (opaque texture, no tint), blended as it
// is (no tint), tinted channel by channel, or as the tint's colour at the texel's alpha (no
// texture: an opaque white texel; an alpha-only texture's texels, which are white).
enum class Shade { Copy, Plain, Tint, Ink };

// How a texture's texels are read: RGBA words, or alpha bytes read as white at that alpha
// (so an alpha-only texture draws exactly as the RGBA one of white texels would).
struct RgbaTexels {
  static constexpr size_t kBytes = 4;
  static uint32_t At(const uint8_t* p) { return Load(p); }
};
struct AlphaTexels {
  static constexpr size_t kBytes = 1;
  static uint32_t At(const uint8_t* p) { return uint32_t{*p} << 24 | 0x00FFFFFFu; }
};

struct TintColour {
  uint32_t r, g, b, a;
  uint32_t word;  // r, g, b with an opaque alpha byte
};

template <Shade S>
inline void Put(uint8_t* d, uint32_t texel, const TintColour& c) {
  uint32_t s, a;
  if constexpr (S == Shade::Copy) {
    Store(d, texel);
    return;
  } else if constexpr (S == Shade::Plain) {
    s = texel | kOpaque;
    a = texel >> 24;
  } else if constexpr (S == Shade::Ink) {
    s = c.word;
    a = Div255((texel >> 24) * c.a);
  } else {
    a = Div255((texel >> 24) * c.a);
    if (a == 0) return;
    s = Div255((texel & 0xFF) * c.r) | Div255(((texel >> 8) & 0xFF) * c.g) << 8 |
        Div255(((texel >> 16) & 0xFF) * c.b) << 16 | kOpaque;
  }
  if (a == 0) return;
  Store(d, a == 255 ? s : BlendWord(s, Load(d), a));
}

Shade ShadeFor(const RasterTexture* tex, const TintColour& c) {
  // White texels tinted are the tint's colour: Ink gives what Copy, Plain and Tint would.
  if (!tex || tex->alphaOnly) return Shade::Ink;
  if (c.word == 0xFFFFFFFFu && c.a == 255) return tex->opaque ? Shade::Copy : Shade::Plain;
  return Shade::Tint;
}

TintColour Tint(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return {r, g, b, a, r | g << 8 | b << 16 | kOpaque}; }

// A row of texels one to one onto pixels (glyphs, unscaled images): four pixels a step.
// Clear texels go through the same blend (it leaves the pixel as it is) rather than being
// skipped: in a glyph clear and inked groups alternate with no pattern a branch could learn.
template <Shade S>
void StraightSpan(uint8_t* d, const uint8_t* t, int n, const TintColour& c) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1), full = _mm_set1_epi16(255);
  const __m128i alphaLanes = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
  const auto m = static_cast<short>(c.a), b = static_cast<short>(c.b), g = static_cast<short>(c.g),
             r = static_cast<short>(c.r);
  const __m128i tint = _mm_set_epi16(m, b, g, r, m, b, g, r);
  auto div255 = [&](__m128i x) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
  };
  // Two pixels as 16-bit lanes: the texel tinted, then over the destination.
  auto half = [&](__m128i s, __m128i dst) {
    if constexpr (S == Shade::Tint) s = div255(_mm_mullo_epi16(s, tint));
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
    s = _mm_or_si128(s, alphaLanes);
    return div255(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(dst, _mm_sub_epi16(full, a))));
  };
  auto four = [&](const uint8_t* texels, uint8_t* pixels) {
    const __m128i tex = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels));
    auto* out = reinterpret_cast<__m128i*>(pixels);
    const __m128i dst = _mm_loadu_si128(out);
    _mm_storeu_si128(out, _mm_packus_epi16(half(_mm_unpacklo_epi8(tex, zero), _mm_unpacklo_epi8(dst, zero)),
                                           half(_mm_unpackhi_epi8(tex, zero), _mm_unpackhi_epi8(dst, zero))));
  };
  for (; i + 4 <= n; i += 4) four(t + i * 4, d + i * 4);
  // The last one to three pixels through the same steps, by way of a copy of four (the
  // texels beyond the row are clear: they leave their pixels as they are).
  if (i < n) {
    alignas(16) uint8_t texels[16] = {}, pixels[16] = {};
    const size_t rest = static_cast<size_t>(n - i) * 4;
    std::memcpy(texels, t + i * 4, rest);
    std::memcpy(pixels, d + i * 4, rest);
    four(texels, pixels);
    std::memcpy(d + i * 4, pixels, rest);
    return;
  }
#endif
  for (; i < n; ++i) Put<S>(d + i * 4, Load(t + i * 4), c);
}

// The same for a row of alpha-only texels (a glyph drawn in its colour): the steps of
// StraightSpan<Tint> on white texels, with the source colour the tint's throughout. An opaque
// tint leaves the texels' alphas as they are (Plain's steps): no multiply for them.
template <bool kOpaqueTint>
void CoverageSpan(uint8_t* d, const uint8_t* t, int n, const TintColour& c) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1), full = _mm_set1_epi16(255);
  const auto m = static_cast<short>(c.a);
  const __m128i ink = _mm_set_epi16(255, static_cast<short>(c.b), static_cast<short>(c.g), static_cast<short>(c.r), 255,
                                    static_cast<short>(c.b), static_cast<short>(c.g), static_cast<short>(c.r));
  const __m128i tintAlpha = _mm_set1_epi16(m);
  auto div255 = [&](__m128i x) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
  };
  // Two pixels as 16-bit lanes, `a` their alphas four lanes each.
  auto half = [&](__m128i a, __m128i dst) {
    if constexpr (!kOpaqueTint) a = div255(_mm_mullo_epi16(a, tintAlpha));
    return div255(_mm_add_epi16(_mm_mullo_epi16(ink, a), _mm_mullo_epi16(dst, _mm_sub_epi16(full, a))));
  };
  auto four = [&](uint32_t word, uint8_t* pixels) {
    const __m128i alphas = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(word)), zero);
    const __m128i pairs = _mm_unpacklo_epi16(alphas, alphas);
    auto* out = reinterpret_cast<__m128i*>(pixels);
    const __m128i dst = _mm_loadu_si128(out);
    _mm_storeu_si128(out, _mm_packus_epi16(half(_mm_unpacklo_epi32(pairs, pairs), _mm_unpacklo_epi8(dst, zero)),
                                           half(_mm_unpackhi_epi32(pairs, pairs), _mm_unpackhi_epi8(dst, zero))));
  };
  for (; i + 4 <= n; i += 4) four(Load(t + i), d + i * 4);
  // The last one to three pixels by way of a copy of four; the texels beyond the row are
  // clear (they leave their pixels as they are) and gathered in a register, not in memory.
  if (i < n) {
    alignas(16) uint8_t pixels[16] = {};
    const size_t rest = static_cast<size_t>(n - i);
    uint32_t word = 0;
    for (size_t k = 0; k < rest; ++k) word |= uint32_t{t[static_cast<size_t>(i) + k]} << (8 * k);
    std::memcpy(pixels, d + i * 4, rest * 4);
    four(word, pixels);
    std::memcpy(d + i * 4, pixels, rest * 4);
    return;
  }
#endif
  for (; i < n; ++i) Put<Shade::Ink>(d + i * 4, AlphaTexels::At(t + i), c);
}

bool Finite(const DrawVertex& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.u) && std::isfinite(v.v);
}

// Values across a triangle: f(x, y) = at0 + dx * (x - x0) + dy * (y - y0).
struct Plane {
  float dx = 0, dy = 0, at0 = 0;
  Plane() = default;
  Plane(const DrawVertex& a, const DrawVertex& b, const DrawVertex& c, float fa, float fb, float fc, float area)
      : dx(((fb - fa) * (c.y - a.y) - (fc - fa) * (b.y - a.y)) / area),
        dy(((fc - fa) * (b.x - a.x) - (fb - fa) * (c.x - a.x)) / area),
        at0(fa) {}
  float At(float x, float y, const DrawVertex& a) const { return at0 + dx * (x - a.x) + dy * (y - a.y); }
};

// One edge of a triangle as a bound on x along a row. The endpoints are taken in one fixed
// order whichever triangle the edge belongs to, so two triangles sharing it compute the same
// crossing and neither leaves a hole nor blends twice.
struct Edge {
  float px, py, qx, qy;
  int side;            // +1: the triangle lies left of the crossing; -1: right of it; 0: horizontal
  bool below = false;  // horizontal: the triangle lies below the edge (a row on it is inside)

  Edge(const DrawVertex& a, const DrawVertex& b, const DrawVertex& third) {
    const bool ordered = a.y < b.y || (a.y == b.y && a.x < b.x);
    const DrawVertex& p = ordered ? a : b;
    const DrawVertex& q = ordered ? b : a;
    px = p.x, py = p.y, qx = q.x, qy = q.y;
    if (p.y == q.y) {
      side = 0;
      below = third.y > p.y;
    } else {
      side = (q.x - p.x) * (third.y - p.y) - (q.y - p.y) * (third.x - p.x) > 0 ? 1 : -1;
    }
  }
  // Narrows [lo, hi) for the row through y; false when the row misses the triangle.
  bool Bound(float y, float& lo, float& hi) const {
    if (side == 0) return below ? y >= py : y < py;
    const float x = px + (y - py) * (qx - px) / (qy - py);
    if (side > 0)
      hi = std::min(hi, x);
    else
      lo = std::max(lo, x);
    return true;
  }
};

}  // namespace

void SoftRaster::SetTarget(uint8_t* pixels, int width, int height) {
  pixels_ = pixels;
  width_ = width;
  height_ = height;
  columns_.reserve(static_cast<size_t>(std::max(width, 1)));  // a row's worth: drawing never allocates
  SetClip(nullptr);
}

void SoftRaster::SetClip(const PixelRect* clip) {
  PixelRect c{0, 0, width_, height_};
  if (clip) {
    const int x0 = std::max(clip->x, 0), y0 = std::max(clip->y, 0);
    const int x1 = std::min(clip->x + clip->w, width_), y1 = std::min(clip->y + clip->h, height_);
    c = {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
  }
  clip_ = c;
}

void SoftRaster::Fill(const PixelRect& area, uint8_t r, uint8_t g, uint8_t b) {
  const int x0 = std::max(area.x, clip_.x), x1 = std::min(area.x + area.w, clip_.x + clip_.w);
  const int y0 = std::max(area.y, clip_.y), y1 = std::min(area.y + area.h, clip_.y + clip_.h);
  if (x0 >= x1 || y0 >= y1) return;
  const size_t stride = static_cast<size_t>(width_) * 4, bytes = static_cast<size_t>(x1 - x0) * 4;
  uint8_t* first = pixels_ + static_cast<size_t>(y0) * stride + static_cast<size_t>(x0) * 4;
  const uint32_t word = Tint(r, g, b, 255).word;
  for (int x = x0; x < x1; ++x) Store(first + static_cast<size_t>(x - x0) * 4, word);
  for (int y = y0 + 1; y < y1; ++y) std::memcpy(first + static_cast<size_t>(y - y0) * stride, first, bytes);
}

namespace {

// The nearest texel to each output pixel's centre along one axis: output pixel k of a run of
// `dst` pixels over `src` texels takes texel (2k + 1) * src / (2 * dst). Stepped pixel by
// pixel with the quotient and remainder carried over, so a quad costs no division per row or
// column (64-bit divisions were a large part of a small quad's cost) and the texels chosen
// are exactly those of the division.
class NearestTexel {
 public:
  NearestTexel(int first, int src, int dst)
      : den_(2 * static_cast<int64_t>(dst)),
        stepQ_(2 * static_cast<int64_t>(src) / den_),
        stepR_(2 * static_cast<int64_t>(src) % den_) {
    const int64_t n = (2 * static_cast<int64_t>(first) + 1) * src;
    q_ = n / den_;
    r_ = n % den_;
  }
  int value() const { return static_cast<int>(q_); }
  // Without a branch: whether the remainder carries follows no pattern a branch could learn.
  void Next() {
    r_ += stepR_;
    const int64_t carry = r_ >= den_ ? 1 : 0;
    r_ -= carry * den_;
    q_ += stepQ_ + carry;
  }

 private:
  int64_t den_, stepQ_, stepR_, q_ = 0, r_ = 0;
};

// The texture rows a quad samples, top to bottom of the quad; one to one when the quad is
// as tall as its source.
class TexelRows {
 public:
  TexelRows(const RasterTexture& tex, size_t texelBytes, const PixelRect& src, int first, int dst, bool flip)
      : bottom_(tex.pixels + static_cast<size_t>(tex.height - 1) * static_cast<size_t>(tex.width) * texelBytes),
        stride_(static_cast<size_t>(tex.width) * texelBytes),
        sy_(src.y),
        sh_(src.h),
        flip_(flip),
        step_(first, src.h, dst) {}
  const uint8_t* Next() {
    int r = step_.value();
    step_.Next();
    if (flip_) r = sh_ - 1 - r;
    return bottom_ - static_cast<size_t>(sy_ + r) * stride_;
  }

 private:
  const uint8_t* bottom_;
  size_t stride_;
  int sy_, sh_;
  bool flip_;
  NearestTexel step_;
};

// The rows of a quad: `columns` holds each output column's texel offset in a texture row
// (only the first when the row is copied one to one: `straight`).
struct QuadSpan {
  uint8_t* out;  // the first row's first pixel
  size_t stride;
  int rows, n;
  const int* columns;
  bool straight;
};

// A scaled row of an opaque texture: texels picked through the column table, four put down
// with one store.
void CopyGathered(uint8_t* d, const uint8_t* src, const int* columns, int n) {
  int i = 0;
#if defined(__SSE2__)
  auto texel = [&](int k) { return _mm_cvtsi32_si128(static_cast<int>(Load(src + columns[k]))); };
  for (; i + 4 <= n; i += 4) {
    const __m128i lo = _mm_unpacklo_epi32(texel(i), texel(i + 1)), hi = _mm_unpacklo_epi32(texel(i + 2), texel(i + 3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i * 4), _mm_unpacklo_epi64(lo, hi));
  }
#endif
  for (; i < n; ++i) Store(d + i * 4, Load(src + columns[i]));
}

template <Shade S, class Texels>
void QuadRowsWith(const QuadSpan& q, TexelRows& rows, const TintColour& c) {
  const uint8_t* last = nullptr;
  for (int y = 0; y < q.rows; ++y) {
    const uint8_t* src = rows.Next();
    uint8_t* d = q.out + static_cast<size_t>(y) * q.stride;
    if constexpr (S == Shade::Copy) {
      // A stretched picture repeats texture rows: the row just copied is copied again.
      if (src == last) {
        std::memcpy(d, d - q.stride, static_cast<size_t>(q.n) * 4);
        continue;
      }
      last = src;
    }
    if (q.straight) {
      if constexpr (std::is_same_v<Texels, AlphaTexels>)
        c.a == 255 ? CoverageSpan<true>(d, src + q.columns[0], q.n, c)
                   : CoverageSpan<false>(d, src + q.columns[0], q.n, c);
      else if constexpr (S == Shade::Copy)
        std::memcpy(d, src + q.columns[0], static_cast<size_t>(q.n) * 4);
      else
        StraightSpan<S>(d, src + q.columns[0], q.n, c);
      continue;
    }
    if constexpr (S == Shade::Copy)
      CopyGathered(d, src, q.columns, q.n);
    else
      for (int i = 0; i < q.n; ++i, d += 4) Put<S>(d, Texels::At(src + q.columns[i]), c);
  }
}

}  // namespace

PixelRect SoftRaster::Pixels(const Quad& q) {
  if (q.a == 0) return {};
  constexpr float kFar = 1e8f;  // beyond any screen: such a quad is a content fault, not drawn
  if (!(std::fabs(q.x) < kFar && std::fabs(q.y) < kFar && q.w < kFar && q.h < kFar)) return {};
  // Whole pixels as SDL's renderer takes a rectangle: corner and size truncated.
  const PixelRect r{static_cast<int>(q.x), static_cast<int>(q.y), static_cast<int>(q.w), static_cast<int>(q.h)};
  return r.w > 0 && r.h > 0 ? r : PixelRect{};
}

void SoftRaster::DrawQuad(const RasterTexture* tex, const Quad& q) {
  const PixelRect px = Pixels(q);
  const int dx = px.x, dy = px.y, dw = px.w, dh = px.h;
  if (dw <= 0 || dh <= 0) return;
  const int x0 = std::max(dx, clip_.x), x1 = std::min(dx + dw, clip_.x + clip_.w);
  const int y0 = std::max(dy, clip_.y), y1 = std::min(dy + dh, clip_.y + clip_.h);
  if (x0 >= x1 || y0 >= y1) return;
  const size_t stride = static_cast<size_t>(width_) * 4;
  const TintColour c = Tint(q.r, q.g, q.b, q.a);
  QuadSpan span{pixels_ + static_cast<size_t>(y0) * stride + static_cast<size_t>(x0) * 4,
                stride,
                y1 - y0,
                x1 - x0,
                nullptr,
                false};
  if (!tex) {
    for (int y = 0; y < span.rows; ++y) {
      uint8_t* d = span.out + static_cast<size_t>(y) * stride;
      for (int i = 0; i < span.n; ++i, d += 4) Put<Shade::Ink>(d, 0xFFFFFFFFu, c);
    }
    return;
  }
  // The source rectangle kept inside the texture.
  const int sx = std::clamp(q.src.x, 0, tex->width), sy = std::clamp(q.src.y, 0, tex->height);
  const int sw = std::min(q.src.x + q.src.w, tex->width) - sx, sh = std::min(q.src.y + q.src.h, tex->height) - sy;
  if (sw <= 0 || sh <= 0) return;
  const int texelBytes = tex->alphaOnly ? 1 : 4;
  span.straight = sw == dw && !q.flipX;
  if (span.straight) {
    columns_.assign(1, (sx + x0 - dx) * texelBytes);
  } else {
    columns_.resize(static_cast<size_t>(span.n));
    NearestTexel col(x0 - dx, sw, dw);
    for (int& offset : columns_) {
      offset = (sx + (q.flipX ? sw - 1 - col.value() : col.value())) * texelBytes;
      col.Next();
    }
  }
  span.columns = columns_.data();
  TexelRows rows(*tex, static_cast<size_t>(texelBytes), {sx, sy, sw, sh}, y0 - dy, dh, q.flipY);
  if (tex->alphaOnly) return QuadRowsWith<Shade::Ink, AlphaTexels>(span, rows, c);
  switch (ShadeFor(tex, c)) {
    case Shade::Copy:
      return QuadRowsWith<Shade::Copy, RgbaTexels>(span, rows, c);
    case Shade::Plain:
      return QuadRowsWith<Shade::Plain, RgbaTexels>(span, rows, c);
    case Shade::Ink:
      return QuadRowsWith<Shade::Ink, RgbaTexels>(span, rows, c);
    case Shade::Tint:
      return QuadRowsWith<Shade::Tint, RgbaTexels>(span, rows, c);
  }
}

namespace {

// One row of a triangle with texture coordinates stepping across it. When both ends of the
// row lie inside the texture every texel between them does too, and the row steps in 16.16
// fixed point without clamping: the coordinates are truncated toward zero, so the steps never
// carry a texel past either end (the margins cover the rounding of the ends themselves).
template <Shade S, class Texels>
void TriangleSpan(uint8_t* d, int n, float u, float v, float du, float dv, const RasterTexture& tex,
                  const TintColour& c) {
  const size_t texStride = static_cast<size_t>(tex.width) * Texels::kBytes;
  const uint8_t* bottom = tex.pixels + static_cast<size_t>(tex.height - 1) * texStride;
  const float last = static_cast<float>(n - 1);
  const float uEnd = u + du * last, vEnd = v + dv * last;
  const float w = static_cast<float>(tex.width), h = static_cast<float>(tex.height);
  constexpr float kMargin = 1e-3f;
  if (std::min(u, uEnd) >= kMargin && std::max(u, uEnd) < w - kMargin && std::min(v, vEnd) >= kMargin &&
      std::max(v, vEnd) < h - kMargin) {
    auto fixed = [](float f) { return static_cast<int32_t>(f * 65536.0f); };
    int32_t fu = fixed(u), fv = fixed(v);
    const int32_t fdu = fixed(du), fdv = fixed(dv);
    for (int i = 0; i < n; ++i, d += 4, fu += fdu, fv += fdv)
      Put<S>(d,
             Texels::At(bottom - static_cast<size_t>(fv >> 16) * texStride +
                        static_cast<size_t>(fu >> 16) * Texels::kBytes),
             c);
    return;
  }
  const float maxU = w - 0.5f, maxV = h - 0.5f;
  for (int i = 0; i < n; ++i, d += 4, u += du, v += dv) {
    const int tx = static_cast<int>(std::clamp(u, 0.0f, maxU)), ty = static_cast<int>(std::clamp(v, 0.0f, maxV));
    Put<S>(d, Texels::At(bottom - static_cast<size_t>(ty) * texStride + static_cast<size_t>(tx) * Texels::kBytes), c);
  }
}

}  // namespace

bool SoftRaster::TriangleRows(const DrawVertex& v0, const DrawVertex& v1, const DrawVertex& v2, int& top, int& bottom) {
  if (!Finite(v0) || !Finite(v1) || !Finite(v2)) return false;
  const float area = (v1.x - v0.x) * (v2.y - v0.y) - (v2.x - v0.x) * (v1.y - v0.y);
  if (!(std::fabs(area) > 1e-6f)) return false;
  if (v0.a == 0 && v1.a == 0 && v2.a == 0) return false;
  top = static_cast<int>(std::floor(std::max(std::min({v0.y, v1.y, v2.y}), -1.0f)));
  bottom = static_cast<int>(std::ceil(std::min(std::max({v0.y, v1.y, v2.y}), 1e8f)));
  return top < bottom;
}

void SoftRaster::DrawTriangle(const RasterTexture* tex, const DrawVertex& v0, const DrawVertex& v1,
                              const DrawVertex& v2) {
  int top = 0, bottom = 0;
  if (!TriangleRows(v0, v1, v2, top, bottom)) return;
  const float area = (v1.x - v0.x) * (v2.y - v0.y) - (v2.x - v0.x) * (v1.y - v0.y);
  const bool flat = v0.r == v1.r && v0.r == v2.r && v0.g == v1.g && v0.g == v2.g && v0.b == v1.b && v0.b == v2.b &&
                    v0.a == v1.a && v0.a == v2.a;
  const float fx0 = std::min({v0.x, v1.x, v2.x}), fx1 = std::max({v0.x, v1.x, v2.x});
  const int y0 = std::max(clip_.y, top), y1 = std::min(clip_.y + clip_.h, bottom);
  const int cx0 = std::max(clip_.x, static_cast<int>(std::floor(std::max(fx0, -1.0f)))),
            cx1 = std::min(clip_.x + clip_.w, static_cast<int>(std::ceil(std::min(fx1, 1e8f))));
  if (y0 >= y1 || cx0 >= cx1) return;
  const Edge edges[3] = {Edge(v0, v1, v2), Edge(v1, v2, v0), Edge(v2, v0, v1)};
  Plane u, v, pr, pg, pb, pa;
  if (tex) {
    u = Plane(v0, v1, v2, v0.u * tex->width, v1.u * tex->width, v2.u * tex->width, area);
    v = Plane(v0, v1, v2, v0.v * tex->height, v1.v * tex->height, v2.v * tex->height, area);
  }
  if (!flat) {
    pr = Plane(v0, v1, v2, v0.r, v1.r, v2.r, area);
    pg = Plane(v0, v1, v2, v0.g, v1.g, v2.g, area);
    pb = Plane(v0, v1, v2, v0.b, v1.b, v2.b, area);
    pa = Plane(v0, v1, v2, v0.a, v1.a, v2.a, area);
  }
  auto byte = [](float f) { return static_cast<uint32_t>(std::clamp(f + 0.5f, 0.0f, 255.0f)); };
  const TintColour flatColour = Tint(v0.r, v0.g, v0.b, v0.a);
  const Shade shade = ShadeFor(tex, flatColour);
  static const uint32_t white = 0xFFFFFFFFu;
  const size_t stride = static_cast<size_t>(width_) * 4;
  for (int y = y0; y < y1; ++y) {
    const float py = static_cast<float>(y) + 0.5f;
    float lo = -1e9f, hi = 1e9f;
    bool inside = true;
    for (const Edge& e : edges) inside = e.Bound(py, lo, hi) && inside;
    if (!inside) continue;
    // Centres at or right of `lo`, left of `hi`.
    const int xa = std::max(cx0, static_cast<int>(std::ceil(std::max(lo, -2.0f) - 0.5f)));
    const int xb = std::min(cx1, static_cast<int>(std::ceil(std::min(hi, 1e8f) - 0.5f)));
    if (xa >= xb) continue;
    uint8_t* d = pixels_ + static_cast<size_t>(y) * stride + static_cast<size_t>(xa) * 4;
    const float px = static_cast<float>(xa) + 0.5f;
    if (flat && tex) {
      const float su = u.At(px, py, v0), sv = v.At(px, py, v0);
      if (tex->alphaOnly) {
        TriangleSpan<Shade::Ink, AlphaTexels>(d, xb - xa, su, sv, u.dx, v.dx, *tex, flatColour);
        continue;
      }
      switch (shade) {
        case Shade::Copy:
          TriangleSpan<Shade::Copy, RgbaTexels>(d, xb - xa, su, sv, u.dx, v.dx, *tex, flatColour);
          break;
        case Shade::Plain:
          TriangleSpan<Shade::Plain, RgbaTexels>(d, xb - xa, su, sv, u.dx, v.dx, *tex, flatColour);
          break;
        case Shade::Ink:
          TriangleSpan<Shade::Ink, RgbaTexels>(d, xb - xa, su, sv, u.dx, v.dx, *tex, flatColour);
          break;
        case Shade::Tint:
          TriangleSpan<Shade::Tint, RgbaTexels>(d, xb - xa, su, sv, u.dx, v.dx, *tex, flatColour);
          break;
      }
      continue;
    }
    if (flat) {
      for (int x = xa; x < xb; ++x, d += 4) Put<Shade::Ink>(d, white, flatColour);
      continue;
    }
    // Colours that differ across the triangle: the slow, rare case.
    for (int x = xa; x < xb; ++x, d += 4) {
      const float cx = static_cast<float>(x) + 0.5f;
      const TintColour c =
          Tint(byte(pr.At(cx, py, v0)), byte(pg.At(cx, py, v0)), byte(pb.At(cx, py, v0)), byte(pa.At(cx, py, v0)));
      if (!tex) {
        Put<Shade::Ink>(d, white, c);
        continue;
      }
      const int tx = std::clamp(static_cast<int>(std::floor(u.At(cx, py, v0))), 0, tex->width - 1);
      const int ty = std::clamp(static_cast<int>(std::floor(v.At(cx, py, v0))), 0, tex->height - 1);
      const size_t texel =
          static_cast<size_t>(tex->height - 1 - ty) * static_cast<size_t>(tex->width) + static_cast<size_t>(tx);
      Put<Shade::Tint>(
          d, tex->alphaOnly ? AlphaTexels::At(tex->pixels + texel) : RgbaTexels::At(tex->pixels + texel * 4), c);
    }
  }
}

}  // namespace engine
