#include "engine/render/render_system.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/content/sprite.h"
#include "engine/content/texture2d.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/render_device.h"
#include "engine/render/screen_capture.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_mask_2d.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {

struct Listener {
  int id;
  std::function<void(int64_t)> fn;
};

struct State {
  Engine* engine = nullptr;
  uint64_t serial = 0;
  int hook = 0;
  std::unique_ptr<RenderDevice> headless;
  RenderDevice* output = nullptr;
  bool failed = false;  // the software renderer could not be made: said once
  std::vector<Listener> listeners;
  int nextListener = 1;
  int64_t framesDrawn = 0;
  int64_t framesRead = -1;
  std::vector<DrawVertex> vertices;  // reused for every graphic
};

State& S() {
  static State s;
  return s;
}

// A new engine (tests make one each) starts without devices or listeners of an old one.
void Adopt(Engine* e) {
  State& s = S();
  if (s.engine == e && s.serial == e->serial()) return;
  s.engine = e;
  s.serial = e->serial();
  s.hook = 0;
  s.headless.reset();
  s.output = nullptr;
  s.failed = false;
  s.listeners.clear();
  s.framesDrawn = 0;
  s.framesRead = -1;
  SetScreenSource(nullptr);
}

uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// World positions to screen pixels (origin top-left) through a camera, or directly for an
// overlay canvas (whose world x, y are screen pixels from the lower-left corner).
struct Projector {
  const Camera* camera = nullptr;
  float screenHeight = 0;
  glm::vec3 position{0.0f};
  glm::quat inverseRotation{1, 0, 0, 0};
  float tanHalfFov = 0, aspect = 1;
  Rect pixels;

  Projector(const Camera* cam, float h) : camera(cam), screenHeight(h) {
    if (!cam) return;
    position = cam->transform()->position();
    inverseRotation = glm::inverse(cam->transform()->rotation());
    tanHalfFov = std::tan(glm::radians(cam->fieldOfView) * 0.5f);
    aspect = cam->aspect();
    pixels = cam->pixelRect();
  }
  // False for a point on or behind the camera's plane.
  bool Project(const glm::vec3& world, float& x, float& y) const {
    if (!camera) {
      x = world.x;
      y = screenHeight - world.y;
      return true;
    }
    glm::vec3 local = inverseRotation * (world - position);
    float halfH = camera->orthographic ? camera->orthographicSize : tanHalfFov * local.z;
    if (!camera->orthographic && local.z <= 1e-4f) return false;
    if (std::fabs(halfH) < 1e-6f) return false;
    float halfW = halfH * aspect;
    x = pixels.x + (local.x / halfW + 1.0f) * 0.5f * pixels.width;
    y = screenHeight - (pixels.y + (local.y / halfH + 1.0f) * 0.5f * pixels.height);
    return true;
  }
};

std::optional<PixelRect> Intersect(const std::optional<PixelRect>& a, const PixelRect& b) {
  if (!a) return b;
  int x0 = std::max(a->x, b.x), y0 = std::max(a->y, b.y);
  int x1 = std::min(a->x + a->w, b.x + b.w), y1 = std::min(a->y + a->h, b.y + b.h);
  return PixelRect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

PixelRect ScreenBounds(const RectTransform& rt, const Projector& p) {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const glm::vec3& c : rt.GetWorldCorners()) {
    float x = 0, y = 0;
    if (!p.Project(c, x, y)) return {0, 0, 0, 0};
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
  int ix = static_cast<int>(std::floor(x0 + 0.5f)), iy = static_cast<int>(std::floor(y0 + 0.5f));
  return {ix, iy, static_cast<int>(std::floor(x1 + 0.5f)) - ix, static_cast<int>(std::floor(y1 + 0.5f)) - iy};
}

bool Sees(const Camera& cam, const SceneObject* o) {
  int layer = o ? o->layer() : 0;
  return layer < 0 || layer > 31 || (cam.cullingMask & (1 << layer)) != 0;
}

class FramePass {
 public:
  FramePass(RenderDevice& d, std::vector<DrawVertex>& scratch) : device_(d), scratch_(scratch) {}

  void Run() {
    device_.BeginFrame();
    const float h = static_cast<float>(device_.height());
    std::vector<Camera*> cameras = Camera::allCameras();
    std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    std::vector<Canvas*> canvases;
    for (Canvas* c : UiSystem::Canvases())
      if (c->isActiveAndEnabled() && c->isRootCanvas()) canvases.push_back(c);
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder() < b->sortingOrder(); });
    for (Camera* cam : cameras) {
      if (!cam->isActiveAndEnabled()) continue;
      Rect r = cam->pixelRect();
      PixelRect viewport{static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(h - r.yMax())),
                         static_cast<int>(std::lround(r.width)), static_cast<int>(std::lround(r.height))};
      device_.SetClip(&viewport);
      if (cam->clearFlags == CameraClearFlags::Skybox || cam->clearFlags == CameraClearFlags::SolidColor)
        device_.Clear(viewport, cam->backgroundColor);
      Projector p(cam, h);
      DrawSprites(*cam, p, viewport);
      for (Canvas* c : canvases)
        if (c->renderMode() != RenderMode::ScreenSpaceOverlay && c->worldCamera() == cam && Sees(*cam, c->sceneObject()))
          DrawTree(c->transform(), p, 1.0f, viewport);
    }
    // Overlays (and camera canvases without a camera, which show as overlays) on top.
    Projector overlay(nullptr, h);
    for (Canvas* c : canvases)
      if (c->renderMode() == RenderMode::ScreenSpaceOverlay ||
          (c->renderMode() == RenderMode::ScreenSpaceCamera && !c->worldCamera()))
        DrawTree(c->transform(), overlay, 1.0f, std::nullopt);
    device_.SetClip(nullptr);
    device_.EndFrame();
  }

 private:
  void DrawSprites(const Camera& cam, const Projector& p, const PixelRect& viewport) {
    struct Entry {
      SpriteRenderer* r;
      int layer;
      float distance;
    };
    std::vector<Entry> list;
    const glm::vec3 camPos = cam.transform()->position(), fwd = cam.transform()->forward();
    for (SpriteRenderer* r : SpriteRenderer::All()) {
      if (!r->isActiveAndEnabled() || !r->sprite() || !Sees(cam, r->sceneObject())) continue;
      list.push_back({r, SortingLayers::IndexOf(r->sortingLayerName), glm::dot(r->transform()->position() - camPos, fwd)});
    }
    std::stable_sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) {
      if (a.layer != b.layer) return a.layer < b.layer;
      if (a.r->sortingOrder != b.r->sortingOrder) return a.r->sortingOrder < b.r->sortingOrder;
      return a.distance > b.distance;
    });
    device_.SetClip(&viewport);
    for (const Entry& e : list) DrawSprite(*e.r, p);
  }

  void DrawSprite(const SpriteRenderer& r, const Projector& p) {
    auto sprite = r.sprite();
    auto tex = sprite->texture();
    if (!tex || tex->width() <= 0 || tex->height() <= 0) return;
    const Rect& sr = sprite->rect();
    const float ppu = sprite->pixelsPerUnit() > 0 ? sprite->pixelsPerUnit() : 100.0f;
    glm::vec2 min = -sprite->pivot() / ppu, max = min + sr.size() / ppu;
    if (r.flipX) std::swap(min.x, max.x);
    if (r.flipY) std::swap(min.y, max.y);
    const float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
    const float u0 = sr.x / tw, u1 = sr.xMax() / tw, v0 = 1.0f - sr.y / th, v1 = 1.0f - sr.yMax() / th;
    const glm::mat4 m = r.transform()->localToWorld();
    const glm::vec2 corners[4] = {{min.x, min.y}, {min.x, max.y}, {max.x, max.y}, {max.x, min.y}};
    const glm::vec2 uvs[4] = {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}};
    DrawVertex v[4];
    for (int i = 0; i < 4; ++i) {
      glm::vec3 w = glm::vec3(m * glm::vec4(corners[i], 0.0f, 1.0f));
      if (!p.Project(w, v[i].x, v[i].y)) return;
      v[i].r = Byte(r.color.r);
      v[i].g = Byte(r.color.g);
      v[i].b = Byte(r.color.b);
      v[i].a = Byte(r.color.a);
      v[i].u = uvs[i].x;
      v[i].v = uvs[i].y;
    }
    static constexpr int kQuad[6] = {0, 1, 2, 2, 3, 0};
    device_.Draw(tex, v, 4, kQuad, 6);
  }

  void DrawTree(Transform* t, const Projector& p, float alpha, std::optional<PixelRect> clip) {
    SceneObject* o = t->sceneObject();
    if (!o || !o->activeInHierarchy()) return;
    for (const auto& c : o->components()) {
      if (auto* g = dynamic_cast<CanvasGroup*>(c.get()); g && g->isActiveAndEnabled())
        alpha = g->ignoreParentGroups ? g->alpha : alpha * g->alpha;
      else if (auto* m = dynamic_cast<RectMask2D*>(c.get()); m && m->isActiveAndEnabled())
        if (auto* rt = dynamic_cast<RectTransform*>(t)) clip = Intersect(clip, ScreenBounds(*rt, p));
    }
    for (const auto& c : o->components())
      if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->isActiveAndEnabled()) DrawGraphic(*g, p, alpha, clip);
    for (Transform* child : t->children()) DrawTree(child, p, alpha, clip);
  }

  void DrawGraphic(Graphic& g, const Projector& p, float alpha, const std::optional<PixelRect>& clip) {
    if (alpha <= 0) return;
    if (clip && (clip->w <= 0 || clip->h <= 0)) return;
    const VertexHelper& mesh = g.mesh();
    if (mesh.indices().empty()) return;
    const glm::mat4 m = g.transform()->localToWorld();
    scratch_.resize(mesh.vertices().size());
    for (size_t i = 0; i < mesh.vertices().size(); ++i) {
      const UIVertex& src = mesh.vertices()[i];
      DrawVertex& v = scratch_[i];
      glm::vec3 w = glm::vec3(m * glm::vec4(src.position, 1.0f));
      if (!p.Project(w, v.x, v.y)) return;
      v.r = Byte(src.color.r);
      v.g = Byte(src.color.g);
      v.b = Byte(src.color.b);
      v.a = Byte(src.color.a * alpha);
      v.u = src.uv0.x;
      v.v = 1.0f - src.uv0.y;
    }
    device_.SetClip(clip ? &*clip : nullptr);
    device_.Draw(g.mainTexture(), scratch_.data(), static_cast<int>(scratch_.size()), mesh.indices().data(),
                 static_cast<int>(mesh.indices().size()));
  }

  RenderDevice& device_;
  std::vector<DrawVertex>& scratch_;
};

}  // namespace

namespace RenderSystem {

void Install() {
  Engine* e = Engine::Current();
  if (!e) return;
  Adopt(e);
  State& s = S();
  if (s.hook) return;
  s.hook = e->AddStageHook(Stage::Render, &RenderFrame);
}

RenderDevice* Device() {
  Engine* e = Engine::Current();
  if (!e) return nullptr;
  Adopt(e);
  State& s = S();
  if (s.output) return s.output;
  FrameBuffer& fb = ScreenFrameBuffer();
  if (!s.headless || !s.headless->DrawsInto(fb)) {
    s.headless.reset();
    if (s.failed) return nullptr;
    std::string error;
    s.headless = RenderDevice::CreateSoftware(fb, &error);
    if (!s.headless) {
      s.failed = true;
      Log::Errorf("renderer: {}", error);
    }
  }
  return s.headless.get();
}

void SetOutput(RenderDevice* device) {
  Engine* e = Engine::Current();
  if (!e) return;
  Adopt(e);
  State& s = S();
  s.output = device;
  if (!device) {
    SetScreenSource(nullptr);
    return;
  }
  // Captures read the window's last finished frame back, once per frame at most.
  SetScreenSource([](FrameBuffer& fb) {
    State& st = S();
    if (st.output && st.framesRead != st.framesDrawn && st.output->ReadPixels(fb)) st.framesRead = st.framesDrawn;
  });
}

void RenderFrame() {
  State& s = S();
  RenderDevice* d = Device();
  if (!d) return;
  FramePass(*d, s.vertices).Run();
  ++s.framesDrawn;
  if (s.framesDrawn % 60 == 0) d->SweepTextures();
  const int64_t frame = s.engine ? s.engine->time().frameCount : s.framesDrawn;
  auto listeners = s.listeners;  // a listener may remove itself
  for (auto& l : listeners) l.fn(frame);
}

int AddFrameListener(std::function<void(int64_t)> fn) {
  Install();
  State& s = S();
  s.listeners.push_back({s.nextListener, std::move(fn)});
  return s.nextListener++;
}

void RemoveFrameListener(int id) {
  std::erase_if(S().listeners, [id](const Listener& l) { return l.id == id; });
}

int64_t FramesDrawn() { return S().framesDrawn; }

}  // namespace RenderSystem

}  // namespace engine
