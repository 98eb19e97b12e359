#pragma once
// The design-resolution matrix for immediate-mode drawing: a design area (800 x 480 unless
// set) scaled to the screen by the scale type and centred on it. BeginScreenScale puts it
// on the immediate-mode drawing matrix, EndScreenScale takes it off again; the two do not
// nest (a second Begin before the End changes nothing). Used by the shell's own widgets, not
// by the scripts. Main thread only.
#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

enum class ScreenScaleType : int32_t { None = 0, Center = 1, Fit = 2, Full = 3 };

class ScreenScaleUtil {
 public:
  static const glm::mat4& ScaleMatrix();
  static ScreenScaleType ScaleType();
  // A different type (or size) computes the matrix again for the screen of that moment.
  static void SetScaleType(ScreenScaleType type);
  static glm::vec2 ScreenSize();
  static void SetScreenSize(glm::vec2 designSize);
  static float ScaleRate();

  // Computes the matrix and rate again for the current screen.
  static void Update();
  static glm::mat4 GetScreenScaleMatrix(glm::vec2 designSize, ScreenScaleType type);
  static glm::mat4 GetScreenScaleMatrix(glm::vec2 designSize, ScreenScaleType type, float& rate);

  static void BeginScreenScale();
  static void BeginScreenScale(ScreenScaleType type);
  static void EndScreenScale();

 private:
  struct State {
    glm::mat4 scaleMatrix{1.0f};
    ScreenScaleType scaleType = ScreenScaleType::None;
    glm::vec2 screenSize{800.0f, 480.0f};
    float scaleRate = 1.0f;
    std::vector<glm::mat4> lstMats;
  };
  static State& S();
  static void Push(const glm::mat4& scale);
};
