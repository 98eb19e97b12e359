#pragma once
// Where the mix goes: a sound card through SDL2, or the null device, which has no card and
// renders on its own thread exactly as far as the engine's clock allows, so a headless run
// or a test hears (and records) what a device would have played, frame for frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class AudioDevice {
 public:
  // Fills `frames` interleaved stereo float frames; called on the device's thread.
  using RenderFn = std::function<void(float* out, int frames)>;

  virtual ~AudioDevice() = default;
  virtual int rate() const = 0;
  virtual bool isHardware() const = 0;
  virtual std::string_view name() const = 0;
  // Null device: the output may run up to `frame`. A hardware device keeps its own time.
  virtual void AdvanceTo(uint64_t frame) { (void)frame; }
  // Null device: waits until everything allowed so far is rendered (tests, end of a run).
  virtual void Flush() {}
};

std::unique_ptr<AudioDevice> OpenNullAudioDevice(int rate, AudioDevice::RenderFn render);
// Null, with SDL's reason, when no device opens or SDL2 is not built in; without SDL's start
// (or loading SDL at all) when the machine has no sound system SDL could play through.
std::unique_ptr<AudioDevice> OpenSdlAudioDevice(int rate, AudioDevice::RenderFn render, std::string* error);

// Empty when the machine may have a sound system (a PulseAudio or PipeWire server, an ALSA
// card, OSS, or SDL's driver chosen by the environment), else why there is none. Asks the
// environment and the file system through the two functions given.
std::string NoSoundSystem(const std::function<const char*(const char*)>& env,
                          const std::function<bool(const std::string&)>& exists);

}  // namespace engine
