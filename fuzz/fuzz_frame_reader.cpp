// Arbitrary bytes as a session's inbound stream, fed to the frame reader in pieces cut at
// arbitrary points: every message the stream holds comes out whole and in order, the reader
// refuses at the first length over its limit (and nothing after it), and the memory it holds
// for a message begun follows the bytes that came, not the length announced.
// Byte 0: the limit (0-127 bytes, or the sessions' default of 4 MB); byte 1: how the stream
// is cut; the rest: the stream.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "net/frame_reader.h"

namespace {

struct Parsed {
  std::vector<std::string> messages;
  bool overLimit = false;
  uint64_t announced = 0;  // the length refused
  size_t partial = 0;      // bytes of a message begun at the end
};

// The stream read whole, the plain way: a length, then that many bytes.
Parsed ParseWhole(std::string_view s, size_t limit) {
  Parsed p;
  size_t at = 0;
  while (s.size() - at >= 4) {
    auto* u = reinterpret_cast<const unsigned char*>(s.data() + at);
    uint64_t n = (uint64_t{u[0]} << 24) | (uint64_t{u[1]} << 16) | (uint64_t{u[2]} << 8) | u[3];
    if (n > limit) {
      p.overLimit = true;
      p.announced = n;
      return p;
    }
    if (s.size() - at - 4 < n) break;
    p.messages.emplace_back(s.substr(at + 4, n));
    at += 4 + n;
  }
  p.partial = s.size() - at;
  return p;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t limit = data[0] < 128 ? data[0] : 4 * 1024 * 1024;
  uint32_t cut = data[1] * 2654435761u + 1;
  const std::string_view stream(reinterpret_cast<const char*>(data) + 2, size - 2);
  const Parsed expected = ParseWhole(stream, limit);

  net::FrameReader reader(limit);
  std::vector<std::string> got;
  auto result = net::FrameReader::Result::Ok;
  for (size_t fed = 0; fed < stream.size() && result == net::FrameReader::Result::Ok;) {
    // Pieces of 1 to 4 bytes, up to a few hundred, or everything left.
    cut = cut * 1103515245u + 12345u;
    const size_t spans[] = {4, 300, stream.size()};
    size_t n = std::min(stream.size() - fed, 1 + (cut >> 8) % spans[(cut >> 4) % 3]);
    result = reader.Feed(stream.data() + fed, n, [&](std::string&& m) { got.push_back(std::move(m)); });
    fed += n;
    Check(reader.held() <= 2 * reader.partial() + net::FrameReader::kReserveStep);
  }
  Check(got == expected.messages);
  Check((result == net::FrameReader::Result::OverLimit) == expected.overLimit);
  if (expected.overLimit)
    Check(reader.announced() == expected.announced);
  else
    Check(reader.partial() == expected.partial);
  return 0;
}
