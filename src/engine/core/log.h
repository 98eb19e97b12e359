#pragma once
// The engine log: the one place where the shell's fixed log texts become visible.
// Lines go to the console and, when opened, to a file; tests attach a LogCapture.
#include <fmt/format.h>

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info = 0, Warning = 1, Error = 2, Off = 3 };

struct LogLine {
  LogLevel level;
  std::string text;
};

namespace Log {
void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
void Write(LogLevel level, std::string_view text);

template <class... A>
void Infof(fmt::format_string<A...> f, A&&... a) {
  Info(fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void Warningf(fmt::format_string<A...> f, A&&... a) {
  Warning(fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void Errorf(fmt::format_string<A...> f, A&&... a) {
  Error(fmt::format(f, std::forward<A>(a)...));
}

// The last error line written (at most 1000 bytes of it), "" when there was none: what a
// program that failed names as the cause in its last words.
std::string LastError();

// Lines below this level are not written to the console or the file (captures see all).
void SetConsoleLevel(LogLevel level);
bool ParseLevel(std::string_view name, LogLevel& out);  // "info", "warning", "error", "off"
// Also write every line to this file (appending); empty closes it.
void OpenFile(const std::string& path);
}  // namespace Log

// Collects every line written while it lives. Thread-safe; nests (each capture sees all).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> Lines() const;
  std::vector<std::string> Texts(LogLevel level) const;
  bool Contains(std::string_view text) const;                  // any line with this substring
  bool Has(LogLevel level, std::string_view exactText) const;  // a line equal to the text
  size_t Count(std::string_view text) const;                   // lines with this substring
  void Clear();

  void Add(LogLevel level, std::string_view text);

 private:
  mutable std::mutex mutex_;
  std::vector<LogLine> lines_;
};

}  // namespace engine
