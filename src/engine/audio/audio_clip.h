#pragma once
// A sound decoded into memory: interleaved 32-bit float samples (WAV, OGG, FLAC... through
// libsndfile).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/asset.h"

namespace engine {

class AudioClip : public Asset {
 public:
  COVE_TYPE_NAME(AudioClip)
  static constexpr std::string_view kAssetType = "audio";  // its type in a bundle index

  // Decodes a sound file's bytes. Null, with the reason, when they are no sound.
  static std::shared_ptr<AudioClip> FromFileBytes(std::string_view bytes, std::string name, std::string* error);
  // A clip of silence (or of samples filled in later).
  static std::shared_ptr<AudioClip> Create(std::string name, int frames, int channels, int frequency);

  AudioClip(std::string name, int channels, int frequency, std::vector<float> samples);

  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  int samples() const { return channels_ > 0 ? static_cast<int>(data_.size() / static_cast<size_t>(channels_)) : 0; }
  float length() const { return frequency_ > 0 ? static_cast<float>(samples()) / static_cast<float>(frequency_) : 0.0f; }
  const std::vector<float>& data() const { return data_; }
  std::vector<float>& mutableData() { return data_; }

 private:
  int channels_;
  int frequency_;
  std::vector<float> data_;
};

}  // namespace engine
