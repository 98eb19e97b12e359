// The audio engine on the null device: what a run records is measured sample by sample, so
// length, level, looping, pitch, mixer volumes and distance attenuation are checked on the
// mixed output itself. The engine runs on the virtual clock; the null device follows it.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_decoder.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "support/test_dirs.h"

namespace {

using namespace engine;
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

// The left channel of a recording.
std::vector<float> ReadLeft(const std::string& path) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  // An unreadable file gives an empty vector, which the size assertions in the tests turn into a
  // failure.
  if (!f) return {};
  std::vector<float> all(static_cast<size_t>(info.frames * info.channels));
  sf_readf_float(f, all.data(), info.frames);
  sf_close(f);
  std::vector<float> left;
  // Stepping by the channel count keeps the first sample of each interleaved frame, so the index
  // into the result is a frame number: index 48000 is one second.
  for (size_t i = 0; i < all.size(); i += static_cast<size_t>(info.channels)) left.push_back(all[i]);
  return left;
}

// Looks at the half-open range from..to, clamped to the recording's length. An empty range gives
// 0.
float Peak(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
  float p = 0;
  for (size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::fabs(s[i]));
  return p;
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
  // Every call makes a new scene object with its own source, so a test can have several side by
  // side. Nothing sounds until the test calls Play.
  AudioSource* Source(const std::shared_ptr<AudioClip>& clip) {
    auto* s = engine.scene().Create("speaker")->AddComponent<AudioSource>();
    s->SetClip(clip);
    return s;
  }
  // Runs `seconds` of frames, then closes the recording and reads it back.
  std::vector<float> Record(double seconds) {
    // At 60 steps a second each frame is worth 800 samples. Rounding keeps a product such as 0.5 *
    // 60 at 30 frames even if floating point lands just below it.
    engine.StepFrames(static_cast<int>(std::lround(seconds * 60)), 1.0f / 60);
    // The file is read only after it is closed. Whatever is played after this call is no longer in
    // the recording, so a test can use Record once.
    audio->FinishRecording();
    return ReadLeft(dir / "out.wav");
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

TEST_F(AudioOutput, LongClipsDecodeInTheBackgroundAndPlayOnceLoaded) {
  // Six seconds of stereo at 22.05 kHz: decoded on the decoder thread and resampled.
  SF_INFO info{};
  info.samplerate = 22050;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  const std::string path = dir / "long.wav";
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_TRUE(f);
  // A constant level keeps its value through resampling, so the expected peak is simply 0.3.
  std::vector<float> s(6 * 22050 * 2, 0.3f);
  sf_writef_float(f, s.data(), 6 * 22050);
  sf_close(f);
  std::string error;
  auto clip = AudioClip::Load(testing_support::ReadFile(path), "long", kRate, &error);
  ASSERT_TRUE(clip) << error;
  AudioSource* src = Source(clip);
  src->Play();  // maybe still loading: starts on the frame the data is there
  // Waits for the decoder thread to finish, so the state, rate and length below are not read in
  // the middle of loading.
  AudioDecoder::Get().Drain();
  EXPECT_EQ(clip->loadState(), AudioDataLoadState::Loaded);
  EXPECT_EQ(clip->frequency(), kRate);
  EXPECT_NEAR(clip->length(), 6.0f, 0.01f);
  auto out = Record(0.5);
  // Skips the first quarter second and measures where the level should be steady.
  EXPECT_NEAR(Peak(out, kRate / 4), 0.3f, 0.01f);
}

// Bad sound files: refused with a reason, or (8 kHz) played resampled.
TEST(AudioClipInput, BadFilesAreRefusedWithAReason) {
  testing_support::TempDir dir;
  // Encodes a constant signal to a file and returns its bytes, or an empty string when libsndfile
  // refuses the combination. The Ogg assertion below relies on that to tell a missing encoder from
  // a clip that fails to load.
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
    const char* reason;  // empty: accepted
  };
  const std::string good = wav(2, 44100, 4410);
  const std::string ogg = wav(1, 48000, 48000, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
  ASSERT_FALSE(ogg.empty()) << "libsndfile writes Ogg Vorbis";
  std::string corrupt = good;
  // The first 12 bytes of a WAV file hold the RIFF and WAVE marks by which the format is
  // recognised.
  for (size_t i = 0; i < 12; ++i) corrupt[i] = 'x';
  const Case cases[] = {
      {"corrupt header", corrupt, "not a sound file"},
      {"truncated header", good.substr(0, 30), "not a sound file"},
      {"no bytes", "", "not a sound file"},
      {"not audio at all", "OggS but then nothing of the kind", "not a sound file"},
      {"zero-length", wav(1, 44100, 0), "no samples"},
      {"six channels", wav(6, 48000, 480), "6 channels"},
      {"above 192 kHz", wav(1, 384000, 480), "sample rate 384000"},
      {"8 kHz", wav(1, 8000, 800), ""},
      {"Ogg Vorbis", ogg, ""},
      {"truncated data", good.substr(0, good.size() / 2), ""},
  };
  for (const Case& c : cases) {
    std::string error;
    auto clip = AudioClip::Load(c.bytes, "x", kRate, &error);
    if (*c.reason) {
      EXPECT_FALSE(clip) << c.what;
      EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    } else {
      // Accepted clips are dereferenced next, hence the assertion that ends the test, while a
      // wrongly accepted bad file only records a failure and the loop goes on.
      ASSERT_TRUE(clip) << c.what << ": " << error;
      EXPECT_EQ(clip->frequency(), kRate) << c.what;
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

}  // namespace
