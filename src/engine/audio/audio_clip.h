#pragma once
// A sound: short ones decoded into memory (interleaved 32-bit float), long ones (music)
// streamed from their file as they play. Either way a clip keeps its file's own rate (the
// mixer converts as it plays) and knows its channels, rate and length from its creation,
// read from the file's header. Its data never changes afterwards, which is what lets the
// audio thread read it without a lock.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/asset.h"
#include "engine/io/byte_source.h"

namespace engine {

// What scripts read as `loadState`: a clip is loaded from its creation on, a streamed one
// reading its file as it plays.
enum class AudioDataLoadState { Unloaded, Loading, Loaded, Failed };

// What the voices play, shared with them.
struct AudioClipData {
  int channels = 1;
  int frequency = 0;
  std::vector<float> samples;              // decoded whole; empty when streamed
  std::shared_ptr<const ByteSource> file;  // a streamed clip's file, decoded as it plays
  int64_t fileFrames = 0;                  // its length, as its header says
  bool streamed() const { return file != nullptr; }
  int64_t frames() const {
    if (streamed()) return fileFrames;
    return channels > 0 ? static_cast<int64_t>(samples.size() / static_cast<size_t>(channels)) : 0;
  }
};

class AudioClip : public Asset, public std::enable_shared_from_this<AudioClip> {
 public:
  COVE_TYPE_NAME(AudioClip)
  static constexpr std::string_view kAssetType = "audio";  // its type in a bundle index
  // What the mixer takes: mono or stereo, 8 kHz to 192 kHz, at most 64 Mi samples decoded
  // in memory, and no more frames than a script's integer counts.
  static constexpr int kMaxChannels = 2;
  static constexpr int kMinFrequency = 8000;
  static constexpr int kMaxFrequency = 192000;
  static constexpr long long kMaxSamples = 64ll << 20;
  static constexpr long long kMaxFrames = 0x7fffffffll;
  // Clips longer than this stream as they play instead of being decoded whole: a few
  // seconds of decoded stereo take about as much memory as minutes of their compressed file.
  static constexpr double kStreamSeconds = 4.0;

  // Decodes a sound file's bytes whole, now. Null, with the reason, when they are no sound
  // the mixer can play.
  static std::shared_ptr<AudioClip> FromFileBytes(std::string_view bytes, std::string name, std::string* error);
  // Reads the header now; a clip up to kStreamSeconds long is decoded now, a longer one
  // streams from `file`, which it keeps. Null, with the reason, when the header is refused.
  static std::shared_ptr<AudioClip> Load(std::shared_ptr<const ByteSource> file, std::string name, std::string* error);
  // A clip of silence.
  static std::shared_ptr<AudioClip> Create(std::string name, int frames, int channels, int frequency);

  AudioClip(std::string name, int channels, int frequency, std::vector<float> samples);
  AudioClip(std::string name, std::shared_ptr<const AudioClipData> data);

  AudioDataLoadState loadState() const { return AudioDataLoadState::Loaded; }
  int channels() const { return data_->channels; }
  int frequency() const { return data_->frequency; }
  int samples() const { return static_cast<int>(data_->frames()); }
  float length() const;
  bool streamed() const { return data_->streamed(); }
  const std::vector<float>& data() const { return data_->samples; }  // empty when streamed
  const std::shared_ptr<const AudioClipData>& shared() const { return data_; }

 private:
  std::shared_ptr<const AudioClipData> data_;
};

}  // namespace engine
