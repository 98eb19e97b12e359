#include "engine/ui/text.h"

#include <algorithm>

#include "engine/content/font.h"

namespace engine {

void Text::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  SetVerticesDirty();
}

std::shared_ptr<Font> Text::font() const { return font_ && !font_->IsDestroyed() ? font_ : nullptr; }

void Text::SetFont(std::shared_ptr<Font> font) {
  font_ = std::move(font);
  SetVerticesDirty();
}

void Text::SetFontSize(int size) {
  fontSize_ = std::max(size, 0);
  SetVerticesDirty();
}

void Text::SetFontStyle(TextFontStyle style) {
  fontStyle_ = style;
  SetVerticesDirty();
}

void Text::SetAlignment(TextAnchor a) {
  alignment_ = a;
  SetVerticesDirty();
}

void Text::SetSupportRichText(bool on) {
  supportRichText_ = on;
  SetVerticesDirty();
}

void Text::SetLineSpacing(float s) {
  lineSpacing_ = s;
  SetVerticesDirty();
}

void Text::SetHorizontalOverflow(HorizontalWrapMode m) {
  horizontalOverflow_ = m;
  SetVerticesDirty();
}

void Text::SetVerticalOverflow(VerticalWrapMode m) {
  verticalOverflow_ = m;
  SetVerticesDirty();
}

}  // namespace engine
