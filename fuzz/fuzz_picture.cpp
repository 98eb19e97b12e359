// Picture files of bundles and loose files: the header is read first, and a picture over the
// shell's limits is refused before a pixel is decoded; what decodes fits the limits and its
// pixel buffer is exactly its size. Whatever decodes is encoded again when it is small.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/content/texture2d.h"
#include "engine/io/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  int w = 0, h = 0;
  const bool fits = engine::CheckImageHeader(bytes, w, h).empty();
  std::string error;
  auto tex = engine::Texture2D::FromImageBytes(bytes, "fuzz", &error);
  if (!tex) {
    if (error.empty()) std::abort();  // every refusal says why
    return 0;
  }
  if (!fits || tex->width() <= 0 || tex->height() <= 0 || tex->width() > engine::kMaxImageSide ||
      tex->height() > engine::kMaxImageSide ||
      tex->pixels().size() != static_cast<size_t>(tex->width()) * static_cast<size_t>(tex->height()) * 4)
    std::abort();
  (void)tex->GetPixel(tex->width() - 1, tex->height() - 1);
  if (tex->width() * tex->height() <= 64 * 64) {
    auto again = engine::Texture2D::FromImageBytes(tex->EncodeToPNG(), "again", &error);
    if (!again || again->pixels() != tex->pixels()) std::abort();
  }
  return 0;
}
