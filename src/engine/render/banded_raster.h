#pragma once
// A frame's software drawing kept as a list and put down band of rows by band of rows. The
// frame buffer (3.5 MB at 1280x720) is larger than a core's cache while a UI draws over the
// same pixels several times (the clear, panels, images, text over them): drawing all of a
// frame's work into one band before the next keeps that band in cache instead of fetching
// the whole buffer again for every layer. The picture is the same pixel for pixel as
// drawing each call at once: a draw chooses its pixels and texels from its own geometry,
// never from the clip, so a band is only a narrower clip, and within a band the draws keep
// their order.
//
// With two cores or more, a second thread draws every other band while the caller draws the
// rest: the bands share no pixel and the list is only read while they are drawn, so the
// picture is the same whichever thread finishes first.
//
// The texture pixels given to a draw must stay as they are until Finish (the render device
// finishes before any texture it has drawn changes).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/draw_types.h"
#include "engine/render/soft_raster.h"

namespace engine {

class BandedRaster {
 public:
  BandedRaster();
  ~BandedRaster();
  BandedRaster(const BandedRaster&) = delete;
  BandedRaster& operator=(const BandedRaster&) = delete;

  // The pixels drawn into (RGBA rows from the top); what was kept for other pixels is put down first.
  void SetTarget(uint8_t* pixels, int width, int height);
  // As SoftRaster's, for the draws that follow.
  void SetClip(const PixelRect* clip);
  void Fill(const PixelRect& area, uint8_t r, uint8_t g, uint8_t b);
  void DrawQuad(const RasterTexture* tex, const SoftRaster::Quad& q);
  void DrawTriangle(const RasterTexture* tex, const DrawVertex& v0, const DrawVertex& v1, const DrawVertex& v2);
  // Puts down everything kept, in order.
  void Finish();
  // Drops everything kept without drawing it.
  void Discard();
  bool pending() const { return !draws_.empty(); }

 private:
  enum class Kind : uint8_t { Fill, Quad, Triangle };
  struct Draw {
    Kind kind;
    int clip;         // in clips_
    int texture;      // in textures_, -1: none
    int item;         // in fills_, quads_ or triangles_
    int top, bottom;  // the rows it may touch
  };
  struct FillItem {
    PixelRect area;
    uint8_t r, g, b;
  };
  struct Triangle {
    DrawVertex v[3];
  };

  // Narrows a draw's rows to the clip; false when none is left.
  bool InClip(int& top, int& bottom) const;
  void Keep(Kind kind, const RasterTexture* tex, int item, int top, int bottom);
  void PutDown(SoftRaster& raster, const Draw& d, int bandTop, int bandBottom) const;
  // Bands first, first + step, ... of the rows [top, bottom).
  void PutDownBands(SoftRaster& raster, int top, int bottom, int first, int step) const;

  class Helper;  // the second thread
  std::unique_ptr<Helper> helper_;
  bool helperFailed_ = false;  // no thread could be made: one draws every band

  uint8_t* pixels_ = nullptr;
  int width_ = 0, height_ = 0;
  PixelRect clip_;  // within the target
  std::vector<PixelRect> clips_;
  std::vector<RasterTexture> textures_;
  std::vector<Draw> draws_;
  std::vector<FillItem> fills_;
  std::vector<SoftRaster::Quad> quads_;
  std::vector<Triangle> triangles_;
  SoftRaster raster_;
};

}  // namespace engine
