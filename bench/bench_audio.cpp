// The audio engine's two hot paths, each beside its floor:
//  - mixing one second of 48 kHz stereo output from 32 playing sources (the audio thread's
//    work), against summing the same 32 buffers with nothing else; "x_realtime" is seconds of
//    sound made per second of CPU;
//  - playing a 3-minute Ogg Vorbis clip that streams (decoded on the streamer's thread as the
//    mixer asks), against libsndfile's own read loop on the same bytes.
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_streamer.h"
#include "engine/audio/audio_mix_core.h"
#include "engine/io/files.h"

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 512;
constexpr int kSources = 32;

std::shared_ptr<const engine::AudioClipData> ToneData(int channels, float freq) {
  auto d = std::make_shared<engine::AudioClipData>();
  d->channels = channels;
  d->frequency = kRate;
  const int frames = 10 * kRate;
  d->samples.resize(static_cast<size_t>(frames * channels));
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      d->samples[static_cast<size_t>(i * channels + c)] =
          0.02f * std::sin(2 * std::numbers::pi_v<float> * freq * static_cast<float>(i) / kRate);
  return d;
}

// Half the sources mono, half stereo, all looping, as a busy battle scene would have them.
std::vector<std::shared_ptr<const engine::AudioClipData>> Clips() {
  std::vector<std::shared_ptr<const engine::AudioClipData>> clips;
  for (int i = 0; i < kSources; ++i) clips.push_back(ToneData(i % 2 ? 2 : 1, 220.0f + 20.0f * static_cast<float>(i)));
  return clips;
}

void Mix(benchmark::State& state, float pitch) {
  auto clips = Clips();
  engine::AudioMixCore core(kRate);
  auto group = std::make_shared<engine::AudioGroupGain>();
  for (int i = 0; i < kSources; ++i) {
    engine::AudioCommand c;
    c.kind = engine::AudioCommand::Kind::Play;
    c.voice = static_cast<uint32_t>(i + 1);
    c.clip = clips[static_cast<size_t>(i)];
    c.group = group;
    c.status = std::make_shared<engine::VoiceStatus>();
    c.params.loop = true;
    c.params.pitch = pitch;
    c.params.volume = 0.8f;
    core.Submit(std::move(c));
  }
  std::vector<float> out(2 * kBlock);
  for (auto _ : state) {
    for (int f = 0; f < kRate; f += kBlock) core.Render(out.data(), kBlock);
    benchmark::DoNotOptimize(out.data());
  }
  if (core.playingVoices() != kSources) state.SkipWithError("voices ended");
  state.counters["x_realtime"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Mix32Sources(benchmark::State& state) { Mix(state, 1.0f); }
BENCHMARK(BM_Mix32Sources)->Unit(benchmark::kMillisecond);

// Pitch other than 1: every source interpolates between samples.
void BM_Mix32SourcesPitched(benchmark::State& state) { Mix(state, 1.1f); }
BENCHMARK(BM_Mix32SourcesPitched)->Unit(benchmark::kMillisecond);

// The floor: the same 32 buffers added into the output block with nothing else.
void BM_RawSum32Buffers(benchmark::State& state) {
  auto clips = Clips();
  std::vector<std::vector<float>> stereo;  // every source as stereo, so the sum is plain adds
  for (auto& c : clips) {
    std::vector<float> s(2 * static_cast<size_t>(c->frames()));
    for (int i = 0; i < c->frames(); ++i)
      for (int ch = 0; ch < 2; ++ch)
        s[static_cast<size_t>(2 * i + ch)] =
            c->samples[static_cast<size_t>(i * c->channels + (c->channels == 2 ? ch : 0))];
    stereo.push_back(std::move(s));
  }
  std::vector<float> out(2 * kBlock);
  size_t pos = 0;
  for (auto _ : state) {
    for (int f = 0; f < kRate; f += kBlock) {
      std::memset(out.data(), 0, out.size() * sizeof(float));
      for (auto& s : stereo) {
        const float* src = s.data() + 2 * pos;
        for (int k = 0; k < 2 * kBlock; ++k) out[static_cast<size_t>(k)] += src[k];
      }
      pos = (pos + kBlock) % (static_cast<size_t>(9 * kRate));
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.counters["x_realtime"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RawSum32Buffers)->Unit(benchmark::kMillisecond);

// Three minutes of stereo Ogg Vorbis at `rate`, encoded once and kept in the temp folder.
const std::string& OggBytes(int rate) {
  static std::map<int, std::string> bytes;
  auto& b = bytes[rate];
  if (!b.empty()) return b;
  const auto path = std::filesystem::temp_directory_path() / ("cove-bench-3min-" + std::to_string(rate) + ".ogg");
  if (!std::filesystem::exists(path)) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    std::vector<float> block(2 * 4096);
    for (long done = 0; done < 180L * rate; done += 4096) {
      for (int i = 0; i < 4096; ++i) {
        const double t = static_cast<double>(done + i) / rate;
        block[static_cast<size_t>(2 * i)] = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * 220 * t));
        block[static_cast<size_t>(2 * i + 1)] = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * 330 * t));
      }
      sf_writef_float(f, block.data(), 4096);
    }
    sf_close(f);
  }
  engine::ReadFile(path, b);
  return b;
}

struct Memory {
  const std::string* bytes;
  sf_count_t pos = 0;
};
SF_VIRTUAL_IO MemoryIo() {
  SF_VIRTUAL_IO io{};
  io.get_filelen = [](void* u) { return static_cast<sf_count_t>(static_cast<Memory*>(u)->bytes->size()); };
  io.seek = [](sf_count_t off, int whence, void* u) {
    auto* m = static_cast<Memory*>(u);
    m->pos = whence == SEEK_SET   ? off
             : whence == SEEK_CUR ? m->pos + off
                                  : static_cast<sf_count_t>(m->bytes->size()) + off;
    return m->pos;
  };
  io.read = [](void* p, sf_count_t n, void* u) {
    auto* m = static_cast<Memory*>(u);
    n = std::min(n, static_cast<sf_count_t>(m->bytes->size()) - m->pos);
    if (n <= 0) return sf_count_t{0};
    std::memcpy(p, m->bytes->data() + m->pos, static_cast<size_t>(n));
    m->pos += n;
    return n;
  };
  io.write = [](const void*, sf_count_t, void*) { return sf_count_t{0}; };
  io.tell = [](void* u) { return static_cast<Memory*>(u)->pos; };
  return io;
}

// libsndfile's own loop: 4096 frames at a time into one reused buffer.
void BM_SndfileReadLoop3MinOgg(benchmark::State& state) {
  const std::string& bytes = OggBytes(kRate);
  std::vector<float> buf(2 * 4096);
  for (auto _ : state) {
    Memory m{&bytes};
    SF_VIRTUAL_IO io = MemoryIo();
    SF_INFO info{};
    SNDFILE* f = sf_open_virtual(&io, SFM_READ, &info, &m);
    sf_count_t total = 0, got = 0;
    while ((got = sf_readf_float(f, buf.data(), 4096)) > 0) total += got;
    sf_close(f);
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_SndfileReadLoop3MinOgg)->Unit(benchmark::kMillisecond);

// Loading the clip, as a bundle load does: a long clip reads its header and streams later.
void BM_ClipLoad3MinOgg(benchmark::State& state) {
  const std::string& bytes = OggBytes(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::string error;
    auto clip = engine::AudioClip::Load(engine::ViewBytes(bytes), "music", &error);
    if (!clip) state.SkipWithError(("load failed: " + error).c_str());
    benchmark::DoNotOptimize(clip->samples());
  }
}
BENCHMARK(BM_ClipLoad3MinOgg)->Arg(kRate)->Arg(44100)->Unit(benchmark::kMicrosecond);

// Playing the whole clip through the mixer as the null device does (waiting for the
// streamer): the decode on the streamer's thread, the rate conversion and the mix on this
// one. Compare with BM_SndfileReadLoop3MinOgg, the decode alone.
void BM_StreamThroughMixer3MinOgg(benchmark::State& state) {
  const int rate = static_cast<int>(state.range(0));
  const std::string& bytes = OggBytes(rate);
  std::string error;
  auto clip = engine::AudioClip::Load(engine::ViewBytes(bytes), "music", &error);
  if (!clip || !clip->streamed()) return state.SkipWithError(("load failed: " + error).c_str());
  std::vector<float> out(2 * kBlock);
  for (auto _ : state) {
    engine::AudioStreamer streamer;
    engine::AudioMixCore core(kRate);
    core.SetWaitForStreams(true);
    auto status = std::make_shared<engine::VoiceStatus>();
    engine::AudioCommand c;
    c.kind = engine::AudioCommand::Kind::Play;
    c.voice = 1;
    c.generation = 1;
    c.clip = clip->shared();
    c.stream = streamer.Start(c.clip, false);
    c.status = status;
    core.Submit(std::move(c));
    while (status->ended.load() != 1) core.Render(out.data(), kBlock);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_StreamThroughMixer3MinOgg)->Arg(kRate)->Arg(44100)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
