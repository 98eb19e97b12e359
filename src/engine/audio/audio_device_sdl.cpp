// The only file that talks to SDL's audio. It starts SDL's audio subsystem alone and stops
// only what it started: the window and renderer share SDL with it.
#include <cstdlib>
#include <exception>
#include <filesystem>

#include "engine/audio/alsa_messages.h"
#include "engine/audio/audio_device.h"
#include "engine/core/log.h"

#if COVE_HAVE_SDL2
#include <SDL.h>
#endif

namespace engine {

#if COVE_HAVE_SDL2
namespace {

class SdlAudioDevice : public AudioDevice {
 public:
  explicit SdlAudioDevice(RenderFn render) : render_(std::move(render)) {}
  ~SdlAudioDevice() override {
    if (device_) SDL_CloseAudioDevice(device_);
    if (started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  int rate() const override { return rate_; }
  bool isHardware() const override { return true; }
  std::string_view name() const override { return "sdl"; }

  bool Open(int rate, std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      if (error) *error = SDL_GetError();
      return false;
    }
    started_ = true;
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
      if (error) *error = SDL_GetError();
      return false;
    }
    rate_ = rate;  // SDL converts when the card runs at another rate
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

 private:
  static void Callback(void* self, Uint8* stream, int len) {
    auto* d = static_cast<SdlAudioDevice*>(self);
    try {
      d->render_(reinterpret_cast<float*>(stream), len / static_cast<int>(2 * sizeof(float)));
    } catch (const std::exception& e) {
      SDL_memset(stream, 0, static_cast<size_t>(len));
      Log::Error(std::string("audio: mixing failed: ") + e.what());
    }
  }

  RenderFn render_;
  SDL_AudioDeviceID device_ = 0;
  int rate_ = 0;
  bool started_ = false;
};

}  // namespace

std::unique_ptr<AudioDevice> OpenSdlAudioDevice(int rate, AudioDevice::RenderFn render, std::string* error) {
  // Probing ALSA's configuration for devices that cannot be there cost milliseconds at every
  // start of a machine without sound (a server, CI), besides loading SDL for nothing.
  const std::string none = NoSoundSystem(std::getenv, [](const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
  });
  if (!none.empty()) {
    if (error) *error = none;
    return nullptr;
  }
  // What ALSA says from SDL's start to the open and, when that fails, to SDL's stop (its
  // device-watching thread runs all that time) belongs to this attempt.
  AlsaMessages alsa;
  auto d = std::make_unique<SdlAudioDevice>(std::move(render));
  if (!d->Open(rate, error)) d.reset();
  const std::string said = alsa.Summary();
  if (!said.empty()) {
    if (!d && error)
      *error += "; ALSA: " + said;
    else if (d)
      Log::Warning("audio: ALSA while opening the sound device: " + said);
  }
  return d;
}
#else
std::unique_ptr<AudioDevice> OpenSdlAudioDevice(int, AudioDevice::RenderFn, std::string* error) {
  if (error) *error = "built without SDL2";
  return nullptr;
}
#endif

std::string NoSoundSystem(const std::function<const char*(const char*)>& env,
                          const std::function<bool(const std::string&)>& exists) {
  for (const char* chosen : {"SDL_AUDIODRIVER", "AUDIODEV", "PULSE_SERVER", "JACK_DEFAULT_SERVER"})
    if (const char* v = env(chosen); v && *v) return {};
  const char* runtime = env("XDG_RUNTIME_DIR");
  const std::string run = runtime && *runtime ? runtime : "";
  if (!run.empty() && (exists(run + "/pulse/native") || exists(run + "/pipewire-0"))) return {};
  for (const char* path : {"/dev/dsp", "/run/pulse/native"})
    if (exists(path)) return {};
  for (int card = 0; card < 8; ++card)
    if (exists("/dev/snd/controlC" + std::to_string(card))) return {};
  return "no sound system here (no ALSA card, no PulseAudio or PipeWire server)";
}

}  // namespace engine
