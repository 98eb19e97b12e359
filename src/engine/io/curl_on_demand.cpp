/*
 * Defines the libcurl functions the program calls, each passing its call on to the function of the
 * same name in the shared library. The first call of each looks the address up through the one
 * LibraryOnDemand and keeps it in a local static, so later calls go straight through the pointer.
 * A null result is kept as well: a failed lookup is not repeated, and the call keeps returning its
 * failure value. The variadic setters cannot forward their argument list as it is, so they read
 * the value by the type its option number implies and pass it on as one argument.
 */
#include "engine/io/curl_on_demand.h"

#include <curl/curl.h>

#include <cstdarg>

#include "engine/core/library_on_demand.h"

namespace {

// Each function below looks the library's own up once (null without the library).
engine::LibraryOnDemand& Curl() {
  // Constructed on first use and shared by every forwarder. C++ runs this initialisation once even
  // when two threads get here together.
  static engine::LibraryOnDemand lib("libcurl.so.4", "libcurl");
  return lib;
}

// The type of an option's value, which the variadic setters read: it is in the option's number.
enum class OptionType { Long, Pointer, Function, Offset };

// libcurl numbers an option as a base for its type plus an index, the bases lying 10000 apart.
// CURLOPT_URL is 10002, so it passes the first test and is a Pointer; CURLOPT_WRITEFUNCTION is
// 20011, a Function. The tests must stay in ascending order, as each checks only the upper bound.
OptionType TypeOf(int option) {
  if (option < CURLOPTTYPE_OBJECTPOINT) return OptionType::Long;
  if (option < CURLOPTTYPE_FUNCTIONPOINT) return OptionType::Pointer;
  if (option < CURLOPTTYPE_OFF_T) return OptionType::Function;
  if (option < CURLOPTTYPE_BLOB) return OptionType::Offset;
  return OptionType::Pointer;  // a blob
}

// Calls `set(value)` with the option's value read from `args` as its own type.
template <class R, class Set>
R WithOption(int option, va_list args, Set set) {
  switch (TypeOf(option)) {
    case OptionType::Long:
      // va_arg is undefined when the type differs from what the caller passed, so a caller has to
      // pass a long here, not a plain int.
      return set(va_arg(args, long));
    case OptionType::Pointer:
      return set(va_arg(args, void*));
    case OptionType::Function:
      return set(va_arg(args, void (*)()));
    case OptionType::Offset:
      return set(va_arg(args, curl_off_t));
  }
  // Each enumerator returns above; this gives the function a result on the path after the switch.
  return set(va_arg(args, void*));
}

}  // namespace

namespace engine {

const std::string& CurlLoadError() { return Curl().error(); }

}  // namespace engine

extern "C" {

CURLcode curl_global_init(long flags) {
  // decltype only takes the type from the declaration in <curl/curl.h>; it does not call this
  // forwarder, which has the same name. The string is what is looked up, so it must match the
  // exported name exactly.
  static const auto real = Curl().Find<decltype(&curl_global_init)>("curl_global_init");
  return real ? real(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init(void) {
  static const auto real = Curl().Find<decltype(&curl_easy_init)>("curl_easy_init");
  return real ? real() : nullptr;
}

void curl_easy_cleanup(CURL* curl) {
  static const auto real = Curl().Find<decltype(&curl_easy_cleanup)>("curl_easy_cleanup");
  // Without the library curl_easy_init returned null, so there is no handle to free.
  if (real) real(curl);
}

CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
  static const auto real = Curl().Find<decltype(&curl_easy_setopt)>("curl_easy_setopt");
  if (!real) return CURLE_FAILED_INIT;
  va_list args;
  va_start(args, option);
  // The lambda is generic so that the value enters the library's own variadic call with the type
  // it was read as. Converting it to one common type first would make libcurl read the wrong kind
  // of argument.
  const CURLcode code = WithOption<CURLcode>(option, args, [&](auto value) { return real(curl, option, value); });
  va_end(args);
  return code;
}

CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
  static const auto real = Curl().Find<decltype(&curl_easy_getinfo)>("curl_easy_getinfo");
  // Nothing is written through the caller's pointer on this path, so the variable keeps its
  // earlier value.
  if (!real) return CURLE_FAILED_INIT;
  va_list args;
  va_start(args, info);
  void* out = va_arg(args, void*);  // every kind of information is written through a pointer
  va_end(args);
  return real(curl, info, out);
}

const char* curl_easy_strerror(CURLcode code) {
  static const auto real = Curl().Find<decltype(&curl_easy_strerror)>("curl_easy_strerror");
  return real ? real(code) : engine::CurlLoadError().c_str();
}

CURLM* curl_multi_init(void) {
  static const auto real = Curl().Find<decltype(&curl_multi_init)>("curl_multi_init");
  return real ? real() : nullptr;
}

CURLMcode curl_multi_setopt(CURLM* multi, CURLMoption option, ...) {
  static const auto real = Curl().Find<decltype(&curl_multi_setopt)>("curl_multi_setopt");
  if (!real) return CURLM_INTERNAL_ERROR;
  va_list args;
  va_start(args, option);
  // Multi options use the same numbering, so TypeOf serves both: CURLMOPT_MAXCONNECTS is 6, a
  // Long, and CURLMOPT_SOCKETFUNCTION is 20001, a Function.
  const CURLMcode code = WithOption<CURLMcode>(option, args, [&](auto value) { return real(multi, option, value); });
  va_end(args);
  return code;
}

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* curl) {
  static const auto real = Curl().Find<decltype(&curl_multi_add_handle)>("curl_multi_add_handle");
  return real ? real(multi, curl) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* curl) {
  static const auto real = Curl().Find<decltype(&curl_multi_remove_handle)>("curl_multi_remove_handle");
  return real ? real(multi, curl) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_perform(CURLM* multi, int* running) {
  static const auto real = Curl().Find<decltype(&curl_multi_perform)>("curl_multi_perform");
  // On failure here `running` is not written, so the code has to be checked before the count is
  // used.
  return real ? real(multi, running) : CURLM_INTERNAL_ERROR;
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* left) {
  static const auto real = Curl().Find<decltype(&curl_multi_info_read)>("curl_multi_info_read");
  // Null is also libcurl's answer when no message is left, so a loop draining messages simply
  // ends; `left` stays unwritten.
  return real ? real(multi, left) : nullptr;
}

CURLMcode curl_multi_poll(CURLM* multi, struct curl_waitfd extra[], unsigned int extraCount, int timeoutMs,
                          int* ready) {
  static const auto real = Curl().Find<decltype(&curl_multi_poll)>("curl_multi_poll");
  return real ? real(multi, extra, extraCount, timeoutMs, ready) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_wakeup(CURLM* multi) {
  static const auto real = Curl().Find<decltype(&curl_multi_wakeup)>("curl_multi_wakeup");
  // libcurl allows this call from another thread while curl_multi_poll waits, so the lookup above
  // may first run on a different thread from the other multi calls.
  return real ? real(multi) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_cleanup(CURLM* multi) {
  static const auto real = Curl().Find<decltype(&curl_multi_cleanup)>("curl_multi_cleanup");
  return real ? real(multi) : CURLM_INTERNAL_ERROR;
}

const char* curl_multi_strerror(CURLMcode code) {
  static const auto real = Curl().Find<decltype(&curl_multi_strerror)>("curl_multi_strerror");
  return real ? real(code) : engine::CurlLoadError().c_str();
}

}  // extern "C"
