/*
 * Decodes picture bytes to RGBA through stb_image and encodes RGBA as PNG. A decode passes the
 * header check, the stb decode, a second size check and one copy into the caller's buffer, in that
 * order. The functions that can refuse a picture by its header or size return the reason as text,
 * empty meaning accepted.
 */
#include "engine/io/image.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <climits>
#include <cstring>
#include <memory>
#include <new>

#include <fmt/format.h>

namespace engine {

namespace {

const stbi_uc* Data(std::string_view bytes) { return reinterpret_cast<const stbi_uc*>(bytes.data()); }

std::string FailureReason() {
  const char* why = stbi_failure_reason();
  return std::string("cannot decode the picture: ") + (why ? why : "not a picture");
}

// The size a PNG header claims. The decoder refuses some huge PNGs itself, and then tries
// the other formats, which leaves "unknown image type" as its reason.
bool PngHeaderSize(std::string_view bytes, int& width, int& height) {
  // 24 bytes cover the signature (8), the chunk length and type (4 + 4), and the big-endian width
  // and height (4 + 4) at offsets 16 and 20.
  if (bytes.size() < 24 || bytes.substr(0, 8) != "\x89PNG\r\n\x1a\n" || bytes.substr(12, 4) != "IHDR") return false;
  auto be32 = [&](size_t at) {
    uint32_t v = 0;
    // The cast to uint8_t keeps a byte above 0x7f from sign-extending over the bits already read;
    // 00 00 20 00 gives 8192.
    for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
    return v;
  };
  // A larger value would not fit the int outputs.
  if (be32(16) > INT_MAX || be32(20) > INT_MAX) return false;
  width = static_cast<int>(be32(16));
  height = static_cast<int>(be32(20));
  return true;
}

// Empty when a picture of that size fits the limits.
std::string CheckSize(int width, int height) {
  if (width <= 0 || height <= 0) return fmt::format("the picture claims {} x {} pixels", width, height);
  if (width > kMaxImageSide || height > kMaxImageSide)
    return fmt::format("the picture is {} x {} pixels, more than {} a side", width, height, kMaxImageSide);
  // 8192 x 4096 x 4 is exactly 128 MB and passes; one more row is refused, though both sides are
  // within the side limit.
  const uint64_t bytes = uint64_t{static_cast<uint32_t>(width)} * static_cast<uint32_t>(height) * 4;
  if (bytes > kMaxImageBytes)
    return fmt::format("the picture is {} x {} pixels, {} MB decoded, more than the limit of {} MB", width, height,
                       bytes >> 20, kMaxImageBytes >> 20);
  return {};
}

}  // namespace

std::string CheckImageHeader(std::string_view bytes, int& width, int& height) {
  if (bytes.empty()) return "no picture data";
  // stb takes the length as an int, so the casts below rely on this bound.
  if (bytes.size() > static_cast<size_t>(INT_MAX)) return "picture data too large";
  int channels = 0;
  if (!stbi_info_from_memory(Data(bytes), static_cast<int>(bytes.size()), &width, &height, &channels)) {
    std::string why = FailureReason();
    int w = 0, h = 0;
    // An oversized PNG gets the size message; when its claimed size fits, stb's own reason stands.
    if (PngHeaderSize(bytes, w, h))
      if (std::string size = CheckSize(w, h); !size.empty()) return size;
    return why;
  }
  return CheckSize(width, height);
}

bool DecodeImagePixels(std::string_view bytes, bool bottomUp, ZeroedBytes& pixels, int& width, int& height,
                       std::string* error) {
  int w = 0, h = 0, channels = 0;
  if (std::string why = CheckImageHeader(bytes, w, h); !why.empty()) {
    if (error) *error = std::move(why);
    return false;
  }
  // Asking for 4 channels makes the buffer RGBA whatever the file holds; `channels` only receives
  // the file's own count.
  std::unique_ptr<stbi_uc, void (*)(void*)> decoded(
      stbi_load_from_memory(Data(bytes), static_cast<int>(bytes.size()), &w, &h, &channels, 4), stbi_image_free);
  if (!decoded) {
    if (error) *error = FailureReason();
    return false;
  }
  // The header said one size; what was decoded is what counts (and must fit as well).
  if (std::string why = CheckSize(w, h); !why.empty()) {
    if (error) *error = std::move(why);
    return false;
  }
  // The decoder's buffer is copied once, into the caller's, turned upside down on the way
  // when asked.
  const size_t row = static_cast<size_t>(w) * 4;
  try {
    pixels.resize(row * static_cast<size_t>(h));
  } catch (const std::bad_alloc&) {
    if (error) *error = fmt::format("out of memory for a {} x {} picture", w, h);
    return false;
  }
  if (!bottomUp) {
    std::memcpy(pixels.data(), decoded.get(), pixels.size());
  } else {
    // With h = 3, rows 0, 1, 2 are taken from decoded rows 2, 1, 0.
    for (int y = 0; y < h; ++y)
      std::memcpy(pixels.data() + static_cast<size_t>(y) * row, decoded.get() + static_cast<size_t>(h - 1 - y) * row,
                  row);
  }
  // Set last, so no failure above changes the caller's size.
  width = w;
  height = h;
  return true;
}

bool DecodeImage(std::string_view bytes, RgbaImage& out, std::string* error) {
  return DecodeImagePixels(bytes, false, out.rgba, out.width, out.height, error);
}

std::string EncodePng(const RgbaImage& image) {
  std::string out;
  // stb gets no buffer length and would read past a buffer shorter than width * height * 4.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
    return out;
  // stb may deliver the PNG in several pieces, so each is appended.
  auto sink = [](void* ctx, void* data, int size) {
    static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), static_cast<size_t>(size));
  };
  if (!stbi_write_png_to_func(sink, &out, image.width, image.height, 4, image.rgba.data(), image.width * 4))
    out.clear();
  return out;
}

}  // namespace engine
