#pragma once
// A sound decoded into memory: interleaved 32-bit float samples (WAV, Ogg Vorbis, FLAC, MP3
// where libsndfile reads it). Clips taken from bundles are resampled to the output rate, so
// the mixer mostly copies; long ones decode on the decoder thread, and the clip stays
// "loading" until its samples are there. The decoded samples never change afterwards, which
// is what lets the audio thread read them without a lock.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/asset.h"

namespace engine {

enum class AudioDataLoadState { Unloaded, Loading, Loaded, Failed };

// The decoded samples, shared with the voices that play them.
struct AudioClipData {
  int channels = 1;
  int frequency = 0;
  std::vector<float> samples;
  int frames() const { return channels > 0 ? static_cast<int>(samples.size() / static_cast<size_t>(channels)) : 0; }
};

class AudioClip : public Asset, public std::enable_shared_from_this<AudioClip> {
 public:
  COVE_TYPE_NAME(AudioClip)
  static constexpr std::string_view kAssetType = "audio";  // its type in a bundle index
  // What the mixer takes: mono or stereo, 8 kHz to 192 kHz, at most 64 Mi samples in memory.
  static constexpr int kMaxChannels = 2;
  static constexpr int kMinFrequency = 8000;
  static constexpr int kMaxFrequency = 192000;
  static constexpr long long kMaxSamples = 64ll << 20;
  // Clips longer than this decode on the decoder thread; resampling costs several times a
  // decode, so clips that need it go there from a shorter length on.
  static constexpr double kBackgroundSeconds = 4.0;
  static constexpr double kBackgroundSecondsResampled = 0.5;

  // Decodes a sound file's bytes now, at the file's own rate. Null, with the reason, when
  // they are no sound the mixer can play.
  static std::shared_ptr<AudioClip> FromFileBytes(std::string_view bytes, std::string name, std::string* error);
  // Checks the header now and decodes at `outputRate` (0: the file's own rate), long files in
  // the background. Null, with the reason, when the header is refused.
  static std::shared_ptr<AudioClip> Load(std::string bytes, std::string name, int outputRate, std::string* error);
  // A clip of silence.
  static std::shared_ptr<AudioClip> Create(std::string name, int frames, int channels, int frequency);
  // The rate clips from bundles are decoded at: the output device's (48 kHz until one opens).
  static int OutputRate();
  static void SetOutputRate(int rate);

  AudioClip(std::string name, int channels, int frequency, std::vector<float> samples);
  explicit AudioClip(std::string name);  // loading; filled in by the decoder

  AudioDataLoadState loadState() const { return state_->state.load(std::memory_order_acquire); }
  bool isReady() const { return loadState() == AudioDataLoadState::Loaded; }
  // Until the data is loaded: the header's channels and rate, and no samples.
  int channels() const;
  int frequency() const;
  int samples() const;
  float length() const;
  const std::vector<float>& data() const;
  std::shared_ptr<const AudioClipData> shared() const;  // null until loaded

  // Decoder side: the shared state a background decode fills in.
  struct State {
    std::atomic<AudioDataLoadState> state{AudioDataLoadState::Unloaded};
    std::mutex mutex;
    std::shared_ptr<const AudioClipData> data;
    int channels = 0;
    int frequency = 0;
    void Publish(std::shared_ptr<const AudioClipData> d);
    void Fail();
  };

 private:
  std::shared_ptr<State> state_;
};

// Converts interleaved samples from one rate to another (libsamplerate, its fastest sinc
// converter: clean enough for game sound and quick enough to run at load time).
std::vector<float> ResampleInterleaved(const std::vector<float>& in, int channels, int fromRate, int toRate);

}  // namespace engine
