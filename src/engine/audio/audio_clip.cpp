#include "engine/audio/audio_clip.h"

#include <sndfile.h>

#include <cstring>
#include <limits>

namespace engine {

namespace {

// libsndfile reads through these from a byte buffer in memory.
struct MemoryFile {
  std::string_view bytes;
  sf_count_t pos = 0;
};

sf_count_t VLength(void* u) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(u)->bytes.size()); }
sf_count_t VSeek(sf_count_t offset, int whence, void* u) {
  auto* m = static_cast<MemoryFile*>(u);
  sf_count_t size = static_cast<sf_count_t>(m->bytes.size());
  sf_count_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? m->pos + offset : size + offset;
  if (to < 0 || to > size) return -1;
  m->pos = to;
  return m->pos;
}
sf_count_t VRead(void* ptr, sf_count_t count, void* u) {
  auto* m = static_cast<MemoryFile*>(u);
  sf_count_t left = static_cast<sf_count_t>(m->bytes.size()) - m->pos;
  sf_count_t n = count < left ? count : left;
  if (n <= 0) return 0;
  std::memcpy(ptr, m->bytes.data() + m->pos, static_cast<size_t>(n));
  m->pos += n;
  return n;
}
sf_count_t VWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t VTell(void* u) { return static_cast<MemoryFile*>(u)->pos; }

}  // namespace

AudioClip::AudioClip(std::string name, int channels, int frequency, std::vector<float> samples)
    : Asset(std::move(name)), channels_(channels), frequency_(frequency), data_(std::move(samples)) {}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int frames, int channels, int frequency) {
  if (frames < 0 || channels <= 0 || frequency <= 0) return nullptr;
  return std::make_shared<AudioClip>(std::move(name), channels, frequency,
                                     std::vector<float>(static_cast<size_t>(frames) * static_cast<size_t>(channels)));
}

std::shared_ptr<AudioClip> AudioClip::FromFileBytes(std::string_view bytes, std::string name, std::string* error) {
  MemoryFile mem{bytes, 0};
  SF_VIRTUAL_IO io{VLength, VSeek, VRead, VWrite, VTell};
  SF_INFO info{};
  SNDFILE* f = sf_open_virtual(&io, SFM_READ, &info, &mem);
  if (!f) {
    if (error) *error = std::string("not a sound file: ") + sf_strerror(nullptr);
    return nullptr;
  }
  constexpr sf_count_t kMaxSamples = std::numeric_limits<int32_t>::max();
  if (info.channels <= 0 || info.samplerate <= 0 || info.frames < 0 || info.frames > kMaxSamples / info.channels) {
    sf_close(f);
    if (error) *error = "sound file with an unusable format or length";
    return nullptr;
  }
  std::vector<float> samples(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
  sf_count_t got = sf_readf_float(f, samples.data(), info.frames);
  sf_close(f);
  if (got < 0) got = 0;
  samples.resize(static_cast<size_t>(got) * static_cast<size_t>(info.channels));
  return std::make_shared<AudioClip>(std::move(name), info.channels, info.samplerate, std::move(samples));
}

}  // namespace engine
