#include "engine/tween/ease.h"

#include <cstdint>

namespace engine {

namespace {

// Fine enough that the curve's millisecond rounding is far below a pixel.
constexpr uint16_t kCurveSpan = 60000;

template <class E>
EaseCurve Curve(E easing) {
  return tweeny::from(0.0f).to(1.0f).during(kCurveSpan).via(easing);
}

}  // namespace

Ease EaseFromNumber(int number) {
  return number >= 0 && number < kEaseCount ? static_cast<Ease>(number) : kDefaultEase;
}

EaseCurve MakeEaseCurve(Ease ease) {
  using E = tweeny::easing;
  switch (ease) {
    case Ease::Linear:
      return Curve(E::linear);
    case Ease::QuadraticIn:
      return Curve(E::quadraticIn);
    case Ease::QuadraticOut:
      return Curve(E::quadraticOut);
    case Ease::QuadraticInOut:
      return Curve(E::quadraticInOut);
    case Ease::CubicIn:
      return Curve(E::cubicIn);
    case Ease::CubicOut:
      return Curve(E::cubicOut);
    case Ease::CubicInOut:
      return Curve(E::cubicInOut);
    case Ease::QuarticIn:
      return Curve(E::quarticIn);
    case Ease::QuarticOut:
      return Curve(E::quarticOut);
    case Ease::QuarticInOut:
      return Curve(E::quarticInOut);
    case Ease::QuinticIn:
      return Curve(E::quinticIn);
    case Ease::QuinticOut:
      return Curve(E::quinticOut);
    case Ease::QuinticInOut:
      return Curve(E::quinticInOut);
    case Ease::SinusoidalIn:
      return Curve(E::sinusoidalIn);
    case Ease::SinusoidalOut:
      return Curve(E::sinusoidalOut);
    case Ease::SinusoidalInOut:
      return Curve(E::sinusoidalInOut);
    case Ease::ExponentialIn:
      return Curve(E::exponentialIn);
    case Ease::ExponentialOut:
      return Curve(E::exponentialOut);
    case Ease::ExponentialInOut:
      return Curve(E::exponentialInOut);
    case Ease::CircularIn:
      return Curve(E::circularIn);
    case Ease::CircularOut:
      return Curve(E::circularOut);
    case Ease::CircularInOut:
      return Curve(E::circularInOut);
    case Ease::BounceIn:
      return Curve(E::bounceIn);
    case Ease::BounceOut:
      return Curve(E::bounceOut);
    case Ease::BounceInOut:
      return Curve(E::bounceInOut);
    case Ease::ElasticIn:
      return Curve(E::elasticIn);
    case Ease::ElasticOut:
      return Curve(E::elasticOut);
    case Ease::ElasticInOut:
      return Curve(E::elasticInOut);
    case Ease::BackIn:
      return Curve(E::backIn);
    case Ease::BackOut:
      return Curve(E::backOut);
    case Ease::BackInOut:
      return Curve(E::backInOut);
  }
  return Curve(E::linear);
}

float Evaluate(Ease ease, float progress) {
  EaseCurve c = MakeEaseCurve(ease);
  return c.seek(progress, true);
}

}  // namespace engine
