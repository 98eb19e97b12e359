#pragma once
// Small real media files for tests: PNG pictures, WAV sounds and asset bundles (zip archives
// with an index.json), built in memory.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec4.hpp>

namespace engine {
class Texture2D;
}

namespace testing_support {

// A w x h texture of one colour.
std::shared_ptr<engine::Texture2D> Solid(int w, int h, glm::vec4 color);

// A w x h PNG whose every byte (red, green, blue and alpha) is `fill`.
std::string Png(int w, int h, uint8_t fill = 200);

// A small real picture ("png" or "jpeg") whose header claims w x h pixels: what a picture
// bomb looks like (a few hundred bytes claiming gigabytes), and a truncated one besides.
std::string PictureClaiming(const std::string& format, int w, int h);

// A 16-bit PCM WAV: `frames` frames of `channels` channels at `rate` Hz, samples alternating
// between 0 and half scale.
std::string Wav(int frames = 4, int channels = 1, int rate = 8000);
// A 16-bit PCM WAV of `seconds` of a sine at `hz` with peak `amplitude`, alike in every
// channel, at `rate` Hz.
std::string SineWav(double seconds, int rate, int channels = 1, double hz = 440, double amplitude = 0.5);

// The left channel of a WAV file (a recording), as floats; empty when it cannot be read.
std::vector<float> ReadWavLeft(const std::string& path);
// The largest absolute sample of s[from, to).
float Peak(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX);

// An asset bundle: "index.json" holding `indexJson` (left out when empty), then the files.
std::string Bundle(const std::string& indexJson, const std::vector<std::pair<std::string, std::string>>& files);

}  // namespace testing_support
