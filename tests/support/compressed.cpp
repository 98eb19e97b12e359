/*
 * Compresses a whole body in a single zlib pass, and throws std::runtime_error when zlib cannot
 * set up or finish the stream.
 */
#include "support/compressed.h"

#include <zlib.h>

#include <stdexcept>

namespace testing_support {

std::string Compressed(std::string_view bytes, std::string_view encoding) {
  // zlib's window bits: 15 for its own wrapper (HTTP's "deflate"), + 16 for gzip's.
  const int windowBits = encoding == "gzip" ? 15 + 16 : 15;
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2 failed");
  // deflateBound gives the worst-case size, so one Z_FINISH call has room for everything.
  std::string out(deflateBound(&z, static_cast<uLong>(bytes.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  // The stream is freed before the check, so the throw below does not leak it.
  deflateEnd(&z);
  if (rc != Z_STREAM_END) throw std::runtime_error("deflate did not finish");
  return out;
}

}  // namespace testing_support
