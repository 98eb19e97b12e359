/*
 * Turns the unpacking and update notifications into terminal text, redrawing one line on a
 * terminal and writing plain lines to a pipe. OnCreate subscribes, OnMessage parses each body into
 * the counters, and Print writes what Text builds from them. Progress and download notices count
 * only between an update's start and its finish or failure.
 */
#include "shell/progress_line.h"

#include <fmt/format.h>
#include <unistd.h>

#include <cmath>
#include <vector>

#include "framework/noti_const.h"
#include "framework/text_fields.h"

namespace shell {

namespace {}  // namespace

void ProgressLine::OnCreate() {
  tty_ = isatty(fileno(out_)) != 0;
  using namespace Tessel::NotiConst;
  RegisterMessage(this, {EXTRACT_PROGRESS, EXTRACT_FINISH, UPDATE_START, UPDATE_PROGRESS, UPDATE_DOWNLOAD,
                         UPDATE_FINISH, UPDATE_FAILURE});
}

std::string ProgressLine::Text() const {
  // Floored and capped because kbTotal_ was itself cut to whole kB: with a total of 1024, a sum of
  // 1025.3 still shows 1024.
  double kb = std::min<double>(static_cast<double>(kbTotal_), std::floor(kbDone_ + kbCurrent_));
  return fmt::format("update: {}/{} files, {:.0f}/{} kB, {}", filesDone_, filesTotal_, kb, kbTotal_, speed_);
}

void ProgressLine::Print(bool final) {
  if (!out_) return;
  if (tty_)
    std::fprintf(out_, "\r\033[K%s%s", Text().c_str(), final ? "\n" : "");
  else
    std::fprintf(out_, "%s\n", Text().c_str());
  std::fflush(out_);
}

void ProgressLine::OnMessage(Tessel::IMessage& m) {
  using namespace Tessel::NotiConst;
  const std::string text = Tessel::BodyText(m.GetBody());
  const std::string& name = m.Name();
  try {
    if (name == EXTRACT_PROGRESS) {
      unpacked_ = text;  // "i,n"
      if (tty_ && out_) std::fprintf(out_, "\r\033[Kunpack: %s files", text.c_str());
    } else if (name == EXTRACT_FINISH) {
      // For "3,10" the part after the comma is 10; with no comma, npos + 1 wraps to 0 and the
      // whole body is shown.
      if (out_)
        std::fprintf(out_, "%sunpack: %s files from the package\n", tty_ ? "\r\033[K" : "",
                     unpacked_.empty() ? "0" : unpacked_.substr(unpacked_.find(',') + 1).c_str());
    } else if (name == UPDATE_START) {
      auto f = Tessel::SplitFields(text, '|');
      filesTotal_ = f.size() > 0 ? std::stoi(f[0]) : 0;
      kbTotal_ = f.size() > 1 ? std::stoll(f[1]) / 1024 : 0;
      filesDone_ = 0;
      kbDone_ = kbCurrent_ = 0;
      active_ = true;
      // With zero files no download notice is due to finish the line, so it gets its newline here.
      Print(filesTotal_ == 0);
    } else if (!active_) {
      return;
    } else if (name == UPDATE_PROGRESS) {
      auto f = Tessel::SplitFields(text, '|');
      // The amount so far for the current file, not an increment, so it replaces the earlier
      // value.
      kbCurrent_ = std::stod(f[0]);
      if (f.size() > 2) speed_ = f[2];
      if (tty_) Print(false);  // a pipe gets one line per file, not one per chunk
    } else if (name == UPDATE_DOWNLOAD) {
      if (text == lastFile_) return;  // the same notice reaching the view twice
      lastFile_ = text;
      kbDone_ += kbCurrent_;
      kbCurrent_ = 0;
      ++filesDone_;
      Print(filesDone_ == filesTotal_);
    } else if (name == UPDATE_FINISH || name == UPDATE_FAILURE) {
      active_ = false;
      if (name == UPDATE_FAILURE && out_)
        std::fprintf(out_, "%supdate failed: %s\n", tty_ ? "\n" : "", text.empty() ? "(no server)" : text.c_str());
    }
  } catch (const std::exception&) {
    // A malformed body only costs the terminal line its update.
  }
}

}  // namespace shell
