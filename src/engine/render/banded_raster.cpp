/*
 * Records fills, quads and triangles in lists and replays them into the target later, one band of
 * 64 rows at a time. A draw is narrowed to the current clip and left out when no row remains; Keep
 * then stores it as indexes into the lists of clips, textures and shapes. Finish finds the rows
 * touched, gives the odd bands to Helper when a second thread is worth it, draws the others
 * itself, waits, and empties the lists. That wait matters: both threads read the same lists
 * without a lock while drawing.
 */
#include "engine/render/banded_raster.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/core/log.h"

namespace engine {

namespace {

// Rows per band: 64 rows of a 1280-pixel frame are 320 KB, which stay in a core's cache
// with the textures sampled beside them.
constexpr int kBandRows = 64;
// A frame that keeps more draws than this (a text of 100,000 characters) puts the first ones
// down early rather than holding them all.
constexpr size_t kMaxKept = 1 << 16;

// Rectangles that don't meet give a zero size, never a negative one: x 0..10 against 20..30 gives
// x0 = 20, x1 = 10 and w = 0.
PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

// The library may report 0 when the count is unknown, which is taken as one core here.
bool TwoCores() {
  static const bool two = std::thread::hardware_concurrency() >= 2;
  return two;
}

// Compares the pixel address, not the pixels.
bool SameTexture(const RasterTexture& a, const RasterTexture& b) {
  return a.pixels == b.pixels && a.width == b.width && a.height == b.height && a.opaque == b.opaque &&
         a.alphaOnly == b.alphaOnly;
}

}  // namespace

// A thread that draws the odd bands of a frame while the caller draws the even ones: started
// once per frame, waited for before the list changes again.
class BandedRaster::Helper {
 public:
  Helper() : thread_([this] { Run(); }) {}
  ~Helper() {
    {
      // Set under the lock, so Run can't test stop_ and then fall asleep past the notify.
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  Helper(const Helper&) = delete;
  Helper& operator=(const Helper&) = delete;

  // done_ is cleared together with setting owner_; otherwise Wait could return at once on the
  // previous frame's result. The owner's lists must not change from here until Wait returns.
  void Start(const BandedRaster& owner, int top, int bottom) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      owner_ = &owner;
      top_ = top;
      bottom_ = bottom;
      done_ = false;
    }
    wake_.notify_one();
  }
  // False when the bands failed (nothing drawing them can throw; this is the guard that no
  // exception leaves the thread).
  bool Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The test of done_ covers a helper that finished before the caller got here, whose notify
    // woke nobody.
    finished_.wait(lock, [this] { return done_; });
    return ok_;
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || owner_ != nullptr; });
      if (stop_) return;
      const BandedRaster* owner = owner_;
      const int top = top_, bottom = bottom_;
      // Drawing runs unlocked, on the copies just taken, so the mutex is held only to hand work
      // over.
      lock.unlock();
      bool ok = true;
      try {
        // Set for each frame, since the owner may have been given other pixels or another size.
        raster_.SetTarget(owner->pixels_, owner->width_, owner->height_);
        owner->PutDownBands(raster_, top, bottom, 1, 2);
      } catch (...) {
        ok = false;
      }
      lock.lock();
      // Without this the wait above would pass again and draw the same frame once more.
      owner_ = nullptr;
      ok_ = ok;
      done_ = true;
      finished_.notify_one();
    }
  }

  SoftRaster raster_;  // its own, for its own scratch
  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  const BandedRaster* owner_ = nullptr;  // set: a frame to draw
  int top_ = 0, bottom_ = 0;
  bool done_ = true, ok_ = true, stop_ = false;
  std::thread thread_;  // last: it starts once the rest is made
};

BandedRaster::BandedRaster() = default;
// Defined here, where Helper is a complete type that unique_ptr can delete. Draws still kept are
// dropped, not drawn.
BandedRaster::~BandedRaster() = default;

void BandedRaster::SetTarget(uint8_t* pixels, int width, int height) {
  // Comes first because the kept draws belong to the old pixels and size, which the next lines
  // overwrite.
  Finish();
  pixels_ = pixels;
  width_ = width;
  height_ = height;
  raster_.SetTarget(pixels, width, height);
  SetClip(nullptr);
}

void BandedRaster::SetClip(const PixelRect* clip) {
  const PixelRect all{0, 0, width_, height_};
  clip_ = clip ? Intersect(*clip, all) : all;
}

bool BandedRaster::InClip(int& top, int& bottom) const {
  top = std::max(top, clip_.y);
  bottom = std::min(bottom, clip_.y + clip_.h);
  return top < bottom && clip_.w > 0;
}

void BandedRaster::Keep(Kind kind, const RasterTexture* tex, int item, int top, int bottom) {
  // Only the newest entry is compared, so a run of draws under one clip shares it, while clips A,
  // B, A make three entries.
  if (clips_.empty() || !(clips_.back() == clip_)) clips_.push_back(clip_);
  int texture = -1;
  if (tex) {
    if (textures_.empty() || !SameTexture(textures_.back(), *tex)) textures_.push_back(*tex);
    texture = static_cast<int>(textures_.size()) - 1;
  }
  draws_.push_back({kind, static_cast<int>(clips_.size()) - 1, texture, item, top, bottom});
  // Callers add their shape before Keep, so an early flush includes the current draw.
  if (draws_.size() >= kMaxKept) Finish();
}

void BandedRaster::Fill(const PixelRect& area, uint8_t r, uint8_t g, uint8_t b) {
  int top = area.y, bottom = area.y + area.h;
  if (!InClip(top, bottom)) return;
  fills_.push_back({area, r, g, b});
  Keep(Kind::Fill, nullptr, static_cast<int>(fills_.size()) - 1, top, bottom);
}

void BandedRaster::DrawQuad(const RasterTexture* tex, const SoftRaster::Quad& q) {
  const PixelRect px = SoftRaster::Pixels(q);
  int top = px.y, bottom = px.y + px.h;
  if (px.h <= 0 || !InClip(top, bottom)) return;
  quads_.push_back(q);
  Keep(Kind::Quad, tex, static_cast<int>(quads_.size()) - 1, top, bottom);
}

void BandedRaster::DrawTriangle(const RasterTexture* tex, const DrawVertex& v0, const DrawVertex& v1,
                                const DrawVertex& v2) {
  int top = 0, bottom = 0;
  if (!SoftRaster::TriangleRows(v0, v1, v2, top, bottom) || !InClip(top, bottom)) return;
  triangles_.push_back({{v0, v1, v2}});
  Keep(Kind::Triangle, tex, static_cast<int>(triangles_.size()) - 1, top, bottom);
}

void BandedRaster::PutDown(SoftRaster& raster, const Draw& d, int bandTop, int bandBottom) const {
  // Example: a clip of rows 50..150 in the band 64..128 leaves rows 64..128 to draw.
  const PixelRect clip = Intersect(clips_[static_cast<size_t>(d.clip)], {0, bandTop, width_, bandBottom - bandTop});
  raster.SetClip(&clip);
  const RasterTexture* tex = d.texture >= 0 ? &textures_[static_cast<size_t>(d.texture)] : nullptr;
  const auto item = static_cast<size_t>(d.item);
  switch (d.kind) {
    case Kind::Fill: {
      const FillItem& f = fills_[item];
      return raster.Fill(f.area, f.r, f.g, f.b);
    }
    case Kind::Quad:
      return raster.DrawQuad(tex, quads_[item]);
    case Kind::Triangle: {
      const Triangle& t = triangles_[item];
      return raster.DrawTriangle(tex, t.v[0], t.v[1], t.v[2]);
    }
  }
}

void BandedRaster::PutDownBands(SoftRaster& raster, int top, int bottom, int first, int step) const {
  // Bands count from `top`, not row 0. For rows 0..200 with step 2, first = 0 draws 0..64 and
  // 128..192, and first = 1 draws 64..128 and 192..200.
  for (int band = top + first * kBandRows; band < bottom; band += step * kBandRows) {
    const int bandBottom = std::min(band + kBandRows, bottom);
    for (const Draw& d : draws_)
      if (d.top < bandBottom && d.bottom > band) PutDown(raster, d, band, bandBottom);
  }
}

// Clearing keeps the vectors' capacity, so later frames reuse the memory.
void BandedRaster::Discard() {
  draws_.clear();
  clips_.clear();
  textures_.clear();
  fills_.clear();
  quads_.clear();
  triangles_.clear();
}

void BandedRaster::Finish() {
  if (draws_.empty()) return;
  int top = height_, bottom = 0;
  for (const Draw& d : draws_) top = std::min(top, d.top), bottom = std::max(bottom, d.bottom);
  // Up to 64 rows make a single band, which would leave the helper nothing to do; 65 rows make
  // two.
  bool split = bottom - top > kBandRows && !helperFailed_ && TwoCores();
  if (split && !helper_) {
    try {
      helper_ = std::make_unique<Helper>();
    } catch (const std::exception& e) {
      Log::Warningf("renderer: no second thread for drawing ({}); one draws the whole frame", e.what());
      // Remembered, so later frames don't try and log again.
      helperFailed_ = true;
      split = false;
    }
  }
  if (split) helper_->Start(*this, top, bottom);
  PutDownBands(raster_, top, bottom, 0, split ? 2 : 1);
  // Must come before Discard, which empties the lists the helper is reading.
  if (split && !helper_->Wait()) Log::Error("renderer: the second thread failed to draw its bands of the frame");
  Discard();
}

}  // namespace engine
