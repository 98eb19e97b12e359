// The audio engine on the null device: what a run records is measured sample by sample, so
// length, level, looping, pitch, mixer volumes and distance attenuation are checked on the
// mixed output itself. The engine runs on the virtual clock; the null device follows it.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <thread>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "support/media.h"
#include "support/test_dirs.h"

namespace {

using namespace engine;
using testing_support::Peak;
// Plays generated tones through an AudioSystem that records to a WAV file, then reads the file
// back and checks amplitudes and end positions by sample index. Tone builds the clips, the
// fixture's Source attaches them to scene objects, and Record steps the engine, closes the
// recording and returns its left channel for Peak and SoundEnd. A recording covers every frame
// stepped since the fixture was built, so sample positions count from there. The last two tests
// leave the fixture aside and check which sound files are refused and what is logged when the
// sound device cannot be opened.
constexpr int kRate = 48000;

// Samples are interleaved, every channel carrying the same sine. At 440 Hz, 0.25 s is exactly 110
// cycles, so a looped tone joins without a jump.
std::shared_ptr<AudioClip> Tone(float seconds, float amplitude = 0.5f, int channels = 1) {
  const int frames = static_cast<int>(seconds * kRate);
  std::vector<float> s(static_cast<size_t>(frames * channels));
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      s[static_cast<size_t>(i * channels + c)] =
          amplitude * std::sin(2 * std::numbers::pi_v<float> * 440.0f * static_cast<float>(i) / kRate);
  return std::make_shared<AudioClip>("tone", channels, kRate, std::move(s));
}

// Index one past the last sample louder than the noise of 16-bit rounding.
size_t SoundEnd(const std::vector<float>& s) {
  // Scans from the back with i one past the sample tested, so the unsigned index never drops below
  // zero. A silent recording returns 0. One 16-bit step is about 0.00003, well under the 0.001
  // threshold.
  for (size_t i = s.size(); i > 0; --i)
    if (std::fabs(s[i - 1]) > 1e-3f) return i;
  return 0;
}

class AudioOutput : public ::testing::Test {
 protected:
  AudioOutput() {
    AudioOptions o;
    o.device = AudioOptions::Device::Null;
    o.rate = kRate;
    o.recordPath = dir / "out.wav";
    audio = std::make_unique<AudioSystem>(o);
  }
  AudioSource* Source(const std::shared_ptr<AudioClip>& clip) {
    auto* s = engine.scene().Create("speaker")->AddComponent<AudioSource>();
    s->SetClip(clip);
    return s;
  }
  // Runs `seconds` of frames, then closes the recording and reads it back.
  std::vector<float> Record(double seconds) {
    engine.StepFrames(static_cast<int>(std::lround(seconds * 60)), 1.0f / 60);
    audio->FinishRecording();
    return testing_support::ReadWavLeft(dir / "out.wav");
  }

  // Members are built in this order and destroyed in reverse: the directory exists before the
  // recording path is formed from it, and the audio system goes before the engine and the
  // directory.
  testing_support::TempDir dir;
  Engine engine;
  std::unique_ptr<AudioSystem> audio;
};

TEST_F(AudioOutput, ARecordedToneHasItsLengthAndLevelAndEnds) {
  AudioSource* s = Source(Tone(0.5f));
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  auto out = Record(1.0);
  ASSERT_EQ(out.size(), static_cast<size_t>(kRate)) << "the recording lasts as long as the engine ran";
  EXPECT_NEAR(Peak(out, 0, kRate / 2), 0.5f, 0.01f);
  // 48 samples are 1 ms, the slack the end positions get throughout these tests.
  EXPECT_NEAR(static_cast<double>(SoundEnd(out)), kRate / 2.0, 48) << "the tone ends after its 0.5 s";
  EXPECT_FALSE(s->isPlaying()) << "a clip that does not loop stops at its end";
  EXPECT_EQ(audio->FinishRecording(), "") << "a recording is closed once";
}

TEST_F(AudioOutput, ALoopingSourceLoopsAndStopsWhenTold) {
  AudioSource* s = Source(Tone(0.25f));
  s->SetLoop(true);
  s->Play();
  engine.StepFrames(60, 1.0f / 60);
  EXPECT_TRUE(s->isPlaying());
  s->Stop();
  auto out = Record(0.5);
  ASSERT_EQ(out.size(), static_cast<size_t>(kRate * 1.5));
  // Samples 36000 to 48000 are the last quarter of the first second, which a 0.25 s clip reaches
  // only by having started again three times.
  EXPECT_NEAR(Peak(out, kRate * 3 / 4, kRate), 0.5f, 0.01f) << "the fourth round of a 0.25 s clip still sounds";
  EXPECT_NEAR(static_cast<double>(SoundEnd(out)), kRate, 48) << "silence from the stop on";
}

TEST_F(AudioOutput, APauseHoldsThePlaceAndMuteKeepsTime) {
  AudioSource* s = Source(Tone(0.5f));
  s->Play();
  engine.StepFrames(15, 1.0f / 60);
  s->Pause();
  EXPECT_FALSE(s->isPlaying());
  engine.StepFrames(15, 1.0f / 60);
  s->UnPause();
  EXPECT_TRUE(s->isPlaying());
  auto out = Record(1.0);
  // The pause spans 0.25 s to 0.5 s, samples 12000 to 24000. The window is drawn in by 1 ms at
  // both ends so the edges of the tone do not count.
  EXPECT_LT(Peak(out, kRate / 4 + 48, kRate / 2 - 48), 1e-3f) << "silent while paused";
  // 0.25 s played, 0.25 s paused and the remaining 0.25 s of the clip end at 0.75 s, sample 36000.
  // A restart from the beginning would end at 1 s instead.
  EXPECT_NEAR(static_cast<double>(SoundEnd(out)), kRate * 0.75, 48) << "the rest of the tone after the pause";

  // The recording is already closed here, so the muted source is judged by its play position and
  // not by samples.
  AudioSource* muted = Source(Tone(0.5f));
  muted->SetMute(true);
  muted->Play();
  engine.StepFrames(15, 1.0f / 60);
  audio->Flush();  // the position comes back from the audio thread, which may lag a frame
  EXPECT_TRUE(muted->isPlaying());
  EXPECT_NEAR(muted->time(), 0.25f, 0.02f) << "a muted source plays on, unheard";
}

TEST_F(AudioOutput, PitchTwoHalvesTheDuration) {
  AudioSource* s = Source(Tone(0.5f));
  s->SetPitch(2);
  s->Play();
  auto out = Record(1.0);
  // Two clip frames are used up for each output frame, so 24000 frames end at sample 12000 while
  // the level stays the same.
  EXPECT_NEAR(static_cast<double>(SoundEnd(out)), kRate / 4.0, 48);
  EXPECT_NEAR(Peak(out), 0.5f, 0.01f);
}

TEST_F(AudioOutput, MixerParametersScaleTheirGroupsInDecibels) {
  // The capture has to exist before Parse, which logs the complaint about 'Ghost' but still
  // returns a mixer.
  LogCapture log;
  std::string error;
  auto mixer = AudioMixer::Parse(R"({"groups":["Master","Master/BGM","Master/Effect"],
      "parameters":{"BGM":{"value":0,"group":"Master/BGM"},"Master":{"value":0,"group":"Master"},
                    "Ghost":{"value":0,"group":"Master/Nowhere"}}})",
                                 "mix", &error);
  ASSERT_TRUE(mixer) << error;
  EXPECT_TRUE(log.Contains("parameter 'Ghost' names no group 'Master/Nowhere'"));
  AudioSource* music = Source(Tone(1.0f));
  music->SetOutputAudioMixerGroup(mixer->FindMatchingGroups("BGM")[0]);
  AudioSource* effect = Source(Tone(1.0f, 0.4f));
  effect->SetOutputAudioMixerGroup(mixer->FindMatchingGroups("Effect")[0]);
  // Decibels become a factor of 10^(dB/20): -6.0206 gives 0.5, which takes the 0.5 tone down to
  // 0.25.
  ASSERT_TRUE(mixer->SetFloat("BGM", -6.0206f));
  music->Play();
  engine.StepFrames(30, 1.0f / 60);
  music->Stop();
  // The music has stopped by now, so the second half second holds the effect alone. The factor for
  // -80 dB is 0.0001, leaving 0.00004 of the 0.4 tone, below the silence limit.
  ASSERT_TRUE(mixer->SetFloat("Master", -80));  // silences every group below it
  effect->Play();
  auto out = Record(0.5);
  EXPECT_NEAR(Peak(out, 0, kRate / 2), 0.25f, 0.01f) << "-6 dB halves the amplitude";
  EXPECT_LT(Peak(out, kRate / 2 + 48), 1e-3f) << "-80 dB on the parent is silence";
  EXPECT_FALSE(mixer->SetFloat("Unexposed", 1));
}

TEST_F(AudioOutput, PositionalOneShotsFallOffWithDistanceToTheListener) {
  SceneObject* ears = engine.scene().Create("camera");
  ears->AddComponent<AudioListener>();
  auto clip = Tone(0.25f);
  PlayClipAtPoint(clip, {0, 0, -10}, 1.0f);  // ten units away: 1/10
  // Half a second lets the 0.25 s clip finish before the listener moves, so each half of the
  // recording holds one shot only.
  engine.StepFrames(30, 1.0f / 60);
  ears->transform()->SetPosition({0, 0, -10});
  PlayClipAtPoint(clip, {0, 0, -10}, 0.8f);  // at the listener: the volume alone
  auto out = Record(0.5);
  // The tone's 0.5 divided by ten gives 0.05. In the second half it is 0.5 times the volume 0.8,
  // which is 0.4.
  EXPECT_NEAR(Peak(out, 0, kRate / 2), 0.05f, 0.005f);
  EXPECT_NEAR(Peak(out, kRate / 2), 0.4f, 0.01f);
}

// Plays `clip` on a source of a fresh engine from its first frame for `seconds`, and returns
// the recording's left channel.
std::vector<float> RecordClip(const std::shared_ptr<AudioClip>& clip, float pitch, bool loop, double seconds,
                              const std::string& path) {
  Engine engine;
  AudioOptions o;
  o.device = AudioOptions::Device::Null;
  o.rate = kRate;
  o.recordPath = path;
  AudioSystem audio(o);
  auto* s = engine.scene().Create("speaker")->AddComponent<AudioSource>();
  s->SetClip(clip);
  s->SetPitch(pitch);
  s->SetLoop(loop);
  s->Play();
  engine.StepFrames(static_cast<int>(std::lround(seconds * 60)), 1.0f / 60);
  audio.FinishRecording();
  return testing_support::ReadWavLeft(path);
}

// Upward zero crossings per second of output: the pitch a listener hears.
double CrossingsPerSecond(const std::vector<float>& s, size_t from, size_t to) {
  int n = 0;
  for (size_t i = from + 1; i < to; ++i) n += s[i - 1] < 0 && s[i] >= 0;
  return n * static_cast<double>(kRate) / static_cast<double>(to - from);
}

// A long clip streams from its file as it plays, at the file's own rate, and the mixer
// converts it: what the output hears is the same, sample for sample, as the same file decoded
// whole, whatever the rate, channels, pitch and looping (the loop crossing its seam).
TEST(AudioStreaming, AStreamedClipSoundsAsTheSameFileDecodedWhole) {
  testing_support::TempDir dir;
  struct Case {
    int rate, channels;
    float pitch;
    bool loop;
    double record;  // seconds
  };
  const Case cases[] = {
      {44100, 2, 1.0f, false, 5.0},  // the commonest file: ends after its 4.5 s
      {48000, 1, 1.0f, true, 6.0},   // at the output rate, round its seam
      {22050, 2, 1.5f, true, 4.0},   // faster, round its seam at 3 s
      {11025, 1, 0.5f, false, 1.0},  // slower: 4.5 s of file takes 9 s
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rate << " Hz, " << c.channels << " ch, pitch " << c.pitch);
    const std::string bytes = testing_support::SineWav(4.5, c.rate, c.channels, 441, 0.5);
    std::string error;
    auto whole = AudioClip::FromFileBytes(bytes, "whole", &error);
    auto streamed = AudioClip::Load(MemoryBytes(bytes), "streamed", &error);
    ASSERT_TRUE(whole && streamed) << error;
    ASSERT_FALSE(whole->streamed());
    ASSERT_TRUE(streamed->streamed()) << "a clip longer than " << AudioClip::kStreamSeconds << " s streams";
    EXPECT_EQ(streamed->frequency(), c.rate) << "the file's own rate, from its creation";
    EXPECT_EQ(streamed->samples(), whole->samples());
    EXPECT_NEAR(streamed->length(), 4.5f, 1.0f / c.rate);
    EXPECT_EQ(streamed->channels(), c.channels);

    auto a = RecordClip(whole, c.pitch, c.loop, c.record, dir / "whole.wav");
    auto b = RecordClip(streamed, c.pitch, c.loop, c.record, dir / "streamed.wav");
    ASSERT_EQ(a.size(), b.size());
    ASSERT_EQ(a.size(), static_cast<size_t>(c.record * kRate));
    // The two keep their place in the file by sums rounded differently, so the clip's last
    // frame may fall on either side of an output frame; elsewhere they agree.
    const double end = c.loop ? -10 : 4.5 / c.pitch * kRate;
    float worst = 0;
    size_t at = 0;
    for (size_t i = 0; i < a.size(); ++i)
      if (std::fabs(static_cast<double>(i) - end) > 2 && std::fabs(a[i] - b[i]) > worst)
        worst = std::fabs(a[(at = i)] - b[i]);
    EXPECT_LT(worst, 3.0f / 32768) << "first difference at frame " << at;
    EXPECT_NEAR(Peak(b, 0, kRate / 2), 0.5f, 0.01f) << "it sounds from its first frame";
    EXPECT_NEAR(CrossingsPerSecond(b, 0, kRate / 2), 441 * c.pitch, 3) << "at its pitch, whatever the file's rate";
    if (!c.loop && 4.5 / c.pitch < c.record) {
      EXPECT_NEAR(static_cast<double>(SoundEnd(b)), 4.5 / c.pitch * kRate, 48) << "it ends with its file";
    }
    if (c.loop) {
      EXPECT_GT(Peak(b, static_cast<size_t>((c.record - 0.25) * kRate)), 0.45f) << "it loops on";
    }
  }
}

// What a streamed clip's source reports, and how it stops: a loop turned off in its second
// pass ends at that pass's end, a stop silences it, and its stream is let go of.
TEST_F(AudioOutput, AStreamedClipTellsItsTimeAndEndsWhereItIsTold) {
  std::string error;
  auto clip = AudioClip::Load(MemoryBytes(testing_support::SineWav(5, 22050, 2, 300, 0.3)), "music", &error);
  ASSERT_TRUE(clip && clip->streamed()) << error;
  AudioSource* s = Source(clip);
  s->SetLoop(true);
  s->Play();
  engine.StepFrames(6 * 60, 1.0f / 60);  // 6 s: a second into its second pass
  audio->Flush();
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 1.0f, 0.05f) << "seconds into the clip, at the clip's own rate";
  s->SetLoop(false);  // plays its second pass to the end: 4 s more
  engine.StepFrames(5 * 60, 1.0f / 60);
  audio->Flush();
  EXPECT_FALSE(s->isPlaying());

  AudioSource* other = Source(clip);
  other->Play();
  engine.StepFrames(30, 1.0f / 60);
  other->Stop();
  auto out = Record(0.5);
  EXPECT_NEAR(static_cast<double>(SoundEnd(std::vector<float>(out.begin(), out.begin() + 11 * kRate))), 10.0 * kRate,
              48)
      << "the loop turned off ended at 10 s";
  EXPECT_NEAR(Peak(out, 11 * kRate, 11 * kRate + kRate / 2 - 48), 0.3f, 0.01f);
  EXPECT_LT(Peak(out, 11 * kRate + kRate / 2 + 48), 1e-3f) << "silent from the stop on";

  // The streamer frees both streams on its own thread once their voices let go of them.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (audio->streams() > 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  EXPECT_EQ(audio->streams(), 0u);
}

// A long file cut short plays what it holds, then ends; a file that cannot be read at all
// when it plays is silent, with the reason in the log. Neither holds the mix up.
TEST_F(AudioOutput, ABrokenStreamedFileEndsWithoutHoldingTheMixUp) {
  LogCapture log;
  const std::string good = testing_support::SineWav(6, 48000, 1, 440, 0.5);
  std::string error;
  auto cut = AudioClip::Load(MemoryBytes(good.substr(0, 44 + 2 * 48000 * 5)), "cut", &error);
  ASSERT_TRUE(cut && cut->streamed()) << error;
  Source(cut)->Play();
  auto data = std::make_shared<AudioClipData>();
  data->channels = 1;
  data->frequency = 48000;
  data->file = MemoryBytes("no sound at all");
  data->fileFrames = 10 * 48000;
  Source(std::make_shared<AudioClip>("bad", data))->Play();
  auto out = Record(6.0);
  EXPECT_NEAR(static_cast<double>(SoundEnd(out)), 5.0 * kRate, 48);
  EXPECT_NEAR(Peak(out, kRate, 2 * kRate), 0.5f, 0.01f);
  EXPECT_TRUE(log.Contains("audio: cannot stream (memory): not a sound file")) << "the reason is told";
}

// Bad sound files: refused with a reason, or played at their own rate.
TEST(AudioClipInput, BadFilesAreRefusedWithAReason) {
  testing_support::TempDir dir;
  auto wav = [&](int channels, int rate, int frames, int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    const std::string path = dir / "x.snd";
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return std::string();
    std::vector<float> s(static_cast<size_t>(frames * channels), 0.25f);
    sf_writef_float(f, s.data(), frames);
    sf_close(f);
    return testing_support::ReadFile(path);
  };
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;  // empty: accepted, at `rate`
    int rate = 0;
  };
  const std::string good = wav(2, 44100, 4410);
  const std::string ogg = wav(1, 48000, 48000, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
  ASSERT_FALSE(ogg.empty()) << "libsndfile writes Ogg Vorbis";
  std::string corrupt = good;
  for (size_t i = 0; i < 12; ++i) corrupt[i] = 'x';
  const Case cases[] = {
      {"corrupt header", corrupt, "not a sound file"},
      {"truncated header", good.substr(0, 30), "not a sound file"},
      {"no bytes", "", "not a sound file"},
      {"not audio at all", "OggS but then nothing of the kind", "not a sound file"},
      {"zero-length", wav(1, 44100, 0), "no samples"},
      {"six channels", wav(6, 48000, 480), "6 channels"},
      {"above 192 kHz", wav(1, 384000, 480), "sample rate 384000"},
      {"8 kHz", wav(1, 8000, 800), "", 8000},
      {"Ogg Vorbis", ogg, "", 48000},
      {"truncated data", good.substr(0, good.size() / 2), "", 44100},
  };
  for (const Case& c : cases) {
    std::string error;
    auto clip = AudioClip::Load(MemoryBytes(c.bytes), "x", &error);
    if (*c.reason) {
      EXPECT_FALSE(clip) << c.what;
      EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    } else {
      ASSERT_TRUE(clip) << c.what << ": " << error;
      EXPECT_EQ(clip->frequency(), c.rate) << c.what;
      EXPECT_GT(clip->samples(), 0) << c.what;
    }
  }
}

// A sound card that is not there (the device named by SDL's AUDIODEV does not exist, so
// this fails on any machine): ALSA's complaints join the logged reason for the null device
// instead of being printed on stderr.
TEST(AudioDeviceOpen, ACardThatIsNotThereIsLoggedWithAlsasCauseNotPrinted) {
  setenv("SDL_AUDIODRIVER", "alsa", 1);
  setenv("AUDIODEV", "hw:cove_no_such_card", 1);
  LogCapture log;
  // The capture works on the stderr file descriptor, so lines printed by C libraries are caught as
  // well as those from C++ streams.
  testing::internal::CaptureStderr();
  { AudioSystem audio(AudioOptions{}); }
  const std::string err = testing::internal::GetCapturedStderr();
  // The environment belongs to the whole process, so both variables are cleared before the
  // assertions, which may leave the test early.
  unsetenv("AUDIODEV");
  unsetenv("SDL_AUDIODRIVER");
  EXPECT_EQ(err.find("ALSA lib"), std::string::npos) << err;
  ASSERT_TRUE(log.Contains("audio: no sound device (")) << err;
  EXPECT_TRUE(log.Contains("; ALSA: ")) << "what ALSA said is part of the reason";
}

// Without any sound system SDL is not even started; any sign of one (or SDL's driver chosen
// by the environment) and SDL tries.
TEST(AudioDeviceOpen, NoSoundSystemIsToldFromTheEnvironmentAndDevices) {
  struct Case {
    std::map<std::string, std::string> env;
    std::set<std::string> files;
    bool none;
  };
  const Case cases[] = {
      {{}, {}, true},
      {{{"XDG_RUNTIME_DIR", "/run/user/7"}}, {}, true},
      {{{"XDG_RUNTIME_DIR", "/run/user/7"}}, {"/run/user/7/pulse/native"}, false},
      {{{"XDG_RUNTIME_DIR", "/run/user/7"}}, {"/run/user/7/pipewire-0"}, false},
      {{}, {"/dev/snd/controlC1"}, false},
      {{}, {"/dev/dsp"}, false},
      {{{"SDL_AUDIODRIVER", "alsa"}}, {}, false},
      {{{"PULSE_SERVER", "tcp:host"}}, {}, false},
      {{{"SDL_AUDIODRIVER", ""}}, {"/dev/snd/timer"}, true},
  };
  for (const Case& c : cases) {
    const std::string why = NoSoundSystem(
        [&](const char* name) -> const char* {
          auto it = c.env.find(name);
          return it == c.env.end() ? nullptr : it->second.c_str();
        },
        [&](const std::string& path) { return c.files.count(path) > 0; });
    EXPECT_EQ(!why.empty(), c.none) << why;
  }
}

}  // namespace
