/*
 * Keeps one title and one trimmed message and draws them as a panel at the end of each frame for
 * as long as the title is not empty. Show replaces both and Clear empties both. The layout is
 * worked out anew on every draw, so it follows a change of screen size.
 */
#include "ui/reload_overlay.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/render/immediate_gui.h"
#include "engine/ui/immediate_label.h"

namespace Tessel {

namespace {

// A message of a few lines: a traceback's first lines say where, the rest is noise here.
constexpr size_t kMaxLines = 16;
constexpr size_t kMaxLineBytes = 240;

// Cuts by lines and by bytes per line, and drops a trailing carriage return. Blank lines are kept
// and count towards the limit.
std::string Trimmed(const std::string& text) {
  std::string out;
  size_t lines = 0, start = 0;
  while (start < text.size() && lines < kMaxLines) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, std::min(end - start, kMaxLineBytes));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out += (lines ? "\n" : "") + line;
    ++lines;
    start = end + 1;
  }
  return out;
}

}  // namespace

void ReloadOverlay::Show(std::string title, std::string text) {
  title_ = std::move(title);
  text_ = Trimmed(text);
}

void ReloadOverlay::Clear() {
  title_.clear();
  text_.clear();
}

void ReloadOverlay::OnLateUpdate() {
  // The title alone decides visibility, so Show with an empty title draws nothing, whatever the
  // message.
  if (title_.empty()) return;
  const engine::Platform& p = engine::Engine::Get().platform();
  const float w = static_cast<float>(p.screenWidth), h = static_cast<float>(p.screenHeight);
  // Sized by the screen: readable on a phone's 1080 pixels and on a small window alike.
  const int size = std::max(14, static_cast<int>(w / 32)), small = size * 4 / 5;
  const float margin = static_cast<float>(size), line = static_cast<float>(size) * 1.3f;
  const float inner = w - 4 * margin, bodyLine = static_cast<float>(small) * 1.3f;
  // As many lines as the message takes, a long one wrapped at about half a size a letter.
  float lines = 0;
  // The `<=` makes an empty message count as one line; after the last line start passes the size
  // and the loop ends.
  for (size_t start = 0; start <= text_.size();) {
    size_t end = text_.find('\n', start);
    if (end == std::string::npos) end = text_.size();
    // On a screen 1080 wide, size is 33, small 26 and inner 948: a line of 100 bytes gives 1430 /
    // 948, cut to 1, so it counts as 2.
    lines += 1 + static_cast<float>(static_cast<int>(static_cast<float>(end - start) * small * 0.55f / inner));
    start = end + 1;
  }
  // The six margins held back leave room for the title bar, the hint and the top offset, so the
  // box stays on the screen.
  const float body = std::min(h - 6 * margin, lines * bodyLine);
  const float box = line * 1.5f + body + bodyLine * 2.5f;
  engine::ImmediateGui::DrawBox(engine::Rect(margin, margin, w - 2 * margin, box), {0.08f, 0.02f, 0.03f, 0.92f});
  engine::ImmediateGui::DrawBox(engine::Rect(margin, margin, w - 2 * margin, line * 1.5f), {0.7f, 0.1f, 0.1f, 1.0f});
  engine::ImmediateLabelStyle head{size, {1, 1, 1, 1}, engine::TextAnchor::UpperLeft, false};
  engine::DrawImmediateLabel(engine::Rect(2 * margin, margin + line * 0.25f, inner, line), title_, head);
  engine::ImmediateLabelStyle text{small, {1.0f, 0.88f, 0.8f, 1.0f}, engine::TextAnchor::UpperLeft, true};
  const float top = margin + line * 1.5f + bodyLine * 0.5f;
  engine::DrawImmediateLabel(engine::Rect(2 * margin, top, inner, body), text_, text);
  engine::ImmediateLabelStyle hint{small, {0.6f, 0.6f, 0.6f, 1.0f}, engine::TextAnchor::UpperLeft, false};
  engine::DrawImmediateLabel(engine::Rect(2 * margin, top + body + bodyLine * 0.5f, inner, bodyLine),
                             "cove dev: save a fix to reload", hint);
}

}  // namespace Tessel
