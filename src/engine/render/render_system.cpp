#include "engine/render/render_system.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/projector.h"
#include "engine/render/render_device.h"
#include "engine/render/screen_capture.h"
#include "engine/render/render_context.h"
#include "engine/render/renderer.h"
#include "engine/render/sorting_group.h"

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
      DrawRenderers(*cam, p, viewport);
      if (pass_) pass_(device_, p, &viewport);
    }
    // The overlays on top.
    device_.SetClip(nullptr);
    if (pass_) pass_(device_, Projector(nullptr, h), nullptr);
    device_.SetClip(nullptr);
    device_.EndFrame();
  }

 private:
  void DrawRenderers(const Camera& cam, const Projector& p, const PixelRect& viewport) {
    struct Entry {
      Renderer* r;
      int layer, order;     // the group's when the renderer is in a sorting group
      int group;            // keeps a group's renderers together (0: none)
      int ownLayer, ownOrder;
      float distance;
    };
    std::vector<Entry> list;
    const glm::vec3 camPos = cam.transform()->position(), fwd = cam.transform()->forward();
    for (Renderer* r : Renderer::All()) {
      if (!r->isActiveAndEnabled() || !cam.SeesLayer(r->sceneObject()->layer())) continue;
      Entry e{r, SortingLayers::IndexOf(r->sortingLayerName), r->sortingOrder, 0, 0, 0,
              glm::dot(r->transform()->position() - camPos, fwd)};
      e.ownLayer = e.layer;
      e.ownOrder = e.order;
      if (SortingGroup* g = r->sortingGroup()) {
        e.layer = SortingLayers::IndexOf(g->sortingLayerName);
        e.order = g->sortingOrder;
        e.group = g->GetInstanceId();
      }
      list.push_back(e);
    }
    std::stable_sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) {
      if (a.layer != b.layer) return a.layer < b.layer;
      if (a.order != b.order) return a.order < b.order;
      if (a.group != b.group) return a.group < b.group;
      if (a.ownLayer != b.ownLayer) return a.ownLayer < b.ownLayer;
      if (a.ownOrder != b.ownOrder) return a.ownOrder < b.ownOrder;
      return a.distance > b.distance;
    });
    device_.SetClip(&viewport);
    RenderContext context(device_, p, cam);
    for (const Entry& e : list) e.r->Render(context);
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
