#pragma once
// The diagnostic logger. Switched off: all three levels discard their input. Only text sent
// to the engine log is visible.
namespace Tessel {

struct MyDebugger {
  template <class... A>
  static void Log(const char*, A&&...) {}
  template <class... A>
  static void LogWarning(const char*, A&&...) {}
  template <class... A>
  static void LogError(const char*, A&&...) {}
};

}  // namespace Tessel
