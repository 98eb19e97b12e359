/*
 * Sends each log line to the captures, the console and an optional file, all under one mutex that
 * also guards the shared state. Write is the centre: captures and the last error take a line
 * before the level filter, the outputs after it. A LogCapture adds itself to the shared list when
 * built and removes itself when destroyed, and guards its own lines with a second mutex. When both
 * are needed, the shared mutex is taken first.
 */
#include "engine/core/log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>

namespace engine {

namespace {

struct LogState {
  std::mutex mutex;
  std::shared_ptr<spdlog::logger> console;
  std::shared_ptr<spdlog::logger> file;
  std::vector<LogCapture*> captures;
  LogLevel consoleLevel = LogLevel::Info;
  std::string lastError;
};

// The first call builds the console logger, and static initialisation makes that happen once even
// when threads race.
LogState& State() {
  static LogState* state = [] {
    auto* s = new LogState;  // never freed: workers may log during static destruction
    s->console = spdlog::stderr_color_mt("cove");
    s->console->set_pattern("%^[%l]%$ %v");
    s->console->set_level(spdlog::level::info);
    return s;
  }();
  return *state;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return spdlog::level::info;
    case LogLevel::Warning:
      return spdlog::level::warn;
    case LogLevel::Error:
      return spdlog::level::err;
    default:
      return spdlog::level::off;
  }
}

}  // namespace

namespace Log {

void Write(LogLevel level, std::string_view text) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  // The shared lock is held during these calls, so a capture cannot be destroyed halfway through;
  // Add must not log, since the mutex is not recursive.
  for (LogCapture* c : s.captures) c->Add(level, text);
  if (level == LogLevel::Error) s.lastError.assign(text.substr(0, 1000));
  if (level < s.consoleLevel) return;
  // The text goes in as an argument, so braces in it are printed and not read as a format.
  s.console->log(ToSpd(level), "{}", text);
  if (s.file) s.file->log(ToSpd(level), "{}", text);
}

void Info(std::string_view text) { Write(LogLevel::Info, text); }
void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Error(std::string_view text) { Write(LogLevel::Error, text); }

std::string LastError() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  return s.lastError;
}

void SetConsoleLevel(LogLevel level) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.consoleLevel = level;
}

// Names match exactly, in lower case; an unknown one leaves `out` as it was.
bool ParseLevel(std::string_view name, LogLevel& out) {
  if (name == "info")
    out = LogLevel::Info;
  else if (name == "warning" || name == "warn")
    out = LogLevel::Warning;
  else if (name == "error")
    out = LogLevel::Error;
  else if (name == "off")
    out = LogLevel::Off;
  else
    return false;
  return true;
}

void OpenFile(const std::string& path) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  // The old file is closed first, so when opening the new one throws, lines go to the console
  // only.
  if (s.file) {
    s.file->flush();
    spdlog::drop(s.file->name());
    s.file.reset();
  }
  if (path.empty()) return;
  auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, false);
  s.file = std::make_shared<spdlog::logger>("cove-file", sink);
  s.file->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
  s.file->flush_on(spdlog::level::info);
}

}  // namespace Log

LogCapture::LogCapture() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.captures.push_back(this);
}

LogCapture::~LogCapture() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  std::erase(s.captures, this);
}

void LogCapture::Add(LogLevel level, std::string_view text) {
  std::lock_guard lock(mutex_);
  lines_.push_back({level, std::string(text)});
}

std::vector<LogLine> LogCapture::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::vector<std::string> LogCapture::Texts(LogLevel level) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& l : lines_)
    if (l.level == level) out.push_back(l.text);
  return out;
}

// Takes no lock itself: Count locks mutex_, and locking it twice on one thread could deadlock.
bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

size_t LogCapture::Count(std::string_view text) const {
  std::lock_guard lock(mutex_);
  return std::count_if(lines_.begin(), lines_.end(),
                       [&](const LogLine& l) { return l.text.find(text) != std::string::npos; });
}

bool LogCapture::Has(LogLevel level, std::string_view exactText) const {
  std::lock_guard lock(mutex_);
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const LogLine& l) { return l.level == level && l.text == exactText; });
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace engine
