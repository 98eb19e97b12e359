#pragma once
// The one drawing path: textured, coloured triangles with alpha blending, axis-aligned quads
// of one colour (nearly every UI quad) taken as rectangle copies. Headless, the software
// rasteriser draws into the screen's frame buffer: it keeps the frame's draws and puts them
// down at the end of the frame, band by band (a texture changed meanwhile has its draws put
// down first); with a window it is SDL2's 2D renderer (accelerated where it can be), fed the
// same quads as copies and the rest through SDL_RenderGeometry, drawing into a target
// texture that is then shown (so the last finished frame can still be read back). Both sample the nearest texel and
// blend the same way. Textures upload on first use and again when their pixels change; they are freed once their asset
// is gone. Coordinates are output pixels with the origin at the top-left corner; texture coordinates have theirs at the
// top-left too.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/render/banded_raster.h"
#include "engine/render/draw_types.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;

namespace engine {

struct FrameBuffer;
class Texture2D;

class RenderDevice {
 public:
  // Null, with the reason, when SDL cannot make the renderer.
  static std::unique_ptr<RenderDevice> CreateSoftware(FrameBuffer& target, std::string* error);
  static std::unique_ptr<RenderDevice> CreateForWindow(SDL_Window* window, std::string* error);
  ~RenderDevice();
  RenderDevice(const RenderDevice&) = delete;
  RenderDevice& operator=(const RenderDevice&) = delete;

  // Whether the device still draws into these pixels (a software device over a frame buffer).
  bool DrawsInto(const FrameBuffer& fb) const;
  bool isWindow() const { return window_ != nullptr; }
  int width() const { return width_; }
  int height() const { return height_; }
  int maxTextureSize() const { return maxTextureSize_; }
  size_t textureCount() const { return textures_.size(); }

  // Starts a frame: output size taken again, all of it cleared to opaque black, no clip.
  void BeginFrame();
  // Clipping for the draws that follow (null: none).
  void SetClip(const PixelRect* clip);
  // Fills an area with a colour, replacing what is there (alpha forced opaque).
  void Clear(const PixelRect& area, const glm::vec4& color);
  // Triangles over a texture (null: plain colour). Axis-aligned quads of one colour are
  // drawn as copies; other triangles of consecutive draws of one texture and clip go to SDL
  // as one batch.
  void Draw(const std::shared_ptr<Texture2D>& texture, const DrawVertex* vertices, int vertexCount, const int* indices,
            int indexCount);
  // Ends the frame: the last batch drawn, the window's picture shown.
  void EndFrame();
  // Software: keep a finished frame's draws until its pixels are read (ReadPixels,
  // PutDownFrame) instead of putting them down at its end; the next frame's start drops them
  // unread, as its clear would cover them. For the screen of a headless run, where most
  // frames are never looked at.
  void PutDownOnRead(bool on) { putDownOnRead_ = on; }
  // Software: puts down what is kept of the last frame (nothing when it is down already).
  void PutDownFrame() { FinishDraws(); }
  // Software: nothing will read the last frame any more (the next one is being made): what
  // is kept of it goes, so a texture it drew may change without putting it down first.
  void ForgetFrame() {
    if (frameEnded_) DropDraws();
  }
  // The last finished frame, as RGBA rows from the top (a window's is read back from its
  // target; a software device's already is the frame buffer).
  bool ReadPixels(FrameBuffer& out);
  // Frees the textures whose assets have been destroyed or released.
  void SweepTextures();

 private:
  struct TextureSlot {
    std::weak_ptr<Texture2D> asset;
    SDL_Texture* texture = nullptr;
    uint64_t revision = 0;
    bool refused = false;  // too large: logged once, never drawn
    bool opaque = false;   // every texel opaque: quads copy instead of blending
    bool held = false;     // software: in held_, drawn by draws not yet put down
  };
  RenderDevice() = default;
  TextureSlot* Upload(const std::shared_ptr<Texture2D>& texture);
  void DrawSoftware(const std::shared_ptr<Texture2D>& texture, TextureSlot* slot, const DrawVertex* vertices,
                    const int* indices, int indexCount);
  void Flush();
  void Gather(SDL_Texture* texture, const DrawVertex* vertices, const int* indices, int indexCount);
  void EnsureFrameTarget();
  // Software: puts down the draws kept so far and lets their textures go.
  void FinishDraws();
  // Software: lets the draws kept so far and their textures go without drawing them.
  void DropDraws();
  // Before a texture changes: the draws of it kept so far are put down first.
  static void BeforeTextureChange(const Texture2D& texture);
  // On and off this thread's list of devices keeping draws.
  void Keep();
  void Unkeep();

  SDL_Renderer* renderer_ = nullptr;
  bool software_ = false;  // headless: the rasteriser draws into the frame buffer itself
  bool putDownOnRead_ = false;
  FrameBuffer* target_ = nullptr;  // software: what it draws into
  bool cleared_ = false;           // what is kept starts with a clear of the whole target
  bool frameEnded_ = false;        // what is kept is a whole frame (EndFrame came), not part of one
  BandedRaster raster_;
  std::vector<std::shared_ptr<Texture2D>> held_;  // textures of the kept draws, alive until put down
  bool kept_ = false;                             // on the list of devices keeping draws
  RenderDevice* nextKept_ = nullptr;              // the next device on that list
  const uint8_t* targetPixels_ = nullptr;
  SDL_Window* window_ = nullptr;
  SDL_Texture* frame_ = nullptr;  // window: what the frame is drawn into
  int width_ = 0, height_ = 0;
  int maxTextureSize_ = 0;
  std::unordered_map<const Texture2D*, TextureSlot> textures_;
  std::vector<uint8_t> scratch_;

  // The batch being gathered.
  SDL_Texture* batchTexture_ = nullptr;
  bool hasClip_ = false;
  PixelRect clip_;
  std::vector<DrawVertex> vertices_;
  std::vector<int> indices_;
};

}  // namespace engine
