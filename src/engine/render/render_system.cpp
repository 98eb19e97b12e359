#include "engine/render/render_system.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/content/sprite.h"
#include "engine/content/texture2d.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/projector.h"
#include "engine/render/render_device.h"
#include "engine/render/screen_capture.h"
#include "engine/render/sprite_renderer.h"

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
  RenderSystem::CameraPass pass = nullptr;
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

class FramePass {
 public:
  FramePass(RenderDevice& d, RenderSystem::CameraPass pass) : device_(d), pass_(pass) {}

  void Run() {
    device_.BeginFrame();
    const float h = static_cast<float>(device_.height());
    std::vector<Camera*> cameras = Camera::allCameras();
    std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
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
      if (pass_) pass_(device_, p, &viewport);
    }
    // The overlays on top.
    device_.SetClip(nullptr);
    if (pass_) pass_(device_, Projector(nullptr, h), nullptr);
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
      if (!r->isActiveAndEnabled() || !r->sprite() || !cam.SeesLayer(r->sceneObject()->layer())) continue;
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

  RenderDevice& device_;
  RenderSystem::CameraPass pass_;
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
  FramePass(*d, s.pass).Run();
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

void SetCameraPass(CameraPass pass) { S().pass = pass; }

}  // namespace RenderSystem

}  // namespace engine
