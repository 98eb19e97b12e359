#pragma once
// An audio mixer: named groups (paths like "Master/Music") and exposed float parameters
// (volumes in decibels...). Read from JSON:
//   { "groups": ["Master", "Master/Music", "Master/SFX"], "parameters": { "MusicVolume": 0 } }
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/asset.h"

namespace engine {

class AudioMixer;

class AudioMixerGroup : public Asset {
 public:
  COVE_TYPE_NAME(AudioMixerGroup)
  AudioMixerGroup(std::string path, AudioMixer* mixer);
  const std::string& path() const { return path_; }
  AudioMixer* audioMixer() const { return mixer_; }

 private:
  std::string path_;
  AudioMixer* mixer_;
};

class AudioMixer : public Asset {
 public:
  COVE_TYPE_NAME(AudioMixer)
  static constexpr std::string_view kAssetType = "mixer";  // its type in a bundle index

  // Null, with the reason, for JSON of another shape.
  static std::shared_ptr<AudioMixer> Parse(std::string_view json, std::string name, std::string* error);
  explicit AudioMixer(std::string name) : Asset(std::move(name)) {}
  ~AudioMixer() override;

  // Groups whose path ends with `subPath` ("Music" finds "Master/Music"); all for "".
  std::vector<std::shared_ptr<AudioMixerGroup>> FindMatchingGroups(std::string_view subPath) const;
  // Exposed parameters: false when the mixer does not expose the name.
  bool SetFloat(std::string_view name, float value);
  bool GetFloat(std::string_view name, float& value) const;
  bool ClearFloat(std::string_view name);  // back to the stored value
  const std::vector<std::shared_ptr<AudioMixerGroup>>& groups() const { return groups_; }

 private:
  std::vector<std::shared_ptr<AudioMixerGroup>> groups_;
  std::map<std::string, float, std::less<>> defaults_;
  std::map<std::string, float, std::less<>> values_;
};

}  // namespace engine
