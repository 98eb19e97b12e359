// A warm frame in which nothing changes allocates nothing: the lists a frame sorts (cameras,
// canvases, renderers) keep their buffers from frame to frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>
#include <utility>
#include <vector>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/content/texture2d.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/stable_sort.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

// Counts this program's allocations. Not under the sanitizers, whose own operator new checks
// every other test of the program.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define COVE_COUNTS_ALLOCATIONS 0
#else
#define COVE_COUNTS_ALLOCATIONS 1
// GCC takes the replaced operator new for the built-in one and warns that free() does not match it.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
static std::atomic<long long> g_allocations{0};
void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

using namespace engine;

namespace {

// Every pass of a frame: two cameras of different depths (one also drawing into a texture),
// a sprite, a collider under the mouse's rays, an overlay canvas with an image, a text and a
// column of buttons, a canvas drawn by a camera, the event system and a silent sound source.
TEST(IdleFrame, AWarmFrameAllocatesNothing) {
#if !COVE_COUNTS_ALLOCATIONS
  GTEST_SKIP() << "allocations are not counted under the sanitizers";
#else
  Engine e;
  Scene& scene = e.scene();
  auto* front = scene.Create("Front")->AddComponent<Camera>();
  front->depth = 1;
  auto* back = scene.Create("Back")->AddComponent<Camera>();
  auto* shot = scene.Create("Shot")->AddComponent<Camera>();
  shot->targetTexture = std::make_shared<Texture2D>(16, 8, "picture");
  scene.Create("Sprite")->AddComponent<SpriteRenderer>();
  scene.Create("Box")->AddComponent<BoxCollider>();
  SceneObject* overlay = scene.Create("Overlay", std::make_unique<RectTransform>());
  overlay->AddComponent<Canvas>();
  scene.Create("Image", std::make_unique<RectTransform>(), overlay->transform())->AddComponent<Image>();
  scene.Create("Text", std::make_unique<RectTransform>(), overlay->transform())->AddComponent<Text>()->SetText("idle");
  SceneObject* world = scene.Create("World", std::make_unique<RectTransform>());
  auto* canvas = world->AddComponent<Canvas>();
  canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
  canvas->SetWorldCamera(back);
  scene.Create("Image", std::make_unique<RectTransform>(), world->transform())->AddComponent<Image>();
  SceneObject* column = scene.Create("Column", std::make_unique<RectTransform>(), overlay->transform());
  column->AddComponent<VerticalLayoutGroup>();
  for (int i = 0; i < 3; ++i)
    scene.Create("Button", std::make_unique<RectTransform>(), column->transform())->AddComponent<Button>();
  scene.Create("EventSystem")->AddComponent<EventSystem>();
  scene.Create("Ears")->AddComponent<AudioListener>();
  scene.Create("Speaker")->AddComponent<AudioSource>();
  e.StepFrames(5, 1.0f / 60);  // warm: every buffer at its size
  const long long before = g_allocations.load();
  e.StepFrames(60, 1.0f / 60);
  EXPECT_EQ(g_allocations.load() - before, 0) << "allocations in 60 idle frames";
#endif
}

// Sizes around the merge widths, keys with many ties: the order of std::stable_sort.
TEST(IdleFrame, StableSortKeepsTheOrderOfEqualItems) {
  std::mt19937 rng(7);
  std::vector<std::pair<int, int>> scratch;
  for (int n : {0, 1, 2, 3, 7, 8, 9, 31, 64, 65, 200}) {
    std::vector<std::pair<int, int>> items;
    for (int i = 0; i < n; ++i) items.emplace_back(static_cast<int>(rng() % 5), i);
    auto expected = items;
    const auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
    std::stable_sort(expected.begin(), expected.end(), byKey);
    StableSort(items, scratch, byKey);
    EXPECT_EQ(items, expected) << n << " items";
  }
}

}  // namespace
