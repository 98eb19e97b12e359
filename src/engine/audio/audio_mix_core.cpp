/*
 * Turns a stream of timed commands into mixed stereo audio. Render drains the queue into pending_,
 * splits the block wherever a command falls due, lets Apply change voices_ at that frame, and has
 * MixVoice add the running voices into the stretch up to the next command. Finished voices are
 * dropped after the stretch in which they end. Ends and positions go back through the shared
 * VoiceStatus atomics. voices_ and pending_ are changed without a lock, so Render must stay on one
 * thread.
 */
#include "engine/audio/audio_mix_core.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {
constexpr float kMaxPitch = 16.0f;
}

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
      // An empty clip has no frame to play, so its end is reported at once. Past this check,
      // frames() - 1 below is a valid frame index.
      if (!c.clip || c.clip->frames() == 0) {
        if (v) v->done = true;
        if (c.status) c.status->ended.store(c.generation);
        return;
      }
      // A Stop and a Play for one voice at the same frame meet here: the stopped entry is still in
      // voices_, and it is reused with done cleared.
      if (!v) v = &voices_.emplace_back();
      v->id = c.voice;
      v->generation = c.generation;
      v->clip = std::move(c.clip);
      v->group = std::move(c.group);
      v->status = std::move(c.status);
      v->params = c.params;
      v->pos = std::clamp(c.startFrame, 0.0, static_cast<double>(v->clip->frames() - 1));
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
      }
      return;
    // The new gain travels in params.volume; no voice is looked at.
    case AudioCommand::Kind::GroupGain:
      if (c.group) c.group->gain.store(c.params.volume, std::memory_order_relaxed);
      return;
    case AudioCommand::Kind::StopAll:
      voices_.clear();
      return;
  }
}

void AudioMixCore::MixVoice(Voice& v, float* out, int frames) {
  const AudioClipData& d = *v.clip;
  const long n = d.frames();
  const float* s = d.samples.data();
  const bool stereo = d.channels == 2;
  // Muting zeroes the gain but the clip is still walked, so after unmuting the sound goes on where
  // it would have been.
  const float g = v.params.mute ? 0.0f
                                : v.params.volume * v.params.spatialGain *
                                      (v.group ? v.group->gain.load(std::memory_order_relaxed) : 1.0f);
  // Clip frames per output frame: a 24000 Hz clip at pitch 1 on a 48000 Hz output steps by 0.5. A
  // negative pitch clamps to 0.
  const double step = static_cast<double>(std::clamp(v.params.pitch, 0.0f, kMaxPitch)) * d.frequency / rate_;
  if (!(step > 0)) return;  // pitch 0 holds the voice where it is
  int i = 0;
  if (step == 1.0 && v.pos == std::floor(v.pos)) {
    // The common case (clips are decoded at the output rate): a straight scaled add.
    long p = static_cast<long>(v.pos);
    while (i < frames) {
      // Up to the end of the clip or of the stretch, whichever is nearer. A long looping clip with
      // 100 frames left in a stretch of 256 gives a run of 100, a wrap, then a run of 156.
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
  // For a 10-frame clip at pos 0 with step 2, safe is ceil(9 / 2) - 1 = 4: positions 0, 2, 4 and 6
  // run unchecked, and position 8 goes through the checked path below.
  while (i < frames) {
    // The stretch where both neighbours lie inside the clip runs without any end checks. It
    // stops a step short of the last sample: `pos` is a running sum, and its rounding could
    // otherwise carry the final step of the stretch onto the last sample (and read past it).
    const int safe =
        pos < last ? static_cast<int>(std::min<double>(frames - i, std::ceil((last - pos) / step) - 1)) : 0;
    if (stereo)
      for (int k = 0; k < safe; ++k, pos += step) {
        const long p0 = static_cast<long>(pos);
        const float frac = static_cast<float>(pos - static_cast<double>(p0));
        const float* a = s + 2 * p0;
        out[2 * (i + k)] += g * (a[0] + (a[2] - a[0]) * frac);
        out[2 * (i + k) + 1] += g * (a[1] + (a[3] - a[1]) * frac);
      }
    else
      for (int k = 0; k < safe; ++k, pos += step) {
        const long p0 = static_cast<long>(pos);
        const float frac = static_cast<float>(pos - static_cast<double>(p0));
        const float x = g * (s[p0] + (s[p0 + 1] - s[p0]) * frac);
        out[2 * (i + k)] += x;
        out[2 * (i + k) + 1] += x;
      }
    i += safe;
    if (i >= frames) break;
    // The last sample of the clip: its right neighbour is the first (looping) or itself.
    const long p0 = std::min(static_cast<long>(pos), n - 1);
    const long p1 = p0 + 1 < n ? p0 + 1 : (v.params.loop ? 0 : p0);
    const float frac = static_cast<float>(pos - static_cast<double>(p0));
    if (stereo) {
      out[2 * i] += g * (s[2 * p0] + (s[2 * p1] - s[2 * p0]) * frac);
      out[2 * i + 1] += g * (s[2 * p0 + 1] + (s[2 * p1 + 1] - s[2 * p0 + 1]) * frac);
    } else {
      const float x = g * (s[p0] + (s[p1] - s[p0]) * frac);
      out[2 * i] += x;
      out[2 * i + 1] += x;
    }
    ++i;
    pos += step;
    if (pos >= static_cast<double>(n)) {
      if (!v.params.loop) {
        v.done = true;
        break;
      }
      // A step can be longer than a short clip, so one subtraction might not be enough: position
      // 25 in 10 frames goes on at 5.
      pos = std::fmod(pos, static_cast<double>(n));
    }
  }
  v.pos = pos;
}

void AudioMixCore::Render(float* out, int frames) {
  queue_.TakeAll(pending_);
  std::fill(out, out + 2 * static_cast<size_t>(frames), 0.0f);
  int done = 0;
  while (done < frames) {
    const uint64_t now = clock_ + static_cast<uint64_t>(done);
    uint64_t next = std::numeric_limits<uint64_t>::max();
    size_t keep = 0;
    // Due commands are applied in list order, and the others slide down over them without changing
    // their order.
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
    // What is left in pending_ lies beyond now, so run is at least 1 and the loop advances. With
    // clock_ at 1000, 512 frames and a command at 1100, the stretches are 100 and 412 frames.
    const int run = static_cast<int>(std::min<uint64_t>(static_cast<uint64_t>(frames - done), next - now));
    for (auto& v : voices_)
      if (!v.paused && !v.done) MixVoice(v, out + 2 * done, run);
    std::erase_if(voices_, [](const Voice& v) {
      // The release store pairs with the acquire load in AudioSource::isPlaying.
      if (v.done && v.status) v.status->ended.store(v.generation, std::memory_order_release);
      return v.done;
    });
    done += run;
  }
  clock_ += static_cast<uint64_t>(frames);
  // A voice that ended in this block is already gone, so its status keeps the position of an
  // earlier block.
  for (auto& v : voices_)
    if (v.status) v.status->position.store(v.pos, std::memory_order_relaxed);
}

}  // namespace engine
