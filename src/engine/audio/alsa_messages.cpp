/*
 * Routes libasound's error callback to the newest live AlsaMessages or, when there is none, to the
 * log. Constructing one installs the process-wide handler on first use and makes the object the
 * collector; destroying it puts the earlier collector back. One mutex guards the collector pointer
 * and the messages it gathers, since ALSA may report from several threads.
 */
#include "engine/audio/alsa_messages.h"

#include <algorithm>
#include <mutex>

#include "engine/core/log.h"

#if COVE_HAVE_ALSA
#include <alsa/asoundlib.h>

#include <cstdarg>
#include <cstdio>

#include "engine/core/library_on_demand.h"
#endif

namespace engine {

namespace {

constexpr size_t kFirst = 2;

std::mutex& Lock() {
  static std::mutex m;
  return m;
}
AlsaMessages* gCollector = nullptr;  // guarded by Lock()

#if COVE_HAVE_ALSA
// ALSA's library is the one SDL's sound loads when a device opens; it is opened here only then
// too, not at the program's start.
LibraryOnDemand& Alsa() {
  static LibraryOnDemand lib("libasound.so.2", "ALSA");
  return lib;
}

void OnAlsaError(const char* file, int line, const char* function, int err, const char* fmt, ...) {
  char text[512];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  std::string message = text;
  static const auto strerror = Alsa().Find<decltype(&snd_strerror)>("snd_strerror");
  if (err != 0 && strerror) message += std::string(" (") + strerror(err) + ")";
  // Held across Add, so the collector cannot be destroyed between the test and the call. It is
  // released before logging, which needs no collector.
  std::unique_lock lock(Lock());
  if (gCollector) {
    gCollector->Add(std::move(message));
    return;
  }
  lock.unlock();
  Log::Warning("audio: ALSA: " + message);
}

void InstallHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (auto set = Alsa().Find<decltype(&snd_lib_error_set_handler)>("snd_lib_error_set_handler")) set(&OnAlsaError);
  });
}
#else
void InstallHandler() {}
#endif

}  // namespace

AlsaMessages::AlsaMessages() {
  InstallHandler();
  std::lock_guard lock(Lock());
  previous_ = gCollector;
  gCollector = this;
}

AlsaMessages::~AlsaMessages() {
  std::lock_guard lock(Lock());
  if (gCollector == this) gCollector = previous_;
}

// Takes no lock itself: the handler already holds the non-recursive mutex. Messages A, B, C, D
// leave A and B in first_, D in last_ and skipped_ set, so Summary gives "A; B; ...; D".
void AlsaMessages::Add(std::string message) {
  if (std::find(first_.begin(), first_.end(), message) != first_.end()) return;
  if (first_.size() < kFirst) {
    first_.push_back(std::move(message));
    return;
  }
  if (!last_.empty()) skipped_ = true;
  last_ = std::move(message);
}

std::string AlsaMessages::Summary() const {
  std::lock_guard lock(Lock());
  std::string out;
  for (const std::string& m : first_) out += (out.empty() ? "" : "; ") + m;
  if (skipped_) out += "; ...";
  if (!last_.empty()) out += "; " + last_;
  return out;
}

}  // namespace engine
