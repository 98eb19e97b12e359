#pragma once
// What an animation clip's colour channels ("color.r" …) drive on an object: the first
// component there that has a colour to animate (a sprite renderer, a UI graphic).
#include <glm/vec4.hpp>

namespace engine {

class ColorAnimatable {
 public:
  virtual ~ColorAnimatable() = default;
  virtual glm::vec4 AnimatedColor() const = 0;
  virtual void SetAnimatedColor(const glm::vec4& color) = 0;
};

}  // namespace engine
