#pragma once
// A sound file open for reading (libsndfile: WAV, Ogg Vorbis, FLAC, MP3 where Debian's build
// reads it), from bytes read at any offset. Opening checks the header against what the mixer
// plays; reads give interleaved 32-bit float frames at the file's own rate. One reader is
// used by one thread at a time; each playing stream has its own.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/io/byte_source.h"

struct sf_private_tag;

namespace engine {

class SoundFile {
 public:
  SoundFile();
  ~SoundFile();
  SoundFile(const SoundFile&) = delete;
  SoundFile& operator=(const SoundFile&) = delete;

  // False, with the reason, when the bytes are no sound file the mixer plays (channels, rate,
  // length) or their header claims more frames than the bytes can hold.
  bool Open(std::shared_ptr<const ByteSource> bytes, std::string* error);

  int channels() const { return channels_; }
  int rate() const { return rate_; }
  int64_t frames() const { return frames_; }  // as the header says

  // Up to `count` frames into `out` (channels floats each): the frames read, 0 at the end
  // or on a read error (see error()).
  int64_t Read(float* out, int64_t count);
  bool Rewind();
  std::string error() const;

 private:
  static int64_t IoLength(void* self);
  static int64_t IoSeek(int64_t offset, int whence, void* self);
  static int64_t IoRead(void* out, int64_t count, void* self);
  static int64_t IoWrite(const void* in, int64_t count, void* self);
  static int64_t IoTell(void* self);
  bool Fail(std::string* error, std::string why);

  std::shared_ptr<const ByteSource> bytes_;
  // Read ahead in pieces of kBuffer: the decoders ask for a few kilobytes at a time, and each
  // read of an archive entry has a fixed cost.
  static constexpr size_t kBuffer = 32 * 1024;
  std::vector<char> buffer_;
  uint64_t bufferStart_ = 0;
  size_t bufferFill_ = 0;
  uint64_t pos_ = 0;
  sf_private_tag* file_ = nullptr;
  int channels_ = 0;
  int rate_ = 0;
  int64_t frames_ = 0;
};

}  // namespace engine
