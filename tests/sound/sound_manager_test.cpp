// The sound manager driven from Lua, on real bundles (music, effects, skill sounds, a mixer)
// read by the bundle loader, with the engine's null audio device on the virtual clock.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <iterator>

#include "assets/bundle_fixture.h"
#include "support/media.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/toggle.h"
#include "framework/app_facade.h"
#include "shell/shell.h"
#include "lua/binder.h"
#include "lua/state.h"
#include "sound/sound_manager.h"
#include "ui/lua_behaviour.h"

namespace {

using assets_test::Asset;
using Tessel::SoundManager;

// A mono 16-bit WAV of `seconds` of a steady level.
std::string Wav(const testing_support::TempDir& dir, double seconds, int rate = 8000) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  const std::string path = dir / "clip.wav";
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  // The sample count is seconds times rate: 0.2 s at 8000 gives 1600 samples, 30 s gives 240000.
  std::vector<float> s(static_cast<size_t>(seconds * rate), 0.25f);
  // This call counts frames, not samples; with one channel the two are equal.
  sf_writef_float(f, s.data(), static_cast<sf_count_t>(s.size()));
  // Closing completes the file, so it must come before the read. The bytes are returned rather
  // than the path, because the next call writes over the same clip.wav.
  sf_close(f);
  return testing_support::ReadFile(path);
}

class Sound : public assets_test::BundleFixture {
 protected:
  void SetUp() override {
    BundleFixture::SetUp();
    engine::AudioOptions o;
    o.device = engine::AudioOptions::Device::Null;
    o.recordPath = scratch / "out.wav";
    audio = std::make_unique<engine::AudioSystem>(o);
    const std::string clip = Wav(scratch, 0.2);
    Put("audio_se.assetbundle",
        {{"click", "audio", "click.wav", clip},
         {"open", "audio", "open.wav", clip},
         {"long", "audio", "long.wav", Wav(scratch, 30)},
         {"voice", "audio", "voice.wav", testing_support::SineWav(6, 44100, 2, 440, 0.5)},
         {"ping", "audio", "ping.wav", testing_support::SineWav(0.5, 44100)},
         {"mix", "mixer", "mix.json", R"({"groups":["Master","Master/BGM","Master/Effect"],
                                   "parameters":{"BGM":{"value":0,"group":"Master/BGM"},
                                                 "Effect":{"value":0,"group":"Master/Effect"}}})"},
         {"half", "mixer", "half.json", R"({"groups":["Master/BGM"],"parameters":{"BGM":0}})"}});
    Put("audio_skill.assetbundle", {{"a", "audio", "a.wav", clip},
                                    {"b", "audio", "b.wav", clip},
                                    {"c", "audio", "c.wav", clip},
                                    {"d", "audio", "d.wav", clip}});
    Put("audio_bgm_x.assetbundle", {{"x", "audio", "x.wav", clip}});
    for (const char* b : {"audio_se.assetbundle", "audio_bgm_x.assetbundle"}) deps[b] = {};
    WriteManifest(package.path());
    Loader();
    Tessel::AppFacade::Instance().AddManager<SoundManager>("SoundManager");
    sm = Tessel::AppFacade::Instance().GetManager<SoundManager>("SoundManager");
    ASSERT_TRUE(sm);
    shell::BindAll(state);
    ASSERT_TRUE(state.DoString("sm = LuaHelper.GetSoundManager()\nassert(sm, 'no sound manager')"));
  }
  void TearDown() override {
    Tessel::AppFacade::Shutdown();
    BundleFixture::TearDown();
  }
  void Lua(const std::string& code) { ASSERT_TRUE(state.DoString(code)) << code; }
  std::string Clip(const engine::Ref<engine::AudioSource>& s) { return s && s->clip() ? s->clip()->GetName() : "-"; }
  engine::Prefs& prefs() { return engine_.prefs(); }
  // Runs `seconds` of frames, then closes the recording and reads it back.
  std::vector<float> Record(double seconds) {
    engine_.StepFrames(static_cast<int>(std::lround(seconds * 60)), 1.0f / 60);
    audio->FinishRecording();
    return testing_support::ReadWavLeft(scratch / "out.wav");
  }

  testing_support::TempDir scratch;
  std::unique_ptr<engine::AudioSystem> audio;
  SoundManager* sm = nullptr;
  lua::State state;
};

TEST_F(Sound, FirstStartWritesTheFourDefaultsOnceAndBuildsTheChannels) {
  // The fallback 7 differs from each default, so a key that was never written would show up as 7.
  EXPECT_EQ(prefs().GetInt("cove_game_BackSound", 7), 1);
  EXPECT_EQ(prefs().GetInt("cove_game_EffectSound", 7), 1);
  EXPECT_FLOAT_EQ(prefs().GetFloat("cove_game_BackVolume", 7), 0.6f);
  EXPECT_FLOAT_EQ(prefs().GetFloat("cove_game_EffectVolume", 7), 0.6f);
  Lua("assert(sm.MINMIXERVAL == -20 and Tessel.SoundManager.keyEffectVolume == 'cove_game_EffectVolume')");
  Lua("assert(sm.audioMixer == nil)");
  ASSERT_EQ(sm->independ_list.size(), 3u);
  EXPECT_EQ(sm->independ_list[2]->sceneObject()->GetName(), "Independ_2");
  EXPECT_FALSE(sm->one_channel->loop());
  EXPECT_EQ(sm->audio.Get(), gm->GetComponent<engine::AudioSource>()) << "music plays on the manager's object";

  // A later start with the music switch key present writes nothing.
  prefs().SetFloat("cove_game_BackVolume", 0.3f);
  // Both changes would give away a second write of the defaults: 0.3 would go back to 0.6, and the
  // deleted key would return.
  prefs().DeleteKey("cove_game_EffectVolume");
  engine_.scene().Create("Other")->AddComponent<SoundManager>();
  EXPECT_FLOAT_EQ(prefs().GetFloat("cove_game_BackVolume", 7), 0.3f);
  EXPECT_FALSE(prefs().HasKey("cove_game_EffectVolume"));
}

TEST_F(Sound, MusicAskedForWhileOffPlaysWhenMusicIsTurnedOn) {
  // With 1 as the second argument the first one switches the music; the effects tests below pass 2
  // there instead. Music off also clears canPlayBattleSound.
  Lua("sm:RefreshVolume(0, 1)");
  EXPECT_FALSE(sm->CanPlayBackSound());
  EXPECT_FALSE(sm->canPlayBattleSound);
  Lua("sm:PlayBacksound('x', true)");
  // The name is remembered although no clip is loaded, and that is what lets the switch start the
  // piece later without a new request.
  EXPECT_EQ(sm->curName, "x");
  EXPECT_FALSE(sm->audio->isPlaying());
  EXPECT_EQ(Clip(sm->audio), "-");
  Lua("sm:RefreshVolume(1, 1)");
  EXPECT_TRUE(sm->audio->isPlaying());
  EXPECT_EQ(Clip(sm->audio), "x");
  EXPECT_TRUE(sm->audio->loop());
  EXPECT_FLOAT_EQ(sm->audio->volume(), 0.6f);
  EXPECT_EQ(sm->preName, "x");

  // Music off keeps the clip, so RefreshBgm resumes it; the pitch multiplies.
  Lua("sm:RefreshVolume(0, 1); assert(not sm:CanPlayBackSound())");
  EXPECT_FALSE(sm->audio->isPlaying());
  // Set directly in the preferences, which starts nothing by itself, so that the music heard below
  // is the work of RefreshBgm.
  prefs().SetInt("cove_game_BackSound", 1);
  Lua("sm:RefreshBgm(); sm:SetAudioPitch(2); sm:SetAudioPitch(2)");
  EXPECT_TRUE(sm->audio->isPlaying());
  // Each call multiplies the current pitch: 1 x 2 x 2 = 4.
  EXPECT_FLOAT_EQ(sm->audio->pitch(), 4.0f);
  Lua("sm:PlayBacksound('x', false)");
  EXPECT_FALSE(sm->audio->isPlaying());
  EXPECT_FALSE(sm->curStat);
  // Works from preName, which stays "x" after the stop above.
  Lua("sm:PlayPreBacksound()");  // the piece played before, again
  EXPECT_TRUE(sm->audio->isPlaying());
  EXPECT_EQ(Clip(sm->audio), "x");
}

TEST_F(Sound, RotatingChannelsTakeTurnsAndTheFourthCutsTheOldest) {
  Lua("for _, n in ipairs({'a', 'b', 'c', 'd'}) do sm:PlaySkillsound(n) end");
  // The index moves on before it is used and wraps at 3. From 0, 'a' takes channel 1, 'b' 2, 'c'
  // 0, and 'd' comes back to 1 and replaces 'a'.
  EXPECT_EQ(sm->channel_index, 1);
  EXPECT_EQ(Clip(sm->independ_list[1]), "d");
  EXPECT_EQ(Clip(sm->independ_list[2]), "b");
  EXPECT_EQ(Clip(sm->independ_list[0]), "c");
  EXPECT_FLOAT_EQ(sm->independ_list[1]->volume(), 0.6f);
  Lua("sm:SetChanelPitch(1.5)");
  for (auto& ch : sm->independ_list) EXPECT_FLOAT_EQ(ch->pitch(), 1.5f);
  // The pitch of the rotating channels leaves the single channel alone.
  EXPECT_FLOAT_EQ(sm->one_channel->pitch(), 1.0f);
}

// A clip's callback sees its length, sample count and its file's own rate, a long one (which
// streams) too; played at once, a long clip sounds from the frame it was asked for.
TEST_F(Sound, AClipsCallbackSeesItsLengthAndALongOnePlaysAtOnce) {
  Lua(R"(
    local got = {}
    for _, n in ipairs({'voice', 'ping'}) do
      sm:LoadAudioClip(n, 'audio_se', function(c)
        got[n] = string.format('%g s, %d samples, %d Hz, %d ch', c.length, c.samples, c.frequency, c.channels)
      end)
    end
    assert(got.voice == '6 s, 264600 samples, 44100 Hz, 2 ch', got.voice)
    assert(got.ping == '0.5 s, 22050 samples, 44100 Hz, 1 ch', got.ping)
    sm:PlayIndepend('voice'))");
  EXPECT_EQ(sm->channel_index, 1) << "nothing to wait for: the rotating channel takes it at once";
  EXPECT_TRUE(sm->independ_list[1]->isPlaying());
  auto out = Record(0.5);
  EXPECT_NEAR(testing_support::Peak(out, 0, 2400), 0.3f, 0.01f) << "at the effect volume 0.6, from the first frame";
}

// A source of the scripts' own: given a clip from the loader, played, paused and resumed from
// Lua, at its volume, its time held while paused.
TEST_F(Sound, ScriptsPlayPauseAndResumeASourceOfTheirOwn) {
  lua::Push(state.L(), engine_.scene().Create("Speaker"));
  lua_setglobal(state.L(), "speaker");
  const auto step = [&](double seconds) {
    engine_.StepFrames(static_cast<int>(std::lround(seconds * 60)), 1.0f / 60);
    audio->Flush();
  };
  Lua(R"(
    src = speaker:AddComponent('AudioSource')
    sm:LoadAudioClip('voice', 'audio_se', function(c) src.clip = c end)
    src.volume = 0.5
    src.loop = true
    src:Play()
    assert(src.isPlaying and src.clip.loadState == 'Loaded'))");
  step(1);
  Lua("assert(math.abs(src.time - 1) < 0.05, 'a second in: ' .. src.time) src:Pause()");
  step(0.5);
  Lua("assert(math.abs(src.time - 1) < 0.05, 'held while paused: ' .. src.time) src:UnPause()");
  step(0.5);
  Lua("assert(math.abs(src.time - 1.5) < 0.05, 'on from where it was: ' .. src.time) src:Stop()");
  Lua("assert(not src.isPlaying)");
  auto out = Record(0);
  const size_t rate = 48000;
  EXPECT_NEAR(testing_support::Peak(out, 0, rate / 2), 0.25f, 0.01f) << "0.5 of the clip's 0.5";
  EXPECT_LT(testing_support::Peak(out, rate * 11 / 10, rate * 14 / 10), 1e-3f) << "silent while paused";
  EXPECT_NEAR(testing_support::Peak(out, rate * 16 / 10, rate * 19 / 10), 0.25f, 0.01f) << "sounds again";
}

// Every effect sounds at the stored effect volume at the same settings: the positional
// one-shots at defaultPos, ten units from the listener on the UI camera at the origin, as
// loud as a skill sound on a rotating channel.
TEST_F(Sound, OneShotsSoundAsLoudAsEveryOtherEffect) {
  engine_.scene().Create("GUICamera")->AddComponent<engine::AudioListener>();
  const char* calls[] = {
      "sm:PlaySkillsound('a')",        "sm:Play('open')",
      "sm:PlaySpeak('open')",          "sm:PlayOneShot('b', 'audio_skill')",
      "sm:PlayBattleSound('open', 1)", "sm:PlayBattleSound('open', 2)",
      "sm:PlayIndepend('click')",      "sm:PlayOneChannel('click', '')",
  };
  for (const char* call : calls) {
    Lua(call);
    engine_.StepFrames(30, 1.0f / 60);  // half a second each; the clips last 0.2 s
  }
  auto out = Record(0);
  const size_t half = 24000;
  for (size_t i = 0; i < std::size(calls); ++i)
    EXPECT_NEAR(testing_support::Peak(out, i * half, i * half + half / 2), 0.25f * 0.6f, 0.002f) << calls[i];
}

TEST_F(Sound, SingleChannelAndClipLookupByName) {
  Lua("sm:PlayOneChannel('click', '')");
  EXPECT_EQ(Clip(sm->one_channel), "click") << "an empty bundle name means audio_se";
  EXPECT_TRUE(sm->one_channel->isPlaying());
  Lua("sm:StopOneChannel()");
  EXPECT_FALSE(sm->one_channel->isPlaying());

  // The name table answers by name whatever bundle is named; a missing clip changes nothing.
  Lua(R"(
    got = {}
    sm:LoadAudioClip('click', 'no_such_bundle', function(c) got[1] = c and c.name end)
    sm:LoadAudioClip('ghost', 'audio_se', function(c) got[2] = c == nil end)
    assert(got[1] == 'click' and got[2] == true, tostring(got[1]) .. ' ' .. tostring(got[2])))");
  // A failed lookup still calls back, with nil, but leaves no entry behind. Both callbacks have
  // run by the time LoadAudioClip returns, or the assert in the same script would fail.
  EXPECT_FALSE(sm->sounds.contains("ghost"));
}

// A panel's bound toggle, and a click bound with arguments, sound "click" on the single
// channel before their function runs; a click bound without arguments does not use it.
TEST_F(Sound, BoundTogglesAndClicksSoundTheClickFirst) {
  engine::SceneObject* panel = engine_.scene().Create("Panel");
  // The panel is handed to Lua as the global `lb`, since the script below binds its handlers
  // through it.
  lua::Push(state.L(), panel->AddComponent<Tessel::LuaBehaviour>());
  lua_setglobal(state.L(), "lb");
  auto* toggle = engine_.scene().Create("Mute")->AddComponent<engine::Toggle>();
  auto* button = engine_.scene().Create("Ok")->AddComponent<engine::Button>();
  Lua(R"(
    lb:AddToggleClick(SceneObject.Find("Mute"), function(go, on) switched = on end)
    lb:AddClick(SceneObject.Find("Ok"), function(go, args) clicked = args[1] end, { "x" })
  )");
  toggle->SetIsOn(true);
  EXPECT_EQ(Clip(sm->one_channel), "click");
  EXPECT_TRUE(sm->one_channel->isPlaying());
  // Silenced so that the sound found after the press can only be the button's.
  Lua("sm:StopOneChannel()");
  button->Press();
  EXPECT_TRUE(sm->one_channel->isPlaying());
  Lua("assert(clicked == 'x' and switched == true)");
}

TEST_F(Sound, EffectsAndBattleSoundsFollowTheirSwitches) {
  struct Case {
    const char* script;
    const char* loaded;  // the clip the call took into the name table; "" for none
  };
  const Case cases[] = {
      {"sm:RefreshVolume(0, 2); sm:Play('open')", ""},
      {"sm:RefreshVolume(0, 2); sm:PlayIndepend('open')", ""},
      {"sm:SetBattleSound(false); sm:PlayBattleSound('open', 2)", ""},
      {"sm:PlayBattleSound('open', 2)", "open"},  // like PlaySpeak: from audio_se
      {"sm:PlayBattleSound('a', 3)", "a"},        // a skill sound on a rotating channel
      {"sm:PlayBattleSound('click', 1)", "click"},
      {"sm:PlayOneShot('b', 'audio_skill')", "b"},
      {"assert(sm:CanPlaySoundEffect()); sm:PlaySpeak('open')", "open"},
      {"sm:RefreshVolume(0, 2); assert(not sm:CanPlaySoundEffect()); sm:PlaySpeak('open')", ""},
  };
  for (const Case& c : cases) {
    // The cases share one manager, so each starts with an empty table and both switches on.
    // Without this, a clip from an earlier case would be counted again, and the effects switched
    // off by one case would silence the next.
    sm->sounds.clear();
    sm->canPlayBattleSound = true;
    prefs().SetInt("cove_game_EffectSound", 1);
    Lua(c.script);
    EXPECT_EQ(sm->sounds.size(), *c.loaded ? 1u : 0u) << c.script;
    if (*c.loaded) {
      EXPECT_TRUE(sm->sounds.contains(c.loaded)) << c.script;
    }
  }
  // 'a' sits on channel 1, the first one handed out, so the refused PlayIndepend and the other
  // cases before it took no rotating channel.
  EXPECT_EQ(Clip(sm->independ_list[1]), "a");
}

TEST_F(Sound, TheMixerTakesTheStoredVolumesAndTheSettings) {
  Lua("sm:SetBgmVolume(0.5)");  // no mixer yet: nothing
  Lua(R"(
    sm:LoadAudioMixer('audio_se', 'mix')
    local m = sm.audioMixer
    assert(m and m:GetFloat('BGM') == -8 and m:GetFloat('Effect') == -8, 'stored 0.6 gives -8 dB')
    sm:SetBgmVolume(0);   assert(m:GetFloat('BGM') == -80)
    sm:SetBgmVolume(0.5); assert(m:GetFloat('BGM') == -10)
    sm:SetEffectVolume(1); assert(m:GetFloat('Effect') == 0)
    assert(m:GetFloat('Nothing') == nil)
    local stored = (m:ClearFloat('BGM') and m:GetFloat('BGM'))
    m:SetFloat('BGM', -30); assert(m:ClearFloat('BGM') and m:GetFloat('BGM') == stored, 'back to the stored value')
    assert(not m:ClearFloat('Nothing')))");
  EXPECT_EQ(sm->audio->outputAudioMixerGroup()->path(), "Master/BGM");
  EXPECT_EQ(sm->one_channel->outputAudioMixerGroup()->path(), "Master/Effect");

  engine::LogCapture log;
  Lua("sm:LoadAudioMixer('audio_se', 'half'); sm:SetEffectVolume(0.2); sm:SetEffectVolume(0.3)");
  EXPECT_EQ(log.Count("exposes no parameter 'Effect'"), 1u) << "a missing parameter is told once";
  Lua("assert(sm.audioMixer:GetFloat('BGM') == -8)");
}

}  // namespace
