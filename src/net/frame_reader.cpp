/*
 * Writes a payload length as the four big-endian bytes that FrameReader::Feed reads back.
 */
#include "net/frame_reader.h"

namespace net {

void PutFrameHeader(char out[kFrameHeaderBytes], uint32_t size) {
  out[0] = static_cast<char>(size >> 24);
  out[1] = static_cast<char>(size >> 16);
  out[2] = static_cast<char>(size >> 8);
  out[3] = static_cast<char>(size);
}

}  // namespace net
