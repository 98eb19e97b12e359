/*
 * Packs numbers and length-prefixed strings into a byte string, or reads them back. The
 * constructor fixes the mode: writes append through Put, while reads advance through Take, which
 * checks mode and bounds. No type tags are stored, so reads must follow the order and widths of
 * the writes.
 */
#include "framework/byte_buffer.h"

#include <cstring>
#include <stdexcept>

#include "framework/converter.h"

namespace Tessel {

// An empty string still makes a reading buffer, one with nothing left; only a missing value
// selects writing.
ByteBuffer::ByteBuffer(std::optional<std::string> data) : writing_(!data) {
  if (data) data_ = std::move(*data);
}

void ByteBuffer::CheckWrite() const {
  if (closed_) throw std::runtime_error("ByteBuffer: the buffer is closed");
  if (!writing_) throw std::runtime_error("ByteBuffer: cannot write to a reading buffer");
}

const char* ByteBuffer::Take(size_t n, const char* what) {
  if (closed_) throw std::runtime_error("ByteBuffer: the buffer is closed");
  if (writing_) throw std::runtime_error(std::string("ByteBuffer: cannot ") + what + " from a writing buffer");
  // Compared with what is left, since pos_ + n could wrap for a huge n. A failed read leaves pos_
  // where it was.
  if (n > data_.size() - pos_)
    throw std::runtime_error(std::string("ByteBuffer: ") + what + " needs " + std::to_string(n) + " bytes, " +
                             std::to_string(data_.size() - pos_) + " left");
  // Points into data_ itself, so callers copy the bytes out at once.
  const char* p = data_.data() + pos_;
  pos_ += n;
  return p;
}

// Integers are little-endian; floats and doubles are written in big-endian byte order.
template <class T>
void ByteBuffer::Put(T v, bool bigEndian) {
  CheckWrite();
  T le = bigEndian ? Converter::GetBigEndian(v) : Converter::GetLittleEndian(v);
  char b[sizeof(T)];
  std::memcpy(b, &le, sizeof(T));
  data_.append(b, sizeof(T));
}

template <class T>
T ByteBuffer::Get(bool bigEndian, const char* what) {
  const char* p = Take(sizeof(T), what);
  T v;
  // Copied bytewise because the position in data_ may not be aligned for T.
  std::memcpy(&v, p, sizeof(T));
  return bigEndian ? Converter::GetBigEndian(v) : Converter::GetLittleEndian(v);
}

void ByteBuffer::WriteByte(uint8_t v) { Put(v, false); }
void ByteBuffer::WriteShort(uint16_t v) { Put(v, false); }
void ByteBuffer::WriteInt(int32_t v) { Put(v, false); }
void ByteBuffer::WriteLong(int64_t v) { Put(v, false); }
void ByteBuffer::WriteFloat(float v) { Put(v, true); }
void ByteBuffer::WriteDouble(double v) { Put(v, true); }

void ByteBuffer::WriteString(std::string_view v) {
  CheckWrite();
  Put(static_cast<uint16_t>(v.size() & 0xFFFF), false);  // the count is taken modulo 65536
  data_.append(v);
}

void ByteBuffer::WriteBytes(std::string_view v) {
  CheckWrite();
  // The count is stored as an int32_t, so larger input is refused before anything is appended.
  if (v.size() > INT32_MAX) throw std::runtime_error("ByteBuffer: WriteBytes of more than 2 GB");
  // "abc" becomes 03 00 00 00 61 62 63: a four-byte count, then the text.
  Put(static_cast<int32_t>(v.size()), false);
  data_.append(v);
}

uint8_t ByteBuffer::ReadByte() { return Get<uint8_t>(false, "ReadByte"); }
uint16_t ByteBuffer::ReadShort() { return Get<uint16_t>(false, "ReadShort"); }
int32_t ByteBuffer::ReadInt() { return Get<int32_t>(false, "ReadInt"); }
int64_t ByteBuffer::ReadLong() { return Get<int64_t>(false, "ReadLong"); }
float ByteBuffer::ReadFloat() { return Get<float>(true, "ReadFloat"); }
double ByteBuffer::ReadDouble() { return Get<double>(true, "ReadDouble"); }

std::string ByteBuffer::ReadString() {
  // The two-byte count is consumed first; if the text is then too short, Take throws with the
  // position already past the count.
  size_t n = ReadShort();
  return std::string(Take(n, "ReadString"), n);
}

std::string ByteBuffer::ReadBytes() {
  int32_t n = ReadInt();
  // Cast to size_t, a negative count would turn into a huge one, so it is reported here by its
  // real value.
  if (n < 0) throw std::runtime_error("ByteBuffer: ReadBytes of a negative count " + std::to_string(n));
  return std::string(Take(static_cast<size_t>(n), "ReadBytes"), static_cast<size_t>(n));
}

// Returns a copy, so writing can go on afterwards.
std::string ByteBuffer::ToBytes() const {
  if (closed_) throw std::runtime_error("ByteBuffer: the buffer is closed");
  if (!writing_) throw std::runtime_error("ByteBuffer: ToBytes on a reading buffer");
  return data_;
}

void ByteBuffer::Close() {
  closed_ = true;
  data_.clear();
  data_.shrink_to_fit();
}

}  // namespace Tessel
