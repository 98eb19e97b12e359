#pragma once
// A binary buffer for building and reading byte strings: either a writing buffer or a
// reading buffer, never both. Misuse (a read past the end, a write on a reading buffer,
// a read on a writing one, any use after Close) throws std::runtime_error.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Tessel {

class ByteBuffer {
 public:
  ByteBuffer() : writing_(true) {}
  // A reading buffer over `data`; none makes an empty writing buffer.
  explicit ByteBuffer(std::optional<std::string> data);

  void WriteByte(uint8_t v);
  void WriteShort(uint16_t v);
  void WriteInt(int32_t v);
  void WriteLong(int64_t v);
  void WriteFloat(float v);
  void WriteDouble(double v);
  void WriteString(std::string_view v);
  void WriteBytes(std::string_view v);
  void WriteBuffer(std::string_view strBuffer) { WriteBytes(strBuffer); }

  uint8_t ReadByte();
  uint16_t ReadShort();
  int32_t ReadInt();
  int64_t ReadLong();
  float ReadFloat();
  double ReadDouble();
  std::string ReadString();
  std::string ReadBytes();
  std::string ReadBuffer() { return ReadBytes(); }

  std::string ToBytes() const;
  void Flush() const {}
  void Close();

  bool isWriting() const { return writing_; }
  size_t remaining() const { return data_.size() - pos_; }

 private:
  void CheckWrite() const;
  const char* Take(size_t n, const char* what);
  template <class T>
  void Put(T v, bool bigEndian);
  template <class T>
  T Get(bool bigEndian, const char* what);

  std::string data_;
  size_t pos_ = 0;
  bool writing_;
  bool closed_ = false;
};

}  // namespace Tessel
