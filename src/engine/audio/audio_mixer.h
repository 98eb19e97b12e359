#pragma once
// An audio mixer: named groups (paths like "Master/BGM") and exposed float parameters. A
// parameter may drive the volume of a group, in decibels; a group's gain is its own volume
// times its parents'. Read from JSON:
//   { "groups": ["Master", "Master/BGM", "Master/Effect"],
//     "parameters": { "BGM": { "value": 0, "group": "Master/BGM" }, "Plain": 0 } }
// Sources routed to a group read its gain on the audio thread, once per mixed block.
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/asset.h"

namespace engine {

class AudioMixer;

// The part of a group the audio thread reads; it outlives the group while voices hold it.
struct AudioGroupGain {
  std::atomic<float> gain{1.0f};
};

class AudioMixerGroup : public Asset, public std::enable_shared_from_this<AudioMixerGroup> {
 public:
  COVE_TYPE_NAME(AudioMixerGroup)
  AudioMixerGroup(std::string path, AudioMixer* mixer);
  const std::string& path() const { return path_; }
  AudioMixer* audioMixer() const { return mixer_; }
  const std::shared_ptr<AudioGroupGain>& gain() const { return gain_; }

 private:
  std::string path_;
  AudioMixer* mixer_;
  std::shared_ptr<AudioGroupGain> gain_ = std::make_shared<AudioGroupGain>();
};

class AudioMixer : public Asset, public std::enable_shared_from_this<AudioMixer> {
 public:
  COVE_TYPE_NAME(AudioMixer)
  static constexpr std::string_view kAssetType = "mixer";  // its type in a bundle index
  // Volumes at or below this many decibels are silence.
  static constexpr float kSilentDb = -80.0f;

  // Null, with the reason, for JSON of another shape. A parameter naming a group the mixer
  // does not have is kept as a plain parameter, with a warning.
  static std::shared_ptr<AudioMixer> Parse(std::string_view json, std::string name, std::string* error);
  explicit AudioMixer(std::string name) : Asset(std::move(name)) {}
  ~AudioMixer() override;

  // Groups whose path ends with `subPath` ("BGM" finds "Master/BGM"); all for "".
  std::vector<std::shared_ptr<AudioMixerGroup>> FindMatchingGroups(std::string_view subPath) const;
  // Exposed parameters: false when the mixer does not expose the name.
  bool SetFloat(std::string_view name, float value);
  bool GetFloat(std::string_view name, float& value) const;
  bool ClearFloat(std::string_view name);  // back to the stored value
  const std::vector<std::shared_ptr<AudioMixerGroup>>& groups() const { return groups_; }

  static float DbToGain(float db);

 private:
  void UpdateGains();

  std::vector<std::shared_ptr<AudioMixerGroup>> groups_;
  std::map<std::string, float, std::less<>> defaults_;
  std::map<std::string, float, std::less<>> values_;
  std::map<std::string, std::string, std::less<>> targets_;  // parameter -> group path
};

}  // namespace engine
