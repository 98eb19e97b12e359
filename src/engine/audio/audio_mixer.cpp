#include "engine/audio/audio_mixer.h"

#include <nlohmann/json.hpp>

namespace engine {

AudioMixerGroup::AudioMixerGroup(std::string path, AudioMixer* mixer)
    : Asset(path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1)), path_(std::move(path)), mixer_(mixer) {}

AudioMixer::~AudioMixer() {
  for (auto& g : groups_) DestroyAsset(g.get());
}

std::shared_ptr<AudioMixer> AudioMixer::Parse(std::string_view text, std::string name, std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = std::string("mixer '") + name + "': " + why;
    return nullptr;
  };
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
  auto mixer = std::make_shared<AudioMixer>(name);
  if (auto it = j.find("groups"); it != j.end()) {
    if (!it->is_array()) return fail("'groups' must be an array of names");
    for (const auto& g : *it) {
      if (!g.is_string()) return fail("'groups' must be an array of names");
      mixer->groups_.push_back(std::make_shared<AudioMixerGroup>(g.get<std::string>(), mixer.get()));
    }
  }
  if (auto it = j.find("parameters"); it != j.end()) {
    if (!it->is_object()) return fail("'parameters' must map names to numbers");
    for (auto p = it->begin(); p != it->end(); ++p) {
      if (!p->is_number()) return fail("'parameters' must map names to numbers");
      mixer->defaults_[p.key()] = p->get<float>();
    }
  }
  mixer->values_ = mixer->defaults_;
  return mixer;
}

std::vector<std::shared_ptr<AudioMixerGroup>> AudioMixer::FindMatchingGroups(std::string_view subPath) const {
  std::vector<std::shared_ptr<AudioMixerGroup>> out;
  for (const auto& g : groups_) {
    const std::string& p = g->path();
    if (subPath.empty() || p == subPath ||
        (p.size() > subPath.size() && p.compare(p.size() - subPath.size(), subPath.size(), subPath) == 0 &&
         p[p.size() - subPath.size() - 1] == '/'))
      out.push_back(g);
  }
  return out;
}

bool AudioMixer::SetFloat(std::string_view name, float value) {
  auto it = values_.find(name);
  if (it == values_.end()) return false;
  it->second = value;
  return true;
}

bool AudioMixer::GetFloat(std::string_view name, float& value) const {
  auto it = values_.find(name);
  if (it == values_.end()) return false;
  value = it->second;
  return true;
}

bool AudioMixer::ClearFloat(std::string_view name) {
  auto it = values_.find(name);
  auto d = defaults_.find(name);
  if (it == values_.end() || d == defaults_.end()) return false;
  it->second = d->second;
  return true;
}

}  // namespace engine
