#include "engine/render/render_device.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "engine/content/texture2d.h"
#include "engine/core/log.h"
#include "engine/render/screen_capture.h"

namespace engine {

static_assert(sizeof(DrawVertex) == sizeof(SDL_Vertex), "DrawVertex must match SDL_Vertex");

namespace {

// Renderers that report no limit still get one: a texture this large is a content fault.
constexpr int kTextureSizeCap = 8192;

uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

int MaxTextureSize(SDL_Renderer* r) {
  SDL_RendererInfo info{};
  int m = 0;
  if (SDL_GetRendererInfo(r, &info) == 0) m = std::min(info.max_texture_width, info.max_texture_height);
  return m > 0 ? std::min(m, kTextureSizeCap) : kTextureSizeCap;
}

}  // namespace

std::unique_ptr<RenderDevice> RenderDevice::CreateSoftware(FrameBuffer& target, std::string* error) {
  std::unique_ptr<RenderDevice> d(new RenderDevice());
  d->surface_ = SDL_CreateRGBSurfaceWithFormatFrom(target.rgba.data(), target.width, target.height, 32,
                                                   target.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (d->surface_) d->renderer_ = SDL_CreateSoftwareRenderer(d->surface_);
  if (!d->renderer_) {
    if (error) *error = std::string("SDL could not make a software renderer: ") + SDL_GetError();
    return nullptr;
  }
  d->targetPixels_ = target.rgba.data();
  d->width_ = target.width;
  d->height_ = target.height;
  d->maxTextureSize_ = MaxTextureSize(d->renderer_);
  SDL_SetRenderDrawBlendMode(d->renderer_, SDL_BLENDMODE_BLEND);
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
  for (auto& [key, slot] : textures_)
    if (slot.texture) SDL_DestroyTexture(slot.texture);
  if (frame_) SDL_DestroyTexture(frame_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
}

bool RenderDevice::DrawsInto(const FrameBuffer& fb) const {
  return surface_ && targetPixels_ == fb.rgba.data() && width_ == fb.width && height_ == fb.height;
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
  if (!frame_) Log::Warningf("renderer: no target texture for the window ({}); frames cannot be read back", SDL_GetError());
}

void RenderDevice::BeginFrame() {
  if (window_) {
    SDL_SetRenderTarget(renderer_, nullptr);
    EnsureFrameTarget();
    if (frame_) SDL_SetRenderTarget(renderer_, frame_);
  }
  hasClip_ = false;
  SDL_RenderSetClipRect(renderer_, nullptr);
  Clear({0, 0, width_, height_}, {0, 0, 0, 1});
}

void RenderDevice::SetClip(const PixelRect* clip) {
  if ((clip == nullptr) == !hasClip_ && (!clip || *clip == clip_)) return;
  Flush();
  hasClip_ = clip != nullptr;
  if (clip) {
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
  Flush();
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, Byte(c.r), Byte(c.g), Byte(c.b), 255);
  SDL_Rect r{area.x, area.y, area.w, area.h};
  SDL_RenderFillRect(renderer_, &r);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

SDL_Texture* RenderDevice::Upload(const std::shared_ptr<Texture2D>& tex) {
  TextureSlot& slot = textures_[tex.get()];
  if (slot.asset.lock() != tex) {  // a new texture, or a new one at a freed one's address
    if (slot.texture) SDL_DestroyTexture(slot.texture);
    slot = TextureSlot{};
    slot.asset = tex;
  }
  if (slot.refused) return nullptr;
  const int w = tex->width(), h = tex->height();
  if (w <= 0 || h <= 0) return nullptr;
  if (w > maxTextureSize_ || h > maxTextureSize_) {
    slot.refused = true;
    Log::Warningf("renderer: texture '{}' is {}x{}, larger than the renderer's {}x{}: not drawn", tex->GetName(), w, h,
                  maxTextureSize_, maxTextureSize_);
    return nullptr;
  }
  if (slot.texture && slot.revision == tex->revision()) return slot.texture;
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
  // Textures keep their bottom row first; SDL wants the top row first.
  const size_t row = static_cast<size_t>(w) * 4;
  scratch_.resize(row * static_cast<size_t>(h));
  const uint8_t* src = tex->pixels().data();
  for (int y = 0; y < h; ++y) std::memcpy(scratch_.data() + static_cast<size_t>(y) * row, src + static_cast<size_t>(h - 1 - y) * row, row);
  SDL_UpdateTexture(slot.texture, nullptr, scratch_.data(), static_cast<int>(row));
  slot.revision = tex->revision();
  return slot.texture;
}

void RenderDevice::Draw(const std::shared_ptr<Texture2D>& texture, const DrawVertex* vertices, int vertexCount,
                        const int* indices, int indexCount) {
  if (vertexCount <= 0 || indexCount <= 0) return;
  SDL_Texture* t = nullptr;
  if (texture && !texture->IsDestroyed()) {
    t = Upload(texture);
    if (!t) return;
  }
  if (t != batchTexture_) {
    Flush();
    batchTexture_ = t;
  }
  const int base = static_cast<int>(vertices_.size());
  vertices_.insert(vertices_.end(), vertices, vertices + vertexCount);
  for (int i = 0; i < indexCount; ++i) {
    int k = indices[i];
    if (k < 0 || k >= vertexCount) continue;  // a broken mesh never reads past its vertices
    indices_.push_back(base + k);
  }
}

void RenderDevice::Flush() {
  if (!indices_.empty())
    SDL_RenderGeometry(renderer_, batchTexture_, reinterpret_cast<const SDL_Vertex*>(vertices_.data()),
                       static_cast<int>(vertices_.size()), indices_.data(), static_cast<int>(indices_.size()));
  vertices_.clear();
  indices_.clear();
}

void RenderDevice::EndFrame() {
  Flush();
  if (!window_) {
    SDL_RenderFlush(renderer_);
    return;
  }
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_RenderSetClipRect(renderer_, nullptr);
  if (frame_) SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

bool RenderDevice::ReadPixels(FrameBuffer& out) {
  if (surface_) {
    SDL_RenderFlush(renderer_);
    return true;  // the frame buffer is the picture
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
