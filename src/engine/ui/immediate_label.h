#pragma once
// Text drawn in immediate mode (engine/render/immediate_gui.h): laid out like a UI text in a
// rectangle of GUI points (origin top-left, y down) with the default font, through the
// current drawing matrix, on top of the frame it is asked in. Main thread only.
#include <string_view>

#include <glm/vec4.hpp>

#include "engine/core/rect.h"
#include "engine/ui/text.h"

namespace engine {

struct ImmediateLabelStyle {
  int fontSize = 24;
  glm::vec4 color{1.0f};
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = false;  // break lines at the rectangle's width (else they run past it)
};

// False when there is no font to draw with.
bool DrawImmediateLabel(const Rect& rect, std::string_view text, const ImmediateLabelStyle& style = {});

}  // namespace engine
