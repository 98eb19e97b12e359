// Sound files and mixer assets from bundles: arbitrary bytes are decoded (or refused with a
// reason) and whatever decodes is mixed at a few pitches, decoded whole and streamed, so
// every sample read stays inside the clip or its stream's ring. The first byte picks the
// parser: even for a sound file, odd for a mixer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mix_core.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_streamer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string error;
  if (data[0] % 2) {
    auto mixer = engine::AudioMixer::Parse(bytes, "fuzz", &error);
    if (!mixer) return 0;
    float v = 0;
    for (const auto& g : mixer->FindMatchingGroups("")) {
      if (g->gain()->gain.load() < 0) std::abort();
      (void)mixer->GetFloat(g->GetName(), v);
      (void)mixer->SetFloat(g->GetName(), -6);
    }
    return 0;
  }
  auto clip = engine::AudioClip::FromFileBytes(bytes, "fuzz", &error);
  if (!clip) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (clip->channels() < 1 || clip->channels() > 2) std::abort();
  // The same file as a stream, as a long clip plays: read on the streamer's thread.
  auto streamed = std::make_shared<engine::AudioClipData>();
  streamed->channels = clip->channels();
  streamed->frequency = clip->frequency();
  streamed->file = engine::ViewBytes(bytes);
  streamed->fileFrames = clip->samples();
  engine::AudioStreamer streamer;
  engine::AudioMixCore core(48000);
  core.SetWaitForStreams(true);
  const float pitches[] = {1.0f, 0.37f, 3.3f};
  for (uint32_t i = 0; i < 6; ++i) {
    engine::AudioCommand c;
    c.kind = engine::AudioCommand::Kind::Play;
    c.voice = i + 1;
    c.clip = i < 3 ? clip->shared() : streamed;
    c.params.pitch = pitches[i % 3];
    c.params.loop = i % 3 == 1;
    if (i >= 3) c.stream = streamer.Start(streamed, c.params.loop);
    core.Submit(std::move(c));
  }
  std::vector<float> out(2 * 256);
  for (int b = 0; b < 8; ++b) core.Render(out.data(), 256);
  return 0;
}
