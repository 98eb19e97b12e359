#pragma once
// A shared library opened the first time one of its functions is asked for, not when the
// program starts: a library few runs use (a window's, the network's) and the libraries it
// brings then cost nothing to the runs that never call it. Safe from any thread.
#include <dlfcn.h>

#include <mutex>
#include <string>

namespace engine {

class LibraryOnDemand {
 public:
  // `soname`: the file name to load ("libSDL2-2.0.so.0"); `what`: its name in the error.
  LibraryOnDemand(const char* soname, const char* what) : soname_(soname), what_(what) {}

  // The library's function of that name (and type), or null when it or the library is missing.
  template <class F>
  F Find(const char* name) {
    void* handle = Handle();
    return handle ? reinterpret_cast<F>(::dlsym(handle, name)) : nullptr;
  }
  // Why the library could not be loaded; empty when it was (or has not been tried).
  const std::string& error() {
    Handle();
    return error_;
  }

 private:
  void* Handle() {
    std::call_once(once_, [this] {
      handle_ = ::dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
      if (!handle_) {
        const char* why = ::dlerror();
        error_ = std::string(what_) + " could not be loaded: " + (why ? why : std::string(soname_) + " not found");
      }
    });
    return handle_;
  }

  const char* soname_;
  const char* what_;
  std::once_flag once_;
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace engine
