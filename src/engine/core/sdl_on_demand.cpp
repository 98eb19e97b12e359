// SDL2 is loaded when it is first used (a window, the sound card), not when the program
// starts: headless, a run needs neither, and the library with the thirty-odd libraries it
// brings (X11, Wayland, PulseAudio, D-Bus...) was about a third of the start's dynamic linking.
// The program calls SDL as declared in <SDL.h>; these definitions forward each call to the
// library, and stand in with a failure (SDL_InitSubSystem's -1, null objects) when it cannot
// be loaded, with the reason in SDL_GetError.
#include <SDL.h>

#include <cstring>
#include <string>

#include "engine/core/library_on_demand.h"

namespace {

// The object is built on the first call and lives until the program ends. All forwarders below go
// through it, so they share one library and one error text.
engine::LibraryOnDemand& Sdl() {
  static engine::LibraryOnDemand lib("libSDL2-2.0.so.0", "SDL2");
  return lib;
}

// The library's own function of that name (and type), or null. Each function below keeps what
// it found: a frame makes hundreds of draw calls, and a lookup by name for each would be paid
// every time.
template <class F>
F Real(const char* name) {
  // F comes from decltype of this program's own wrapper, which gives only the pointer type and
  // calls nothing. The name string alone decides which symbol is fetched, so the type and the
  // string must name the same function: with a mismatch the call would go out with the wrong
  // arguments and no compile error.
  return Sdl().Find<F>(name);
}

}  // namespace

extern "C" {

// The pattern of the functions below: a static pointer is filled in by the first call, and later
// calls only test it. A null is kept as well, so this function does not look again after a failed
// first lookup. The signature has to match the one in <SDL.h>, which already declares it with C
// linkage.
int SDLCALL SDL_InitSubSystem(Uint32 flags) {
  static const auto real = Real<decltype(&SDL_InitSubSystem)>("SDL_InitSubSystem");
  return real ? real(flags) : -1;
}

// Asks SDL itself when its function was found, otherwise gives the loader's own text. That pointer
// leads into a string owned by the object in Sdl(), so callers must not free it, and should copy
// it if they need it for long.
const char* SDLCALL SDL_GetError(void) {
  static const auto real = Real<decltype(&SDL_GetError)>("SDL_GetError");
  if (real) return real();
  return Sdl().error().c_str();
}

// Done here without the library: macros in <SDL.h> such as SDL_zero expand to SDL_memset, so
// clearing a struct neither loads SDL nor depends on it.
void* SDLCALL SDL_memset(SDL_OUT_BYTECAP(len) void* dst, int c, size_t len) { return std::memset(dst, c, len); }

// With no library there is nothing to close, since SDL_OpenAudioDevice below then hands out only
// 0. The same holds for the destroy functions: their create functions gave null.
void SDLCALL SDL_CloseAudioDevice(SDL_AudioDeviceID dev) {
  static const auto real = Real<decltype(&SDL_CloseAudioDevice)>("SDL_CloseAudioDevice");
  if (real) real(dev);
}

// Null is also SDL's own failure result here, so a caller needs one check for both a missing
// library and a renderer SDL could not create.
SDL_Renderer* SDLCALL SDL_CreateRenderer(SDL_Window* window, int index, Uint32 flags) {
  static const auto real = Real<decltype(&SDL_CreateRenderer)>("SDL_CreateRenderer");
  return real ? real(window, index, flags) : nullptr;
}

SDL_Texture* SDLCALL SDL_CreateTexture(SDL_Renderer* renderer, Uint32 format, int access, int w, int h) {
  static const auto real = Real<decltype(&SDL_CreateTexture)>("SDL_CreateTexture");
  return real ? real(renderer, format, access, w, h) : nullptr;
}

// The window is the first object of the chain: without it no renderer is made for it, and without
// a renderer no textures.
SDL_Window* SDLCALL SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
  static const auto real = Real<decltype(&SDL_CreateWindow)>("SDL_CreateWindow");
  return real ? real(title, x, y, w, h, flags) : nullptr;
}

void SDLCALL SDL_DestroyRenderer(SDL_Renderer* renderer) {
  static const auto real = Real<decltype(&SDL_DestroyRenderer)>("SDL_DestroyRenderer");
  if (real) real(renderer);
}

void SDLCALL SDL_DestroyTexture(SDL_Texture* texture) {
  static const auto real = Real<decltype(&SDL_DestroyTexture)>("SDL_DestroyTexture");
  if (real) real(texture);
}

void SDLCALL SDL_DestroyWindow(SDL_Window* window) {
  static const auto real = Real<decltype(&SDL_DestroyWindow)>("SDL_DestroyWindow");
  if (real) real(window);
}

int SDLCALL SDL_GetDisplayUsableBounds(int displayIndex, SDL_Rect* rect) {
  static const auto real = Real<decltype(&SDL_GetDisplayUsableBounds)>("SDL_GetDisplayUsableBounds");
  return real ? real(displayIndex, rect) : -1;
}

const char* SDLCALL SDL_GetKeyName(SDL_Keycode key) {
  static const auto real = Real<decltype(&SDL_GetKeyName)>("SDL_GetKeyName");
  return real ? real(key) : "";
}

int SDLCALL SDL_GetRendererInfo(SDL_Renderer* renderer, SDL_RendererInfo* info) {
  static const auto real = Real<decltype(&SDL_GetRendererInfo)>("SDL_GetRendererInfo");
  return real ? real(renderer, info) : -1;
}

int SDLCALL SDL_GetRendererOutputSize(SDL_Renderer* renderer, int* w, int* h) {
  static const auto real = Real<decltype(&SDL_GetRendererOutputSize)>("SDL_GetRendererOutputSize");
  return real ? real(renderer, w, h) : -1;
}

// Returns nothing, so a missing library shows only in `w` and `h` keeping the values they had.
// Callers that may run without SDL have to set them beforehand.
void SDLCALL SDL_GetWindowSize(SDL_Window* window, int* w, int* h) {
  static const auto real = Real<decltype(&SDL_GetWindowSize)>("SDL_GetWindowSize");
  if (real) real(window, w, h);
}

// Can differ from SDL_GetWindowSize on a high-DPI display, where one window unit covers several
// pixels. The outputs stay unwritten in the same way when the function is not found.
void SDLCALL SDL_GetWindowSizeInPixels(SDL_Window* window, int* w, int* h) {
  static const auto real = Real<decltype(&SDL_GetWindowSizeInPixels)>("SDL_GetWindowSizeInPixels");
  if (real) real(window, w, h);
}

SDL_AudioDeviceID SDLCALL SDL_OpenAudioDevice(const char* device, int iscapture, const SDL_AudioSpec* desired,
                                              SDL_AudioSpec* obtained, int allowed_changes) {
  static const auto real = Real<decltype(&SDL_OpenAudioDevice)>("SDL_OpenAudioDevice");
  return real ? real(device, iscapture, desired, obtained, allowed_changes) : 0;
}

void SDLCALL SDL_PauseAudioDevice(SDL_AudioDeviceID dev, int pause_on) {
  static const auto real = Real<decltype(&SDL_PauseAudioDevice)>("SDL_PauseAudioDevice");
  if (real) real(dev, pause_on);
}

int SDLCALL SDL_PollEvent(SDL_Event* event) {
  static const auto real = Real<decltype(&SDL_PollEvent)>("SDL_PollEvent");
  return real ? real(event) : -1;
}

// SDL answers 1 for a queued event, 0 for a filtered one and a negative number for an error, so -1
// reads as an error and the event is dropped.
int SDLCALL SDL_PushEvent(SDL_Event* event) {
  static const auto real = Real<decltype(&SDL_PushEvent)>("SDL_PushEvent");
  return real ? real(event) : -1;
}

int SDLCALL SDL_QueryTexture(SDL_Texture* texture, Uint32* format, int* access, int* w, int* h) {
  static const auto real = Real<decltype(&SDL_QueryTexture)>("SDL_QueryTexture");
  return real ? real(texture, format, access, w, h) : -1;
}

// Does nothing without the library, which pairs with SDL_InitSubSystem: that returned -1, so no
// subsystem was started.
void SDLCALL SDL_QuitSubSystem(Uint32 flags) {
  static const auto real = Real<decltype(&SDL_QuitSubSystem)>("SDL_QuitSubSystem");
  if (real) real(flags);
}

// Drawing calls like this one run many times a frame. After the first call the cost is the check
// of the static and a call through a pointer.
int SDLCALL SDL_RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* srcrect,
                           const SDL_Rect* dstrect) {
  static const auto real = Real<decltype(&SDL_RenderCopy)>("SDL_RenderCopy");
  return real ? real(renderer, texture, srcrect, dstrect) : -1;
}

// `srcrect` is in whole texels while `dstrect` and `center` are floats. The null pointers that SDL
// accepts for them are handed on as they are; only `real` is tested here.
int SDLCALL SDL_RenderCopyExF(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* srcrect,
                              const SDL_FRect* dstrect, const double angle, const SDL_FPoint* center,
                              const SDL_RendererFlip flip) {
  static const auto real = Real<decltype(&SDL_RenderCopyExF)>("SDL_RenderCopyExF");
  return real ? real(renderer, texture, srcrect, dstrect, angle, center, flip) : -1;
}

int SDLCALL SDL_RenderCopyF(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* srcrect,
                            const SDL_FRect* dstrect) {
  static const auto real = Real<decltype(&SDL_RenderCopyF)>("SDL_RenderCopyF");
  return real ? real(renderer, texture, srcrect, dstrect) : -1;
}

int SDLCALL SDL_RenderFillRect(SDL_Renderer* renderer, const SDL_Rect* rect) {
  static const auto real = Real<decltype(&SDL_RenderFillRect)>("SDL_RenderFillRect");
  return real ? real(renderer, rect) : -1;
}

int SDLCALL SDL_RenderFillRectF(SDL_Renderer* renderer, const SDL_FRect* rect) {
  static const auto real = Real<decltype(&SDL_RenderFillRectF)>("SDL_RenderFillRectF");
  return real ? real(renderer, rect) : -1;
}

// Each function has its own pointer, so a library that loads but lacks this one symbol fails here
// alone, with -1, while the other drawing calls keep working.
int SDLCALL SDL_RenderGeometry(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Vertex* vertices,
                               int num_vertices, const int* indices, int num_indices) {
  static const auto real = Real<decltype(&SDL_RenderGeometry)>("SDL_RenderGeometry");
  return real ? real(renderer, texture, vertices, num_vertices, indices, num_indices) : -1;
}

void SDLCALL SDL_RenderPresent(SDL_Renderer* renderer) {
  static const auto real = Real<decltype(&SDL_RenderPresent)>("SDL_RenderPresent");
  if (real) real(renderer);
}

// When this gives -1 the `pixels` buffer holds whatever it held before, so a caller must not use
// it as a picture without checking the result.
int SDLCALL SDL_RenderReadPixels(SDL_Renderer* renderer, const SDL_Rect* rect, Uint32 format, void* pixels, int pitch) {
  static const auto real = Real<decltype(&SDL_RenderReadPixels)>("SDL_RenderReadPixels");
  return real ? real(renderer, rect, format, pixels, pitch) : -1;
}

int SDLCALL SDL_RenderSetClipRect(SDL_Renderer* renderer, const SDL_Rect* rect) {
  static const auto real = Real<decltype(&SDL_RenderSetClipRect)>("SDL_RenderSetClipRect");
  return real ? real(renderer, rect) : -1;
}

int SDLCALL SDL_SetRenderDrawBlendMode(SDL_Renderer* renderer, SDL_BlendMode blendMode) {
  static const auto real = Real<decltype(&SDL_SetRenderDrawBlendMode)>("SDL_SetRenderDrawBlendMode");
  return real ? real(renderer, blendMode) : -1;
}

int SDLCALL SDL_SetRenderDrawColor(SDL_Renderer* renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
  static const auto real = Real<decltype(&SDL_SetRenderDrawColor)>("SDL_SetRenderDrawColor");
  return real ? real(renderer, r, g, b, a) : -1;
}

// A null `texture` is a valid argument, with which SDL goes back to the default target. It is
// passed through and has nothing to do with the null `real`.
int SDLCALL SDL_SetRenderTarget(SDL_Renderer* renderer, SDL_Texture* texture) {
  static const auto real = Real<decltype(&SDL_SetRenderTarget)>("SDL_SetRenderTarget");
  return real ? real(renderer, texture) : -1;
}

int SDLCALL SDL_SetTextureAlphaMod(SDL_Texture* texture, Uint8 alpha) {
  static const auto real = Real<decltype(&SDL_SetTextureAlphaMod)>("SDL_SetTextureAlphaMod");
  return real ? real(texture, alpha) : -1;
}

int SDLCALL SDL_SetTextureBlendMode(SDL_Texture* texture, SDL_BlendMode blendMode) {
  static const auto real = Real<decltype(&SDL_SetTextureBlendMode)>("SDL_SetTextureBlendMode");
  return real ? real(texture, blendMode) : -1;
}

int SDLCALL SDL_SetTextureColorMod(SDL_Texture* texture, Uint8 r, Uint8 g, Uint8 b) {
  static const auto real = Real<decltype(&SDL_SetTextureColorMod)>("SDL_SetTextureColorMod");
  return real ? real(texture, r, g, b) : -1;
}

void SDLCALL SDL_StartTextInput(void) {
  static const auto real = Real<decltype(&SDL_StartTextInput)>("SDL_StartTextInput");
  if (real) real();
}

// `pitch` is the length of a row of `pixels` in bytes, not in pixels: a tightly packed row of 100
// pixels at 4 bytes each has a pitch of 400.
int SDLCALL SDL_UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch) {
  static const auto real = Real<decltype(&SDL_UpdateTexture)>("SDL_UpdateTexture");
  return real ? real(texture, rect, pixels, pitch) : -1;
}

}  // extern "C"
