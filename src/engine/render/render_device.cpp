#include "engine/render/render_device.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/content/texture2d.h"
#include "engine/core/log.h"
#include "engine/io/image.h"
#include "engine/render/screen_capture.h"

namespace engine {

static_assert(sizeof(DrawVertex) == sizeof(SDL_Vertex), "DrawVertex must match SDL_Vertex");

namespace {

// The software devices of this thread holding draws not yet put down, linked through the
// devices themselves. Per thread, so that a texture changed on another thread (a loader's)
// never reaches into them; a plain pointer, which no thread-exit destructor ends, so that a
// device destroyed after them (a static engine's, at exit) can still leave the list.
thread_local RenderDevice* keepingDevices = nullptr;

// Renderers that report no limit still get one: a texture this large is a content fault
// (the picture decoder refuses larger files before decoding them).
constexpr int kTextureSizeCap = kMaxImageSide;

uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

int MaxTextureSize(SDL_Renderer* r) {
  SDL_RendererInfo info{};
  int m = 0;
  if (SDL_GetRendererInfo(r, &info) == 0) m = std::min(info.max_texture_width, info.max_texture_height);
  return m > 0 ? std::min(m, kTextureSizeCap) : kTextureSizeCap;
}

}  // namespace

std::unique_ptr<RenderDevice> RenderDevice::CreateSoftware(FrameBuffer& target, std::string* /*error*/) {
  std::unique_ptr<RenderDevice> d(new RenderDevice());
  d->software_ = true;
  d->target_ = &target;
  d->targetPixels_ = target.rgba.data();
  d->width_ = target.width;
  d->height_ = target.height;
  d->maxTextureSize_ = kTextureSizeCap;
  d->raster_.SetTarget(target.rgba.data(), target.width, target.height);
  Texture2D::SetChangeHook(&RenderDevice::BeforeTextureChange);
  return d;
}

std::unique_ptr<RenderDevice> RenderDevice::CreateForWindow(SDL_Window* window, std::string* error) {
  std::unique_ptr<RenderDevice> d(new RenderDevice());
  d->window_ = window;
  d->renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
  if (!d->renderer_) d->renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!d->renderer_) {
    if (error) *error = std::string("SDL could not make a renderer for the window: ") + SDL_GetError();
    return nullptr;
  }
  d->maxTextureSize_ = MaxTextureSize(d->renderer_);
  SDL_SetRenderDrawBlendMode(d->renderer_, SDL_BLENDMODE_BLEND);
  return d;
}

RenderDevice::~RenderDevice() {
  Unkeep();  // what it kept is dropped with it
  for (auto& [key, slot] : textures_)
    if (slot.texture) SDL_DestroyTexture(slot.texture);
  if (frame_) SDL_DestroyTexture(frame_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
}

bool RenderDevice::DrawsInto(const FrameBuffer& fb) const {
  return software_ && targetPixels_ == fb.rgba.data() && width_ == fb.width && height_ == fb.height;
}

void RenderDevice::EnsureFrameTarget() {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  w = std::max(w, 1);
  h = std::max(h, 1);
  if (frame_ && w == width_ && h == height_) return;
  if (frame_) SDL_DestroyTexture(frame_);
  width_ = w;
  height_ = h;
  frame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!frame_)
    Log::Warningf("renderer: no target texture for the window ({}); frames cannot be read back", SDL_GetError());
}

void RenderDevice::BeginFrame() {
  if (window_) {
    SDL_SetRenderTarget(renderer_, nullptr);
    EnsureFrameTarget();
    if (frame_) SDL_SetRenderTarget(renderer_, frame_);
  }
  hasClip_ = false;
  if (software_) {
    // A whole frame nobody read is covered by this frame's clear; one given up half way (an
    // error) still goes down in order.
    if (frameEnded_)
      DropDraws();
    else
      FinishDraws();
    frameEnded_ = false;
    cleared_ = true;  // by the Clear below
    raster_.SetClip(nullptr);
  } else {
    SDL_RenderSetClipRect(renderer_, nullptr);
  }
  Clear({0, 0, width_, height_}, {0, 0, 0, 1});
}

void RenderDevice::SetClip(const PixelRect* clip) {
  if ((clip == nullptr) == !hasClip_ && (!clip || *clip == clip_)) return;
  Flush();
  hasClip_ = clip != nullptr;
  if (software_) {
    if (clip) clip_ = *clip;
    raster_.SetClip(clip);
  } else if (clip) {
    clip_ = *clip;
    SDL_Rect r{clip->x, clip->y, std::max(clip->w, 0), std::max(clip->h, 0)};
    // An empty clip would mean "no clip" to SDL: keep one pixel off-screen instead.
    if (r.w == 0 || r.h == 0) r = {-2, -2, 1, 1};
    SDL_RenderSetClipRect(renderer_, &r);
  } else {
    SDL_RenderSetClipRect(renderer_, nullptr);
  }
}

void RenderDevice::Clear(const PixelRect& area, const glm::vec4& c) {
  if (software_) {
    frameEnded_ = false;
    return raster_.Fill(area, Byte(c.r), Byte(c.g), Byte(c.b));
  }
  Flush();
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, Byte(c.r), Byte(c.g), Byte(c.b), 255);
  SDL_Rect r{area.x, area.y, area.w, area.h};
  SDL_RenderFillRect(renderer_, &r);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

RenderDevice::TextureSlot* RenderDevice::Upload(const std::shared_ptr<Texture2D>& tex) {
  TextureSlot& slot = textures_[tex.get()];
  if (slot.asset.lock() != tex) {  // a new texture, or a new one at a freed one's address
    if (slot.texture) SDL_DestroyTexture(slot.texture);
    slot = TextureSlot{};
    slot.asset = tex;
  }
  if (slot.refused) return nullptr;
  const int w = tex->width(), h = tex->height();
  const size_t bpp = static_cast<size_t>(tex->bytesPerPixel());
  if (w <= 0 || h <= 0 || tex->pixels().size() < static_cast<size_t>(w) * static_cast<size_t>(h) * bpp) return nullptr;
  if (w > maxTextureSize_ || h > maxTextureSize_) {
    slot.refused = true;
    Log::Warningf("renderer: texture '{}' is {}x{}, larger than the renderer's {}x{}: not drawn", tex->GetName(), w, h,
                  maxTextureSize_, maxTextureSize_);
    return nullptr;
  }
  if (slot.revision == tex->revision() && (software_ || slot.texture)) return &slot;
  slot.revision = tex->revision();
  // Opaque textures are copied rather than blended; the scan stops at the first clear texel.
  const ZeroedBytes& px = tex->pixels();
  slot.opaque = true;
  for (size_t i = bpp - 1; i < px.size() && slot.opaque; i += bpp) slot.opaque = px[i] == 255;
  if (software_) return &slot;  // the rasteriser samples the asset's own pixels
  int tw = 0, th = 0;
  if (slot.texture && SDL_QueryTexture(slot.texture, nullptr, nullptr, &tw, &th) == 0 && (tw != w || th != h)) {
    SDL_DestroyTexture(slot.texture);
    slot.texture = nullptr;
  }
  if (!slot.texture) {
    slot.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!slot.texture) {
      slot.refused = true;
      Log::Warningf("renderer: texture '{}' ({}x{}) could not be made: {}", tex->GetName(), w, h, SDL_GetError());
      return nullptr;
    }
    SDL_SetTextureBlendMode(slot.texture, SDL_BLENDMODE_BLEND);
  }
  // Textures keep their bottom row first; SDL wants the top row first, and RGBA: SDL's
  // renderer has no alpha-only format, so a glyph atlas is widened here, once per upload.
  const size_t row = static_cast<size_t>(w) * 4;
  scratch_.resize(row * static_cast<size_t>(h));
  tex->CopyRowsAsRgba(scratch_.data());
  SDL_UpdateTexture(slot.texture, nullptr, scratch_.data(), static_cast<int>(row));
  return &slot;
}

namespace {

// Two triangles that make an axis-aligned rectangle of one colour, with texture
// coordinates that follow the axes: what nearly every UI quad is. SDL draws those as a
// (scaled) copy, many times faster in software than two triangles.
struct QuadCopy {
  SDL_FRect dst;
  float u0, v0, u1, v1;  // at dst's left/top and right/bottom edges
  const DrawVertex* colour;
};

bool SameColour(const DrawVertex& a, const DrawVertex& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// The quads the UI's meshes make (corners lower-left, upper-left, upper-right, lower-right;
// triangles 0 1 2 and 2 3 0), seen without rotation: told in a few comparisons.
bool AsUiQuad(const DrawVertex* v, const int* idx, QuadCopy& q) {
  const int s = idx[0];
  if (idx[1] != s + 1 || idx[2] != s + 2 || idx[3] != s + 2 || idx[4] != s + 3 || idx[5] != s) return false;
  const DrawVertex &a = v[s], &b = v[s + 1], &c = v[s + 2], &d = v[s + 3];
  if (a.x != b.x || c.x != d.x || a.y != d.y || b.y != c.y) return false;
  if (a.u != b.u || c.u != d.u || a.v != d.v || b.v != c.v) return false;
  if (!SameColour(a, b) || !SameColour(a, c) || !SameColour(a, d)) return false;
  // Which corners are on the screen's left and top (the screen's y runs down).
  const bool cLeft = c.x < a.x, bTop = b.y < a.y;
  const float x0 = cLeft ? c.x : a.x, x1 = cLeft ? a.x : c.x, y0 = bTop ? b.y : a.y, y1 = bTop ? a.y : b.y;
  if (!(x1 - x0 > 0) || !(y1 - y0 > 0)) return false;
  q.u0 = cLeft ? c.u : a.u;
  q.u1 = cLeft ? a.u : c.u;
  q.v0 = bTop ? b.v : a.v;
  q.v1 = bTop ? a.v : b.v;
  q.dst = {x0, y0, x1 - x0, y1 - y0};
  q.colour = &a;
  return true;
}

bool AsQuad(const DrawVertex* v, const int* idx, QuadCopy& q) {
  if (AsUiQuad(v, idx, q)) return true;
  int ids[4], n = 0;
  for (int i = 0; i < 6; ++i) {
    bool seen = false;
    for (int k = 0; k < n; ++k) seen = seen || ids[k] == idx[i];
    if (!seen) {
      if (n == 4) return false;
      ids[n++] = idx[i];
    }
  }
  if (n != 4) return false;
  float x0 = v[ids[0]].x, x1 = x0, y0 = v[ids[0]].y, y1 = y0;
  for (int id : ids) {
    x0 = std::min(x0, v[id].x);
    x1 = std::max(x1, v[id].x);
    y0 = std::min(y0, v[id].y);
    y1 = std::max(y1, v[id].y);
  }
  if (x1 - x0 <= 0 || y1 - y0 <= 0) return false;
  bool corner[4] = {false, false, false, false};
  const DrawVertex* c = &v[ids[0]];
  for (int id : ids) {
    const DrawVertex& p = v[id];
    if (p.r != c->r || p.g != c->g || p.b != c->b || p.a != c->a) return false;
    const bool left = p.x == x0, right = p.x == x1, top = p.y == y0, bottom = p.y == y1;
    if (!(left || right) || !(top || bottom)) return false;
    corner[(right ? 1 : 0) + (bottom ? 2 : 0)] = true;
    if (left && top) q.u0 = p.u, q.v0 = p.v;
    if (right && bottom) q.u1 = p.u, q.v1 = p.v;
  }
  if (!(corner[0] && corner[1] && corner[2] && corner[3])) return false;
  // The other two corners must agree with an axis-aligned mapping.
  for (int id : ids) {
    const DrawVertex& p = v[id];
    const float eu = p.x == x0 ? q.u0 : q.u1, ev = p.y == y0 ? q.v0 : q.v1;
    if (std::fabs(p.u - eu) > 1e-5f || std::fabs(p.v - ev) > 1e-5f) return false;
  }
  q.dst = {x0, y0, x1 - x0, y1 - y0};
  q.colour = c;
  return true;
}

// The texel rectangle a quad copies, with the flips its texture coordinates ask for.
bool QuadSource(QuadCopy& q, int tw, int th, PixelRect& src, bool& flipX, bool& flipY) {
  flipX = q.u1 < q.u0;
  flipY = q.v1 < q.v0;
  if (flipX) std::swap(q.u0, q.u1);
  if (flipY) std::swap(q.v0, q.v1);
  src.x = static_cast<int>(std::lround(q.u0 * static_cast<float>(tw)));
  src.y = static_cast<int>(std::lround(q.v0 * static_cast<float>(th)));
  src.w = static_cast<int>(std::lround(q.u1 * static_cast<float>(tw))) - src.x;
  src.h = static_cast<int>(std::lround(q.v1 * static_cast<float>(th))) - src.y;
  // A quad over less than half a texel still shows that texel (a sliver of a repeated
  // texture at its seam), rather than leaving a gap.
  if (src.w <= 0 && q.u1 > q.u0) src.x = std::min(src.x, tw - 1), src.w = 1;
  if (src.h <= 0 && q.v1 > q.v0) src.y = std::min(src.y, th - 1), src.h = 1;
  return src.w > 0 && src.h > 0;
}

}  // namespace

void RenderDevice::Draw(const std::shared_ptr<Texture2D>& texture, const DrawVertex* vertices, int vertexCount,
                        const int* indices, int indexCount) {
  if (vertexCount <= 0 || indexCount <= 0) return;
  if (hasClip_ && (clip_.w <= 0 || clip_.h <= 0)) return;
  TextureSlot* slot = nullptr;
  if (texture && !texture->IsDestroyed()) {
    slot = Upload(texture);
    if (!slot) return;
  }
  for (int i = 0; i < indexCount; ++i)
    if (indices[i] < 0 || indices[i] >= vertexCount) return;  // a broken mesh never reads past its vertices
  if (software_) return DrawSoftware(slot ? texture : nullptr, slot, vertices, indices, indexCount);
  SDL_Texture* t = slot ? slot->texture : nullptr;
  int tw = 1, th = 1;
  if (t) SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
  int i = 0;
  for (; i + 6 <= indexCount; i += 6) {
    QuadCopy q;
    if (!AsQuad(vertices, indices + i, q)) {
      Gather(t, vertices, indices + i, 6);
      continue;
    }
    const DrawVertex& c = *q.colour;
    if (c.a == 0) continue;  // draws nothing
    Flush();
    if (!t) {
      SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
      SDL_RenderFillRectF(renderer_, &q.dst);
      continue;
    }
    PixelRect src;
    bool flipX = false, flipY = false;
    if (!QuadSource(q, tw, th, src, flipX, flipY)) continue;
    const SDL_Rect sr{src.x, src.y, src.w, src.h};
    const int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    SDL_SetTextureColorMod(t, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(t, c.a);
    if (flip == SDL_FLIP_NONE)
      SDL_RenderCopyF(renderer_, t, &sr, &q.dst);
    else
      SDL_RenderCopyExF(renderer_, t, &sr, &q.dst, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
  }
  if (i < indexCount) Gather(t, vertices, indices + i, indexCount - i);
}

void RenderDevice::FinishDraws() {
  if (raster_.pending() && target_) {
    // Draws over a blank buffer: the whole of it, when they start with a clear of it; else
    // the black it stands for goes down first.
    if (!cleared_) target_->Settle();
    target_->blank = false;
  }
  raster_.Finish();
  DropDraws();
}

void RenderDevice::DropDraws() {
  raster_.Discard();
  cleared_ = false;
  for (const auto& tex : held_) {
    auto it = textures_.find(tex.get());
    if (it != textures_.end()) it->second.held = false;
  }
  held_.clear();
  Unkeep();
}

void RenderDevice::Keep() {
  if (kept_) return;
  nextKept_ = keepingDevices;
  keepingDevices = this;
  kept_ = true;
}

void RenderDevice::Unkeep() {
  if (!kept_) return;
  for (RenderDevice** at = &keepingDevices; *at; at = &(*at)->nextKept_)
    if (*at == this) {
      *at = nextKept_;
      break;
    }
  nextKept_ = nullptr;
  kept_ = false;
}

void RenderDevice::BeforeTextureChange(const Texture2D& texture) {
  // Without a copy (this runs for every SetPixel): finishing takes that device off the
  // list, so the next one is read first.
  for (RenderDevice* d = keepingDevices; d;) {
    RenderDevice* next = d->nextKept_;
    auto it = d->textures_.find(&texture);
    if (it != d->textures_.end() && it->second.held) d->FinishDraws();
    d = next;
  }
}

void RenderDevice::DrawSoftware(const std::shared_ptr<Texture2D>& texture, TextureSlot* slot,
                                const DrawVertex* vertices, const int* indices, int indexCount) {
  frameEnded_ = false;
  Keep();
  if (texture && !slot->held) {
    held_.push_back(texture);
    slot->held = true;
  }
  RasterTexture tex;
  if (texture)
    tex = {texture->pixels().data(), texture->width(), texture->height(), slot->opaque,
           texture->format() == TextureFormat::Alpha8};
  const RasterTexture* t = texture ? &tex : nullptr;
  int i = 0;
  for (; i + 6 <= indexCount; i += 6) {
    QuadCopy q;
    if (!AsQuad(vertices, indices + i, q)) {
      for (int k = i; k < i + 6; k += 3)
        raster_.DrawTriangle(t, vertices[indices[k]], vertices[indices[k + 1]], vertices[indices[k + 2]]);
      continue;
    }
    const DrawVertex& c = *q.colour;
    SoftRaster::Quad quad{q.dst.x, q.dst.y, q.dst.w, q.dst.h, {}, false, false, c.r, c.g, c.b, c.a};
    if (t && !QuadSource(q, tex.width, tex.height, quad.src, quad.flipX, quad.flipY)) continue;
    raster_.DrawQuad(t, quad);
  }
  for (; i + 3 <= indexCount; i += 3)
    raster_.DrawTriangle(t, vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]]);
}

void RenderDevice::Gather(SDL_Texture* t, const DrawVertex* vertices, const int* indices, int indexCount) {
  if (t != batchTexture_) {
    Flush();
    batchTexture_ = t;
  }
  // Each call's vertices again: simple, and the batch stays bounded by what is drawn.
  const int base = static_cast<int>(vertices_.size());
  for (int i = 0; i < indexCount; ++i) {
    vertices_.push_back(vertices[indices[i]]);
    indices_.push_back(base + i);
  }
}

void RenderDevice::Flush() {
  if (!indices_.empty() && batchTexture_) {
    SDL_SetTextureColorMod(batchTexture_, 255, 255, 255);
    SDL_SetTextureAlphaMod(batchTexture_, 255);
  }
  if (!indices_.empty())
    SDL_RenderGeometry(renderer_, batchTexture_, reinterpret_cast<const SDL_Vertex*>(vertices_.data()),
                       static_cast<int>(vertices_.size()), indices_.data(), static_cast<int>(indices_.size()));
  vertices_.clear();
  indices_.clear();
}

void RenderDevice::EndFrame() {
  if (software_) {
    frameEnded_ = true;
    if (!putDownOnRead_) FinishDraws();
    return;
  }
  Flush();
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_RenderSetClipRect(renderer_, nullptr);
  if (frame_) SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

bool RenderDevice::ReadPixels(FrameBuffer& out) {
  if (software_) {  // the frame buffer is the picture
    FinishDraws();
    return true;
  }
  if (!frame_) return false;
  out.Resize(width_, height_);
  SDL_SetRenderTarget(renderer_, frame_);
  bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, out.rgba.data(), width_ * 4) == 0;
  SDL_SetRenderTarget(renderer_, nullptr);
  return ok;
}

void RenderDevice::SweepTextures() {
  for (auto it = textures_.begin(); it != textures_.end();) {
    auto tex = it->second.asset.lock();
    if (!tex || tex->IsDestroyed()) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine
