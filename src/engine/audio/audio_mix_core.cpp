#include "engine/audio/audio_mix_core.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

constexpr float kMaxPitch = 16.0f;

// Adds `count` frames of `s` to the stereo `out`, from `pos` on in steps of `step` (frames of
// `s` per output frame), each the line between its two neighbours, scaled by `g`. Every
// frame it reads, floor(pos) and the next, must lie inside `s`; `pos` ends past the last.
void MixSpan(const float* s, bool stereo, double& pos, double step, float g, float* out, int count) {
  if (stereo)
    for (int k = 0; k < count; ++k, pos += step) {
      const long p0 = static_cast<long>(pos);
      const float frac = static_cast<float>(pos - static_cast<double>(p0));
      const float* a = s + 2 * p0;
      out[2 * k] += g * (a[0] + (a[2] - a[0]) * frac);
      out[2 * k + 1] += g * (a[1] + (a[3] - a[1]) * frac);
    }
  else
    for (int k = 0; k < count; ++k, pos += step) {
      const long p0 = static_cast<long>(pos);
      const float frac = static_cast<float>(pos - static_cast<double>(p0));
      const float x = g * (s[p0] + (s[p0 + 1] - s[p0]) * frac);
      out[2 * k] += x;
      out[2 * k + 1] += x;
    }
}

// One output frame from frame p0 of `s` towards p1 (p0 itself at a clip's end).
void MixOne(const float* s, bool stereo, long p0, long p1, float frac, float g, float* out) {
  if (stereo) {
    out[0] += g * (s[2 * p0] + (s[2 * p1] - s[2 * p0]) * frac);
    out[1] += g * (s[2 * p0 + 1] + (s[2 * p1 + 1] - s[2 * p0 + 1]) * frac);
  } else {
    const float x = g * (s[p0] + (s[p1] - s[p0]) * frac);
    out[0] += x;
    out[1] += x;
  }
}

// How many steps from `pos` keep both neighbours at or before `last`. A step short of the
// exact count: `pos` is a running sum, and its rounding could otherwise carry the final step
// onto `last` (and read past it).
int SafeSteps(double pos, double last, double step, int most) {
  return pos < last ? static_cast<int>(std::min<double>(most, std::ceil((last - pos) / step) - 1)) : 0;
}

}  // namespace

// The pointer holds only until voices_ grows, shrinks or is cleared, so Apply looks it up anew for
// each command.
AudioMixCore::Voice* AudioMixCore::Find(uint32_t id) {
  for (auto& v : voices_)
    if (v.id == id) return &v;
  return nullptr;
}

void AudioMixCore::Apply(AudioCommand& c) {
  Voice* v = Find(c.voice);
  switch (c.kind) {
    case AudioCommand::Kind::Play: {
      if (!c.clip || c.clip->frames() == 0 || (c.clip->streamed() && !c.stream)) {
        if (v) v->done = true;
        if (c.status) c.status->ended.store(c.generation);
        return;
      }
      if (!v) v = &voices_.emplace_back();
      v->id = c.voice;
      v->generation = c.generation;
      v->clip = std::move(c.clip);
      v->stream = std::move(c.stream);
      v->group = std::move(c.group);
      v->status = std::move(c.status);
      v->params = c.params;
      v->pos = 0;
      v->consumed = 0;
      v->paused = false;
      v->done = false;
      return;
    }
    case AudioCommand::Kind::Stop:
      if (v) {
        v->done = true;
        v->status = nullptr;  // a stop is the source's own doing: no end to report
      }
      return;
    case AudioCommand::Kind::Pause:
      if (v) v->paused = true;
      return;
    case AudioCommand::Kind::Resume:
      if (v) v->paused = false;
      return;
    case AudioCommand::Kind::Params:
      if (v) {
        v->params = c.params;
        v->group = std::move(c.group);
        if (v->stream) v->stream->SetLoop(v->params.loop);
      }
      return;
    case AudioCommand::Kind::GroupGain:
      if (c.group) c.group->gain.store(c.params.volume, std::memory_order_relaxed);
      return;
    case AudioCommand::Kind::StopAll:
      voices_.clear();
      return;
  }
}

float AudioMixCore::Gain(const Voice& v) const {
  if (v.params.mute) return 0.0f;
  return v.params.volume * v.params.spatialGain * (v.group ? v.group->gain.load(std::memory_order_relaxed) : 1.0f);
}

// Frames of the clip per output frame: the pitch, and the clip's rate against the output's.
double AudioMixCore::Step(const Voice& v) const {
  return static_cast<double>(std::clamp(v.params.pitch, 0.0f, kMaxPitch)) * v.clip->frequency / rate_;
}

void AudioMixCore::MixVoice(Voice& v, float* out, int frames) {
  if (v.stream) return MixStream(v, out, frames);
  const AudioClipData& d = *v.clip;
  const long n = static_cast<long>(d.frames());
  const float* s = d.samples.data();
  const bool stereo = d.channels == 2;
  const float g = Gain(v);
  const double step = Step(v);
  if (!(step > 0)) return;  // pitch 0 holds the voice where it is
  int i = 0;
  if (step == 1.0 && v.pos == std::floor(v.pos)) {
    // A clip at the output rate, at its own pitch: a straight scaled add.
    long p = static_cast<long>(v.pos);
    while (i < frames) {
      const int run = static_cast<int>(std::min<long>(frames - i, n - p));
      float* o = out + 2 * i;
      if (stereo) {
        const float* src = s + 2 * p;
        for (int k = 0; k < 2 * run; ++k) o[k] += g * src[k];
      } else {
        const float* src = s + p;
        for (int k = 0; k < run; ++k) {
          o[2 * k] += g * src[k];
          o[2 * k + 1] += g * src[k];
        }
      }
      i += run;
      p += run;
      if (p >= n) {
        if (!v.params.loop) {
          v.done = true;
          break;
        }
        p = 0;
      }
    }
    v.pos = static_cast<double>(p);
    return;
  }
  double pos = v.pos;
  const double last = static_cast<double>(n - 1);
  while (i < frames) {
    // The stretch where both neighbours lie inside the clip runs without any end checks.
    const int safe = SafeSteps(pos, last, step, frames - i);
    MixSpan(s, stereo, pos, step, g, out + 2 * i, safe);
    i += safe;
    if (i >= frames) break;
    // The last sample of the clip: its right neighbour is the first (looping) or itself.
    const long p0 = std::min(static_cast<long>(pos), n - 1);
    const long p1 = p0 + 1 < n ? p0 + 1 : (v.params.loop ? 0 : p0);
    MixOne(s, stereo, p0, p1, static_cast<float>(pos - static_cast<double>(p0)), g, out + 2 * i);
    ++i;
    pos += step;
    if (pos >= static_cast<double>(n)) {
      if (!v.params.loop) {
        v.done = true;
        break;
      }
      pos = std::fmod(pos, static_cast<double>(n));
    }
  }
  v.pos = pos;
}

// A streamed clip: the frames come from the stream's ring, a window at a time, and what the
// voice has passed is handed back. Looping is the streamer's: it decodes the file again from
// the start, so the ring runs on across the seam; a voice that does not loop ends at the end
// of the pass it is in.
void AudioMixCore::MixStream(Voice& v, float* out, int frames) {
  AudioStream& st = *v.stream.get();
  const bool stereo = v.clip->channels == 2;
  const float g = Gain(v);
  const double step = Step(v);
  if (!(step > 0)) return;
  const bool mayWait = waitForStreams_.load(std::memory_order_relaxed);
  int i = 0;
  while (i < frames) {
    const bool ended = st.Ended();  // before Available: every frame it promises is counted then
    const uint32_t available = st.Available();
    uint32_t take = available;
    bool last = ended && (!v.params.loop || st.Failed());  // no frame follows the ones taken
    if (const int64_t pass = st.PassFrames(); pass > 0 && !v.params.loop) {
      const uint64_t left = static_cast<uint64_t>(pass) - v.consumed % static_cast<uint64_t>(pass);
      if (left <= available) {
        take = static_cast<uint32_t>(left);
        last = true;
      }
    }
    if (take > AudioStream::kWindow) {
      take = AudioStream::kWindow;
      last = false;
    }
    const float* s = st.Frames();
    double pos = v.pos;
    const int safe = take > 0 ? SafeSteps(pos, static_cast<double>(take - 1), step, frames - i) : 0;
    MixSpan(s, stereo, pos, step, g, out + 2 * i, safe);
    i += safe;
    if (last) {
      // The final frames: the last one's right neighbour is itself.
      while (i < frames && pos < static_cast<double>(take)) {
        const long p0 = static_cast<long>(pos);
        const long p1 = std::min<long>(p0 + 1, static_cast<long>(take) - 1);
        MixOne(s, stereo, p0, p1, static_cast<float>(pos - static_cast<double>(p0)), g, out + 2 * i);
        ++i;
        pos += step;
      }
      if (pos >= static_cast<double>(take)) {
        st.Consume(take);
        v.consumed += take;
        v.pos = 0;
        v.done = true;
        return;
      }
    }
    const uint32_t passed = static_cast<uint32_t>(pos);
    st.Consume(passed);
    v.consumed += passed;
    v.pos = pos - passed;
    if (i >= frames || safe > 0 || passed > 0) continue;
    // Short of frames: the null device waits for the streamer; a sound card plays on without
    // the voice until they are there.
    if (!mayWait) return;
    st.WaitForMore(available);
  }
}

double AudioMixCore::ClipPosition(const Voice& v) const {
  if (!v.stream) return v.pos;
  const int64_t pass = v.stream->PassFrames() > 0 ? v.stream->PassFrames() : v.clip->frames();
  return pass > 0 ? std::fmod(static_cast<double>(v.consumed) + v.pos, static_cast<double>(pass)) : 0;
}

void AudioMixCore::Render(float* out, int frames) {
  queue_.TakeAll(pending_);
  std::fill(out, out + 2 * static_cast<size_t>(frames), 0.0f);
  int done = 0;
  while (done < frames) {
    const uint64_t now = clock_ + static_cast<uint64_t>(done);
    uint64_t next = std::numeric_limits<uint64_t>::max();
    size_t keep = 0;
    for (size_t i = 0; i < pending_.size(); ++i) {
      if (pending_[i].at <= now) {
        Apply(pending_[i]);
      } else {
        next = std::min(next, pending_[i].at);
        if (keep != i) pending_[keep] = std::move(pending_[i]);
        ++keep;
      }
    }
    pending_.resize(keep);
    const int run = static_cast<int>(std::min<uint64_t>(static_cast<uint64_t>(frames - done), next - now));
    for (auto& v : voices_)
      if (!v.paused && !v.done) MixVoice(v, out + 2 * done, run);
    std::erase_if(voices_, [](const Voice& v) {
      if (v.done && v.status) v.status->ended.store(v.generation, std::memory_order_release);
      return v.done;
    });
    done += run;
  }
  clock_ += static_cast<uint64_t>(frames);
  for (auto& v : voices_)
    if (v.status) v.status->position.store(ClipPosition(v), std::memory_order_relaxed);
}

}  // namespace engine
