// Reads of every kind over arbitrary bytes: errors are fine, over-reads and crashes are not.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "framework/byte_buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the order of reads.
  uint8_t plan = data[0];
  Tessel::ByteBuffer buf(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  try {
    for (int i = 0; i < 64; ++i) {
      switch ((plan + i) % 9) {
        case 0:
          buf.ReadByte();
          break;
        case 1:
          buf.ReadShort();
          break;
        case 2:
          buf.ReadInt();
          break;
        case 3:
          buf.ReadLong();
          break;
        case 4:
          buf.ReadFloat();
          break;
        case 5:
          buf.ReadDouble();
          break;
        case 6:
          buf.ReadString();
          break;
        case 7:
          buf.ReadBytes();
          break;
        case 8:
          buf.ReadBuffer();
          break;
      }
    }
  } catch (const std::runtime_error&) {
  }
  return 0;
}
