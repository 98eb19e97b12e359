/*
 * Draws a focused input field's selection bands or its blinking caret as plain rectangles, placed
 * from the characters and lines its text component has generated. Restart requests a new mesh each
 * time, while OnUpdate does so only when the blink turns the caret on or off. The rebuild reads
 * the field's state afresh and adds nothing once focus is gone.
 */
#include "engine/ui/input_caret.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/text_generator.h"
#include "engine/ui/vertex_helper.h"

namespace engine {

void InputCaret::Restart() {
  blinkStart_ = Time::unscaledTime();
  shown_ = CaretShown();
  // Requested even if shown_ is unchanged, because the caret or the selection may have moved.
  SetVerticesDirty();
}

bool InputCaret::CaretShown() const {
  InputField* f = field.Get();
  if (!f || !f->isFocused() || f->hasSelection()) return false;
  // With the default period of 1 s, 2.3 s after a restart gives t = 0.3 and the caret shows; 2.7 s
  // gives 0.7 and it is hidden.
  double t = std::fmod(Time::unscaledTime() - blinkStart_, static_cast<double>(blinkPeriod));
  return t < blinkPeriod * 0.5;
}

void InputCaret::OnUpdate() {
  if (bool shown = CaretShown(); shown != shown_) {
    shown_ = shown;
    SetVerticesDirty();
  }
}

void InputCaret::OnPopulateMesh(VertexHelper& vh) {
  InputField* f = field.Get();
  Text* text = f ? f->textComponent.Get() : nullptr;
  if (!f || !text || !f->isFocused()) return;
  const TextGenerator& gen = text->cachedTextGenerator();
  const auto& chars = gen.characters();
  const auto& lines = gen.lines();
  const int count = static_cast<int>(chars.size());
  const Rect r = text->rectTransform()->rect();
  const float lineHeight = static_cast<float>(text->fontSize()) * 1.2f;
  const int anchor = static_cast<int>(text->alignment());

  // Where the pen stands before character i (after the last one for i == count).
  auto xAt = [&](int i) {
    // Without characters the alignment places the caret: anchor 4 gives 4 % 3 = 1, half the width.
    if (count == 0) return r.x + r.width * static_cast<float>(anchor % 3) * 0.5f;
    if (i < count) return chars[static_cast<size_t>(i)].cursorPos.x;
    const UICharInfo& last = chars.back();
    return last.cursorPos.x + last.charWidth;
  };
  // The line holding character i: its top and height.
  auto lineOf = [&](int i, float& top, float& height) {
    if (lines.empty()) {
      height = lineHeight;
      top = r.y + r.height - (r.height - height) * static_cast<float>(anchor / 3) * 0.5f;
      return 0;
    }
    size_t k = 0;
    while (k + 1 < lines.size() && lines[k + 1].startCharIdx <= i) ++k;
    top = lines[k].topY;
    height = static_cast<float>(lines[k].height);
    return static_cast<int>(k);
  };

  if (f->hasSelection()) {
    const int from = std::clamp(f->selectionStart(), 0, count), to = std::clamp(f->selectionEnd(), 0, count);
    for (int i = from; i < to;) {
      float top = 0, height = 0;
      int k = lineOf(i, top, height);
      int lineEnd = k + 1 < static_cast<int>(lines.size()) ? lines[static_cast<size_t>(k) + 1].startCharIdx : count;
      int end = std::min(to, std::max(lineEnd, i + 1));
      // At a line end with more text below, xAt(end) would already be on the next line, so the
      // last character's right edge is used. With lines starting at 0 and 5, a selection 3..7
      // gives one band for 3..5, ending at character 4's right edge, and another for 5..7.
      float x0 = xAt(i), x1 = end < lineEnd || end == count ? xAt(end)
                                                            : chars[static_cast<size_t>(end) - 1].cursorPos.x +
                                                                  chars[static_cast<size_t>(end) - 1].charWidth;
      vh.AddRect({x0, top - height}, {x1, top}, {0, 0}, {1, 1}, selectionColor);
      i = end;
    }
    return;
  }
  if (!CaretShown()) return;
  const int at = std::clamp(f->caretPosition(), 0, count);
  float top = 0, height = 0;
  lineOf(at, top, height);
  const float x = std::round(xAt(at));
  vh.AddRect({x, top - height}, {x + caretWidth, top}, {0, 0}, {1, 1}, caretColor);
}

}  // namespace engine
