/*
 * Builds clips in one of two shapes: all samples in memory, or a file reference plus the frame
 * count from its header. FromFileBytes and Load both open a SoundFile first, and its refusal ends
 * in a null clip; Load then chooses the shape by duration. The data is filled in before the clip
 * takes it as const, so voices can share it.
 */
#include "engine/audio/audio_clip.h"

#include <fmt/format.h>

#include "engine/audio/sound_file.h"
#include "engine/core/log.h"

namespace engine {

namespace {

// Reads every frame; a truncated file gives what it holds, with a warning.
std::shared_ptr<AudioClipData> DecodeWhole(SoundFile& f, const std::string& name) {
  auto d = std::make_shared<AudioClipData>();
  d->channels = f.channels();
  d->frequency = f.rate();
  d->samples.resize(static_cast<size_t>(f.frames()) * static_cast<size_t>(f.channels()));
  int64_t got = 0;
  // Read counts in frames but the buffer holds interleaved samples, hence the offset of got *
  // channels. A result of zero or less ends the loop early.
  while (got < f.frames()) {
    const int64_t n = f.Read(d->samples.data() + got * f.channels(), f.frames() - got);
    if (n <= 0) break;
    got += n;
  }
  if (got < f.frames())
    Log::Warningf("audio clip '{}': truncated, {} of {} frames decoded ({})", name, got, f.frames(), f.error());
  // Cuts the unread tail, so that frames() and length() count only what was decoded instead of
  // trailing silence.
  d->samples.resize(static_cast<size_t>(got) * static_cast<size_t>(f.channels()));
  return d;
}

}  // namespace

AudioClip::AudioClip(std::string name, std::shared_ptr<const AudioClipData> data)
    : Asset(std::move(name)), data_(std::move(data)) {}

AudioClip::AudioClip(std::string name, int channels, int frequency, std::vector<float> samples)
    : Asset(std::move(name)) {
  auto d = std::make_shared<AudioClipData>();
  d->channels = channels;
  d->frequency = frequency;
  d->samples = std::move(samples);
  data_ = std::move(d);
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int frames, int channels, int frequency) {
  // The product is taken in 64 bits because two ints could overflow. For stereo the limit of
  // 67108864 samples allows 33554432 frames.
  if (frames < 0 || channels <= 0 || channels > kMaxChannels || frequency <= 0 ||
      static_cast<long long>(frames) * channels > kMaxSamples)
    return nullptr;
  return std::make_shared<AudioClip>(std::move(name), channels, frequency,
                                     std::vector<float>(static_cast<size_t>(frames) * static_cast<size_t>(channels)));
}

std::shared_ptr<AudioClip> AudioClip::FromFileBytes(std::string_view bytes, std::string name, std::string* error) {
  SoundFile f;
  if (!f.Open(ViewBytes(bytes), error)) return nullptr;
  if (f.frames() * f.channels() > kMaxSamples) {
    if (error) *error = fmt::format("{} frames is too long to hold in memory", f.frames());
    return nullptr;
  }
  auto data = DecodeWhole(f, name);
  return std::make_shared<AudioClip>(std::move(name), std::move(data));
}

std::shared_ptr<AudioClip> AudioClip::Load(std::shared_ptr<const ByteSource> file, std::string name,
                                           std::string* error) {
  SoundFile f;
  if (!f.Open(file, error)) return nullptr;
  // At 44100 Hz the limit is 176400 frames: a clip of exactly that length is decoded whole, one
  // frame more streams.
  if (static_cast<double>(f.frames()) <= kStreamSeconds * f.rate()) {
    // A separate statement, because decoding reads `name` for its warning and the next line moves
    // it away.
    auto data = DecodeWhole(f, name);
    return std::make_shared<AudioClip>(std::move(name), std::move(data));
  }
  auto d = std::make_shared<AudioClipData>();
  d->channels = f.channels();
  d->frequency = f.rate();
  d->file = std::move(file);
  d->fileFrames = f.frames();
  return std::make_shared<AudioClip>(std::move(name), std::move(d));
}

float AudioClip::length() const {
  return data_->frequency > 0 ? static_cast<float>(static_cast<double>(data_->frames()) / data_->frequency) : 0.0f;
}

}  // namespace engine
