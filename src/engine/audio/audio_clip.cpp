#include "engine/audio/audio_clip.h"

#include <samplerate.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <fmt/format.h>

#include "engine/audio/audio_decoder.h"
#include "engine/core/log.h"

namespace engine {

namespace {

std::atomic<int> gOutputRate{48000};

// libsndfile reads through these from a byte buffer in memory.
struct MemoryFile {
  std::string_view bytes;
  sf_count_t pos = 0;
};

sf_count_t VLength(void* u) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(u)->bytes.size()); }
sf_count_t VSeek(sf_count_t offset, int whence, void* u) {
  auto* m = static_cast<MemoryFile*>(u);
  sf_count_t size = static_cast<sf_count_t>(m->bytes.size());
  sf_count_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? m->pos + offset : size + offset;
  if (to < 0 || to > size) return -1;
  m->pos = to;
  return m->pos;
}
sf_count_t VRead(void* ptr, sf_count_t count, void* u) {
  auto* m = static_cast<MemoryFile*>(u);
  sf_count_t left = static_cast<sf_count_t>(m->bytes.size()) - m->pos;
  sf_count_t n = count < left ? count : left;
  if (n <= 0) return 0;
  std::memcpy(ptr, m->bytes.data() + m->pos, static_cast<size_t>(n));
  m->pos += n;
  return n;
}
sf_count_t VWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t VTell(void* u) { return static_cast<MemoryFile*>(u)->pos; }

// An open sound file in memory whose header the mixer accepts.
class Decoder {
 public:
  bool Open(std::string_view bytes, std::string* error) {
    mem_ = MemoryFile{bytes, 0};
    io_ = SF_VIRTUAL_IO{VLength, VSeek, VRead, VWrite, VTell};
    file_ = sf_open_virtual(&io_, SFM_READ, &info_, &mem_);
    if (!file_) return Fail(error, std::string("not a sound file libsndfile reads: ") + sf_strerror(nullptr));
    if (info_.channels < 1 || info_.channels > AudioClip::kMaxChannels)
      return Fail(error, fmt::format("{} channels (mono and stereo are played)", info_.channels));
    if (info_.samplerate < AudioClip::kMinFrequency || info_.samplerate > AudioClip::kMaxFrequency)
      return Fail(error, fmt::format("sample rate {} Hz outside {}-{} Hz", info_.samplerate, AudioClip::kMinFrequency,
                                     AudioClip::kMaxFrequency));
    if (info_.frames <= 0) return Fail(error, "no samples");
    if (info_.frames > AudioClip::kMaxSamples / info_.channels)
      return Fail(error, fmt::format("{} frames is too long to hold in memory", info_.frames));
    // No codec packs more than a few dozen samples into a byte: a header that claims more
    // is forged, and must not make us allocate for it.
    if (info_.frames * info_.channels > 64 * static_cast<sf_count_t>(bytes.size()) + 4096)
      return Fail(error,
                  fmt::format("header claims {} frames, more than {} bytes can hold", info_.frames, bytes.size()));
    return true;
  }
  ~Decoder() {
    if (file_) sf_close(file_);
  }
  const SF_INFO& info() const { return info_; }

  // Reads every frame; a truncated file gives what it holds, with a warning.
  std::shared_ptr<AudioClipData> Read(const std::string& name, int outputRate) {
    auto d = std::make_shared<AudioClipData>();
    d->channels = info_.channels;
    d->frequency = info_.samplerate;
    d->samples.resize(static_cast<size_t>(info_.frames) * static_cast<size_t>(info_.channels));
    sf_count_t got = sf_readf_float(file_, d->samples.data(), info_.frames);
    if (got < 0) got = 0;
    if (got < info_.frames)
      Log::Warningf("audio clip '{}': truncated, {} of {} frames decoded ({})", name, got, info_.frames,
                    sf_strerror(file_));
    d->samples.resize(static_cast<size_t>(got) * static_cast<size_t>(info_.channels));
    if (outputRate > 0 && outputRate != d->frequency && !d->samples.empty()) {
      d->samples = ResampleInterleaved(d->samples, d->channels, d->frequency, outputRate);
      d->frequency = outputRate;
    }
    return d;
  }

 private:
  static bool Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
  }
  MemoryFile mem_;
  SF_VIRTUAL_IO io_{};
  SF_INFO info_{};
  SNDFILE* file_ = nullptr;
};

const std::vector<float>& NoSamples() {
  static const std::vector<float> none;
  return none;
}

}  // namespace

void AudioClip::State::Publish(std::shared_ptr<const AudioClipData> d) {
  {
    std::lock_guard lock(mutex);
    channels = d->channels;
    frequency = d->frequency;
    data = std::move(d);
  }
  state.store(AudioDataLoadState::Loaded, std::memory_order_release);
}

void AudioClip::State::Fail() { state.store(AudioDataLoadState::Failed, std::memory_order_release); }

int AudioClip::OutputRate() { return gOutputRate.load(); }
void AudioClip::SetOutputRate(int rate) {
  if (rate >= kMinFrequency && rate <= kMaxFrequency) gOutputRate.store(rate);
}

AudioClip::AudioClip(std::string name) : Asset(std::move(name)), state_(std::make_shared<State>()) {}

AudioClip::AudioClip(std::string name, int channels, int frequency, std::vector<float> samples)
    : AudioClip(std::move(name)) {
  auto d = std::make_shared<AudioClipData>();
  d->channels = channels;
  d->frequency = frequency;
  d->samples = std::move(samples);
  state_->Publish(std::move(d));
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int frames, int channels, int frequency) {
  if (frames < 0 || channels <= 0 || channels > kMaxChannels || frequency <= 0 ||
      static_cast<long long>(frames) * channels > kMaxSamples)
    return nullptr;
  return std::make_shared<AudioClip>(std::move(name), channels, frequency,
                                     std::vector<float>(static_cast<size_t>(frames) * static_cast<size_t>(channels)));
}

std::shared_ptr<AudioClip> AudioClip::FromFileBytes(std::string_view bytes, std::string name, std::string* error) {
  Decoder dec;
  if (!dec.Open(bytes, error)) return nullptr;
  auto clip = std::make_shared<AudioClip>(name);
  clip->state_->Publish(dec.Read(name, 0));
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::Load(std::string bytes, std::string name, int outputRate, std::string* error) {
  auto owned = std::make_shared<std::string>(std::move(bytes));
  auto dec = std::make_shared<Decoder>();
  if (!dec->Open(*owned, error)) return nullptr;
  auto clip = std::make_shared<AudioClip>(name);
  std::shared_ptr<State> state = clip->state_;
  state->channels = dec->info().channels;
  state->frequency = outputRate > 0 ? outputRate : dec->info().samplerate;
  const bool resample = outputRate > 0 && outputRate != dec->info().samplerate;
  const double seconds = static_cast<double>(dec->info().frames) / dec->info().samplerate;
  if (seconds <= (resample ? kBackgroundSecondsResampled : kBackgroundSeconds)) {
    state->Publish(dec->Read(name, outputRate));
    return clip;
  }
  state->state.store(AudioDataLoadState::Loading, std::memory_order_release);
  AudioDecoder::Get().Post([owned, dec, state, name, outputRate] {
    auto d = dec->Read(name, outputRate);
    if (d->samples.empty()) {
      Log::Errorf("audio clip '{}': nothing could be decoded", name);
      state->Fail();
      return;
    }
    state->Publish(std::move(d));
  });
  return clip;
}

int AudioClip::channels() const {
  std::lock_guard lock(state_->mutex);
  return state_->channels;
}
int AudioClip::frequency() const {
  std::lock_guard lock(state_->mutex);
  return state_->frequency;
}
int AudioClip::samples() const {
  auto d = shared();
  return d ? d->frames() : 0;
}
float AudioClip::length() const {
  auto d = shared();
  return d && d->frequency > 0 ? static_cast<float>(d->frames()) / static_cast<float>(d->frequency) : 0.0f;
}
const std::vector<float>& AudioClip::data() const {
  if (!isReady()) return NoSamples();
  std::lock_guard lock(state_->mutex);
  return state_->data ? state_->data->samples : NoSamples();
}
std::shared_ptr<const AudioClipData> AudioClip::shared() const {
  if (!isReady()) return nullptr;
  std::lock_guard lock(state_->mutex);
  return state_->data;
}

std::vector<float> ResampleInterleaved(const std::vector<float>& in, int channels, int fromRate, int toRate) {
  if (channels <= 0 || fromRate <= 0 || toRate <= 0 || in.empty()) return in;
  const long inFrames = static_cast<long>(in.size() / static_cast<size_t>(channels));
  const double ratio = static_cast<double>(toRate) / fromRate;
  const long outFrames = static_cast<long>(std::ceil(static_cast<double>(inFrames) * ratio)) + 1;
  std::vector<float> out(static_cast<size_t>(outFrames) * static_cast<size_t>(channels));
  SRC_DATA job{};
  job.data_in = in.data();
  job.input_frames = inFrames;
  job.data_out = out.data();
  job.output_frames = outFrames;
  job.src_ratio = ratio;
  if (int err = src_simple(&job, SRC_SINC_FASTEST, channels); err != 0) {
    Log::Errorf("audio: resampling {} Hz to {} Hz failed: {}", fromRate, toRate, src_strerror(err));
    return {};
  }
  out.resize(static_cast<size_t>(job.output_frames_gen) * static_cast<size_t>(channels));
  return out;
}

}  // namespace engine
