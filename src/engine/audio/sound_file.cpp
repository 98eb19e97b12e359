/*
 * Decodes sound through libsndfile from a ByteSource instead of a file on disk: the library calls
 * back for length, seek, read and tell, and these share one position, pos_. Small reads are served
 * from a read-ahead buffer whose range is kept in absolute offsets, so a seek only has to move
 * pos_. Open comes first; without an open handle Read gives 0 frames and Rewind gives false.
 */
#include "engine/audio/sound_file.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <fmt/format.h>

#include "engine/audio/audio_clip.h"

namespace engine {

// The callbacks are written with int64_t but handed over as pointers to functions of sf_count_t,
// so the two must be one type.
static_assert(std::is_same_v<sf_count_t, int64_t>, "libsndfile counts in 64 bits");

SoundFile::SoundFile() = default;

SoundFile::~SoundFile() {
  // Closing happens before the members are destroyed, so the callbacks still have bytes_ and the
  // buffer.
  if (file_) sf_close(file_);
}

int64_t SoundFile::IoLength(void* self) { return static_cast<int64_t>(static_cast<SoundFile*>(self)->bytes_->size()); }

int64_t SoundFile::IoSeek(int64_t offset, int whence, void* self) {
  auto* f = static_cast<SoundFile*>(self);
  const int64_t size = static_cast<int64_t>(f->bytes_->size());
  const int64_t to = whence == SEEK_SET   ? offset
                     : whence == SEEK_CUR ? static_cast<int64_t>(f->pos_) + offset
                                          : size + offset;
  // The end itself is a valid position, and a refused seek leaves pos_ alone. In 1000 bytes, -128
  // from the end lands on 872.
  if (to < 0 || to > size) return -1;
  f->pos_ = static_cast<uint64_t>(to);
  return to;
}

int64_t SoundFile::IoRead(void* out, int64_t count, void* self) {
  auto* f = static_cast<SoundFile*>(self);
  if (count <= 0) return 0;
  const size_t n = static_cast<size_t>(count);
  // A large read goes straight through; a small one is served from the read-ahead.
  if (n >= kBuffer) {
    const int64_t got = f->bytes_->ReadAt(f->pos_, out, n);
    if (got <= 0) return 0;
    f->pos_ += static_cast<uint64_t>(got);
    return got;
  }
  // Refills unless the whole request is buffered: with bytes 0 to 32767 held, 1000 bytes at 32000
  // would run to 33000, so the buffer starts again at 32000.
  if (f->pos_ < f->bufferStart_ || f->pos_ + n > f->bufferStart_ + f->bufferFill_) {
    const int64_t got = f->bytes_->ReadAt(f->pos_, f->buffer_.data(), kBuffer);
    f->bufferStart_ = f->pos_;
    f->bufferFill_ = got > 0 ? static_cast<size_t>(got) : 0;
  }
  // After a refill the buffer starts at pos_, so the difference is never negative. It is short
  // near the end of the bytes and 0 after a failed read.
  const size_t have = std::min<size_t>(n, f->bufferStart_ + f->bufferFill_ - f->pos_);
  std::memcpy(out, f->buffer_.data() + (f->pos_ - f->bufferStart_), have);
  f->pos_ += have;
  return static_cast<int64_t>(have);
}

int64_t SoundFile::IoWrite(const void*, int64_t, void*) { return 0; }
int64_t SoundFile::IoTell(void* self) { return static_cast<int64_t>(static_cast<SoundFile*>(self)->pos_); }

bool SoundFile::Fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  if (file_) sf_close(file_);
  file_ = nullptr;
  return false;
}

bool SoundFile::Open(std::shared_ptr<const ByteSource> bytes, std::string* error) {
  bytes_ = std::move(bytes);
  buffer_.resize(kBuffer);
  SF_VIRTUAL_IO io{&IoLength, &IoSeek, &IoRead, &IoWrite, &IoTell};
  SF_INFO info{};
  // The library keeps `this` for its callbacks, so the object must stay at its address while file_
  // is open.
  file_ = sf_open_virtual(&io, SFM_READ, &info, this);
  if (!file_) return Fail(error, std::string("not a sound file libsndfile reads: ") + sf_strerror(nullptr));
  if (info.channels < 1 || info.channels > AudioClip::kMaxChannels)
    return Fail(error, fmt::format("{} channels (mono and stereo are played)", info.channels));
  if (info.samplerate < AudioClip::kMinFrequency || info.samplerate > AudioClip::kMaxFrequency)
    return Fail(error, fmt::format("sample rate {} Hz outside {}-{} Hz", info.samplerate, AudioClip::kMinFrequency,
                                   AudioClip::kMaxFrequency));
  if (info.frames <= 0) return Fail(error, "no samples");
  if (info.frames > AudioClip::kMaxFrames)
    return Fail(error, fmt::format("{} frames is longer than a clip can be", info.frames));
  // No codec packs more than a few dozen samples into a byte: a header that claims more is
  // forged, and must not make us allocate for it (nor report a length it does not have).
  if (info.frames * info.channels > 64 * static_cast<int64_t>(bytes_->size()) + 4096)
    return Fail(error,
                fmt::format("header claims {} frames, more than {} bytes can hold", info.frames, bytes_->size()));
  // Set only after every check has passed.
  channels_ = info.channels;
  rate_ = info.samplerate;
  frames_ = info.frames;
  return true;
}

int64_t SoundFile::Read(float* out, int64_t count) {
  if (!file_ || count <= 0) return 0;
  const int64_t got = sf_readf_float(file_, out, count);
  return got > 0 ? got : 0;
}

bool SoundFile::Rewind() { return file_ && sf_seek(file_, 0, SEEK_SET) == 0; }

std::string SoundFile::error() const { return sf_strerror(file_); }

}  // namespace engine
