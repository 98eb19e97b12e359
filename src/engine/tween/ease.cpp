#include "engine/tween/ease.h"

#include <array>
#include <cstdint>

namespace engine {

namespace {

// Fine enough that the curve's millisecond rounding is far below a pixel.
constexpr uint16_t kCurveSpan = 60000;

// A template because tweeny's easings are separate types; each comes back as the same EaseCurve.
// The span has to fit uint16_t, so it cannot exceed 65535.
template <class E>
EaseCurve Curve(E easing) {
  return tweeny::from(0.0f).to(1.0f).during(kCurveSpan).via(easing);
}

// Every ease's curve, built once, in the order of the enum (the scripts' numbers).
const std::array<EaseCurve, kEaseCount>& Curves() {
  static const auto curves = [] {
    using E = tweeny::easing;
    std::array table{
        Curve(E::linear),        Curve(E::quadraticIn),    Curve(E::quadraticOut),     Curve(E::quadraticInOut),
        Curve(E::cubicIn),       Curve(E::cubicOut),       Curve(E::cubicInOut),       Curve(E::quarticIn),
        Curve(E::quarticOut),    Curve(E::quarticInOut),   Curve(E::quinticIn),        Curve(E::quinticOut),
        Curve(E::quinticInOut),  Curve(E::sinusoidalIn),   Curve(E::sinusoidalOut),    Curve(E::sinusoidalInOut),
        Curve(E::exponentialIn), Curve(E::exponentialOut), Curve(E::exponentialInOut), Curve(E::circularIn),
        Curve(E::circularOut),   Curve(E::circularInOut),  Curve(E::bounceIn),         Curve(E::bounceOut),
        Curve(E::bounceInOut),   Curve(E::elasticIn),      Curve(E::elasticOut),       Curve(E::elasticInOut),
        Curve(E::backIn),        Curve(E::backOut),        Curve(E::backInOut),
    };
    static_assert(std::tuple_size_v<decltype(table)> == kEaseCount, "one curve per ease");
    return table;
  }();
  return curves;
}

}  // namespace

// The range check comes before the cast, so a negative or too large number yields the default.
Ease EaseFromNumber(int number) {
  return number >= 0 && number < kEaseCount ? static_cast<Ease>(number) : kDefaultEase;
}

// A copy: a curve keeps the point it was last sought to.
EaseCurve MakeEaseCurve(Ease ease) {
  const int i = static_cast<int>(ease);
  return Curves()[i >= 0 && i < kEaseCount ? i : static_cast<int>(kDefaultEase)];
}

// Seeking changes the curve, hence a fresh one per call; `true` suppresses tweeny's callbacks.
// QuadraticIn at 0.5 gives 0.25.
float Evaluate(Ease ease, float progress) {
  EaseCurve c = MakeEaseCurve(ease);
  return c.seek(progress, true);
}

}  // namespace engine
