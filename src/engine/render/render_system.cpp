#include "engine/render/render_system.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/content/texture2d.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/stable_sort.h"
#include "engine/render/camera.h"
#include "engine/render/immediate_gui.h"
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

// A renderer in a camera's drawing order.
struct DrawEntry {
  Renderer* r;
  int layer, order;  // the group's when the renderer is in a sorting group
  int group;         // keeps a group's renderers together (0: none)
  int ownLayer, ownOrder;
  float distance;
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
  // Cameras that draw into textures: each its own software device over its own pixels.
  struct TargetDevice {
    FrameBuffer pixels;
    std::unique_ptr<RenderDevice> device;
    const Camera* camera = nullptr;
    bool used = false;
  };
  // Held by pointer so that a slot's pixels keep their address when the vector grows: the slot's
  // device was made over them.
  std::vector<std::unique_ptr<TargetDevice>> targets;
  // The frame's sorted lists, kept with their capacity so a warm frame allocates nothing.
  std::vector<Camera*> cameras, cameraScratch;
  std::vector<DrawEntry> draws, drawScratch;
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
  s.targets.clear();
  s.framesDrawn = 0;
  s.framesRead = -1;
  SetScreenSource(nullptr);
  SetScreenFinisher(nullptr);
}

// The device a camera with a target texture draws with, sized to the texture; null when SDL
// cannot make one (said once).
RenderDevice* TargetDeviceFor(const Camera& cam) {
  State& s = S();
  const auto& tex = cam.targetTexture;
  State::TargetDevice* slot = nullptr;
  for (auto& t : s.targets)
    if (t->camera == &cam) slot = t.get();
  if (!slot) {
    s.targets.push_back(std::make_unique<State::TargetDevice>());
    slot = s.targets.back().get();
    slot->camera = &cam;
  }
  slot->used = true;
  if (slot->pixels.width != tex->width() || slot->pixels.height != tex->height() || !slot->device) {
    // The device goes before its pixels are resized, since Resize may move the memory under it.
    slot->device.reset();
    slot->pixels.Resize(tex->width(), tex->height());
    std::string error;
    slot->device = RenderDevice::CreateSoftware(slot->pixels, &error);
    if (!slot->device) Log::Errorf("renderer: camera '{}' cannot draw into its texture: {}", cam.GetName(), error);
  }
  return slot->device.get();
}

// The frame buffer's rows run from the top, a texture's from the bottom.
void CopyIntoTexture(const FrameBuffer& fb, Texture2D& tex) {
  if (tex.format() != TextureFormat::RGBA32 || tex.pixels().size() != fb.rgba.size()) return;
  ZeroedBytes& out = tex.mutablePixels();
  const size_t row = static_cast<size_t>(fb.width) * 4;
  for (int y = 0; y < fb.height; ++y)
    std::copy_n(fb.rgba.data() + static_cast<size_t>(y) * row, row,
                out.data() + static_cast<size_t>(fb.height - 1 - y) * row);
}

class FramePass {
 public:
  FramePass(RenderDevice& d, RenderSystem::CameraPass pass) : device_(d), pass_(pass) {}

  void Run() {
    std::vector<Camera*>& cameras = S().cameras;
    cameras.assign(Camera::allCameras().begin(), Camera::allCameras().end());
    StableSort(cameras, S().cameraScratch, [](Camera* a, Camera* b) { return a->depth < b->depth; });
    // Cameras that draw into textures go first, so the screen's cameras show this frame's pictures.
    for (auto& t : S().targets) t->used = false;
    // Empty textures are left out here: FrameBuffer::Resize raises a size of 0 to 1, so
    // TargetDeviceFor would find a mismatch and make a new device each frame.
    for (Camera* cam : cameras)
      if (cam->isActiveAndEnabled() && cam->targetTexture && !cam->targetTexture->IsDestroyed() &&
          cam->targetTexture->width() > 0 && cam->targetTexture->height() > 0)
        DrawIntoTexture(*cam);
    // Frees the devices of cameras that TargetDeviceFor did not mark this frame. A slot's camera
    // pointer is only compared, so it may outlive its camera.
    std::erase_if(S().targets, [](const auto& t) { return !t->used; });
    device_.BeginFrame();
    const float h = static_cast<float>(device_.height());
    for (Camera* cam : cameras) {
      if (!cam->isActiveAndEnabled() || cam->targetTexture) continue;
      Rect r = cam->pixelRect();
      // The camera's rect is measured from the bottom, the viewport from the top: on a
      // 600-pixel-high device a rect with yMax 150 starts at row 450.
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
    // What was drawn in immediate mode this frame, over everything.
    ImmediateGui::Flush(device_);
    device_.SetClip(nullptr);
    device_.EndFrame();
  }

 private:
  void DrawIntoTexture(const Camera& cam) {
    RenderDevice* d = TargetDeviceFor(cam);
    if (!d) return;
    d->BeginFrame();
    const float h = static_cast<float>(d->height());
    const Rect r = cam.pixelRect();
    PixelRect viewport{static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(h - r.yMax())),
                       static_cast<int>(std::lround(r.width)), static_cast<int>(std::lround(r.height))};
    d->SetClip(&viewport);
    if (cam.clearFlags == CameraClearFlags::Skybox || cam.clearFlags == CameraClearFlags::SolidColor)
      d->Clear(viewport, cam.backgroundColor);
    Projector p(&cam, h);
    DrawRenderers(*d, cam, p, viewport);
    d->EndFrame();
    for (auto& t : S().targets)
      if (t->camera == &cam) CopyIntoTexture(t->pixels, *cam.targetTexture);
  }

  void DrawRenderers(const Camera& cam, const Projector& p, const PixelRect& viewport) {
    DrawRenderers(device_, cam, p, viewport);
  }

  static void DrawRenderers(RenderDevice& device, const Camera& cam, const Projector& p, const PixelRect& viewport) {
    std::vector<DrawEntry>& list = S().draws;
    list.clear();
    const glm::vec3 camPos = cam.transform()->position(), fwd = cam.transform()->forward();
    for (Renderer* r : Renderer::All()) {
      if (!r->isActiveAndEnabled() || !cam.SeesLayer(r->sceneObject()->layer())) continue;
      DrawEntry e{r, SortingLayers::IndexOf(r->sortingLayerName),       r->sortingOrder, 0, 0,
                  0, glm::dot(r->transform()->position() - camPos, fwd)};
      e.ownLayer = e.layer;
      e.ownOrder = e.order;
      if (SortingGroup* g = r->sortingGroup()) {
        e.layer = SortingLayers::IndexOf(g->sortingLayerName);
        e.order = g->sortingOrder;
        e.group = g->GetInstanceId();
      }
      list.push_back(e);
    }
    StableSort(list, S().drawScratch, [](const DrawEntry& a, const DrawEntry& b) {
      if (a.layer != b.layer) return a.layer < b.layer;
      if (a.order != b.order) return a.order < b.order;
      if (a.group != b.group) return a.group < b.group;
      if (a.ownLayer != b.ownLayer) return a.ownLayer < b.ownLayer;
      if (a.ownOrder != b.ownOrder) return a.ownOrder < b.ownOrder;
      return a.distance > b.distance;
    });
    device.SetClip(&viewport);
    RenderContext context(device, p, cam);
    for (const DrawEntry& e : list) e.r->Render(context);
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
  // Past the late updates nothing reads the last frame: an unread one is dropped before the
  // layout changes a texture it drew (the glyph atlas), which would have it put down first.
  e->AddStageHook(Stage::LateUpdate, [] {
    if (RenderDevice* d = S().headless.get()) d->ForgetFrame();
  });
}

RenderDevice* Device() {
  Engine* e = Engine::Current();
  if (!e) return nullptr;
  Adopt(e);
  State& s = S();
  if (s.output) return s.output;
  FrameBuffer& fb = ScreenDrawTarget();
  if (!s.headless || !s.headless->DrawsInto(fb)) {
    s.headless.reset();
    if (s.failed) return nullptr;
    std::string error;
    s.headless = RenderDevice::CreateSoftware(fb, &error);
    if (!s.headless) {
      s.failed = true;
      Log::Errorf("renderer: {}", error);
      return nullptr;
    }
    // Headless, a frame is drawn only when something reads it (a capture, a test, a PNG).
    s.headless->PutDownOnRead(true);
    SetScreenFinisher([] {
      if (RenderDevice* d = S().headless.get()) d->PutDownFrame();
    });
  }
  return s.headless.get();
}

void SetOutput(RenderDevice* device) {
  Engine* e = Engine::Current();
  if (!e) return;
  Adopt(e);
  State& s = S();
  // Only the pointer is kept: the device must stay alive until another output or null replaces it.
  s.output = device;
  if (!device) {
    SetScreenSource(nullptr);
    return;
  }
  // Captures read the window's last finished frame back, once per frame at most.
  SetScreenSource([](FrameBuffer& fb) {
    State& st = S();
    // framesRead moves on only when the read succeeds, so after a failed read the next capture of
    // the same frame tries again.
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
  // Adding or removing a listener inside this loop takes effect from the next frame, since the
  // loop walks the copy.
  for (auto& l : listeners) l.fn(frame);
}

int AddFrameListener(std::function<void(int64_t)> fn) {
  // Comes first because it may adopt a new engine, which clears the listeners; the new one would
  // be lost if added before.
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
