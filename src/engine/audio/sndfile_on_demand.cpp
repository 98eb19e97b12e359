// libsndfile is loaded when the first sound file is opened, not when the program starts: a
// run that plays nothing (a packer, a script, a hash) then loads neither it nor the eight
// codec libraries it brings (FLAC, Vorbis, Opus, MP3...), whose mapping and relocation were
// about a sixth of the program's start. The program calls libsndfile as declared in
// <sndfile.h>; these definitions forward each call to the library once it is loaded, and stand
// in with a failure (no file, no frames) when it cannot be, the reason in sf_strerror.
#include <sndfile.h>

#include "engine/core/library_on_demand.h"

namespace {

engine::LibraryOnDemand& Sndfile() {
  static engine::LibraryOnDemand lib("libsndfile.so.1", "libsndfile");
  return lib;
}

}  // namespace

extern "C" {

SNDFILE* sf_open(const char* path, int mode, SF_INFO* info) {
  static const auto real = Sndfile().Find<decltype(&sf_open)>("sf_open");
  return real ? real(path, mode, info) : nullptr;
}

SNDFILE* sf_open_virtual(SF_VIRTUAL_IO* io, int mode, SF_INFO* info, void* user) {
  static const auto real = Sndfile().Find<decltype(&sf_open_virtual)>("sf_open_virtual");
  return real ? real(io, mode, info, user) : nullptr;
}

const char* sf_strerror(SNDFILE* file) {
  static const auto real = Sndfile().Find<decltype(&sf_strerror)>("sf_strerror");
  return real ? real(file) : Sndfile().error().c_str();
}

int sf_command(SNDFILE* file, int command, void* data, int size) {
  static const auto real = Sndfile().Find<decltype(&sf_command)>("sf_command");
  return real ? real(file, command, data, size) : 0;
}

sf_count_t sf_seek(SNDFILE* file, sf_count_t frames, int whence) {
  static const auto real = Sndfile().Find<decltype(&sf_seek)>("sf_seek");
  return real ? real(file, frames, whence) : -1;
}

sf_count_t sf_readf_float(SNDFILE* file, float* out, sf_count_t frames) {
  static const auto real = Sndfile().Find<decltype(&sf_readf_float)>("sf_readf_float");
  return real ? real(file, out, frames) : 0;
}

sf_count_t sf_writef_float(SNDFILE* file, const float* in, sf_count_t frames) {
  static const auto real = Sndfile().Find<decltype(&sf_writef_float)>("sf_writef_float");
  return real ? real(file, in, frames) : 0;
}

int sf_close(SNDFILE* file) {
  static const auto real = Sndfile().Find<decltype(&sf_close)>("sf_close");
  return real ? real(file) : 0;
}

}  // extern "C"
