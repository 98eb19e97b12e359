/*
 * Builds a mixer from JSON and turns its decibel parameters into one linear gain per group. Parse
 * fills the groups, the stored defaults and the parameter-to-group targets, then copies the
 * defaults into the live values. SetFloat and ClearFloat change a live value and, when it drives a
 * group, have UpdateGains recompute the gains. Those reach the audio thread through a gain object
 * shared with the voices, by command while an AudioSystem is current and by a direct store
 * otherwise.
 */
#include "engine/audio/audio_mixer.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"

namespace engine {

// The asset name is the part after the last slash: "Master/BGM" gives "BGM". The base class is
// initialised before path_, so the substring is taken before the path is moved away.
AudioMixerGroup::AudioMixerGroup(std::string path, AudioMixer* mixer)
    : Asset(path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1)),
      path_(std::move(path)),
      mixer_(mixer) {}

AudioMixer::~AudioMixer() {
  for (auto& g : groups_) DestroyAsset(g.get());
}

std::shared_ptr<AudioMixer> AudioMixer::Parse(std::string_view text, std::string name, std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = std::string("mixer '") + name + "': " + why;
    return nullptr;
  };
  // With exceptions turned off, malformed text comes back as a discarded value, which the next
  // line reports as an error.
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
  const char* shape = "'parameters' must map names to numbers or to {\"value\": number, \"group\": path}";
  if (auto it = j.find("parameters"); it != j.end()) {
    if (!it->is_object()) return fail(shape);
    for (auto p = it->begin(); p != it->end(); ++p) {
      float value = 0;
      if (p->is_number()) {
        value = p->get<float>();
      } else if (p->is_object() && p->value("value", nlohmann::json(0)).is_number() &&
                 p->value("group", nlohmann::json("")).is_string()) {
        // The fallbacks in the test above let either key be missing; a missing "value" reads as 0
        // dB.
        value = p->value("value", 0.0f);
        std::string group = p->value("group", std::string());
        bool known = false;
        // The full path must match here: "BGM" does not name "Master/BGM", though
        // FindMatchingGroups would find it.
        for (const auto& g : mixer->groups_) known = known || g->path() == group;
        if (known)
          mixer->targets_[p.key()] = group;
        else
          Log::Warningf("mixer '{}': parameter '{}' names no group '{}'; it drives no volume", name, p.key(), group);
      } else {
        return fail(shape);
      }
      mixer->defaults_[p.key()] = value;
    }
  }
  // Both maps start with the same names and the setters add none, so ClearFloat finds a default
  // for each live value. UpdateGains reads values_, so this copy comes first.
  mixer->values_ = mixer->defaults_;
  mixer->UpdateGains();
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
  // A NaN or infinite value is refused with false, just like an unknown name, and the old value
  // stays.
  if (it == values_.end() || !std::isfinite(value)) return false;
  it->second = value;
  if (targets_.contains(name)) UpdateGains();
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
  if (targets_.contains(name)) UpdateGains();
  return true;
}

// Boosts are capped at 20 dB, a factor of 10; -20 dB gives 0.1, and -80 dB gives exactly 0.
float AudioMixer::DbToGain(float db) { return db <= kSilentDb ? 0.0f : std::pow(10.0f, std::min(db, 20.0f) / 20.0f); }

void AudioMixer::UpdateGains() {
  // A group's own volume is the sum of the parameters driving it, in decibels.
  std::map<std::string, float, std::less<>> ownDb;
  // Parameters sharing a group add up before the silence test: -50 and -40 make -90 dB, which is
  // silent.
  for (const auto& [param, group] : targets_) ownDb[group] += values_[param];
  for (const auto& g : groups_) {
    float gain = 1.0f;
    const std::string& p = g->path();
    // The slash test lets "Master" scale "Master/BGM" but not "MasterFX". Each level is converted
    // by itself and multiplied, so -20 dB on both parent and child gives 0.1 * 0.1 = 0.01.
    for (const auto& [path, db] : ownDb)
      if (p == path || (p.size() > path.size() && p.compare(0, path.size(), path) == 0 && p[path.size()] == '/'))
        gain *= DbToGain(db);
    // With output running, the change takes effect at its frame of the engine's clock, like
    // every other command; the audio thread is then the only writer.
    if (AudioSystem* sys = AudioSystem::Current()) {
      AudioCommand c;
      c.kind = AudioCommand::Kind::GroupGain;
      // The command shares ownership of the gain, so its target still exists when the command is
      // applied.
      c.group = g->gain();
      c.params.volume = gain;
      sys->Submit(std::move(c));
    } else {
      g->gain()->gain.store(gain, std::memory_order_relaxed);
    }
  }
}

}  // namespace engine
