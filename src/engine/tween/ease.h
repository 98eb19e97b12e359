#pragma once
// Ease types by number, in the order of the tweening library's easing list: 0 linear, then
// quadratic, cubic, quartic, quintic, sinusoidal, exponential, circular, bounce, elastic and
// back, each as In, Out, InOut (1..30). The scripts pass these numbers, so the order is fixed.
#include <array>
#include <cmath>
#include <cstdint>  // the library's headers use the fixed-width types without including them

#include <tweeny.h>

namespace engine {

enum class Ease : int {
  Linear = 0,
  QuadraticIn,
  QuadraticOut,
  QuadraticInOut,
  CubicIn,
  CubicOut,
  CubicInOut,
  QuarticIn,
  QuarticOut,
  QuarticInOut,
  QuinticIn,
  QuinticOut,
  QuinticInOut,
  SinusoidalIn,
  SinusoidalOut,
  SinusoidalInOut,
  ExponentialIn,
  ExponentialOut,
  ExponentialInOut,
  CircularIn,
  CircularOut,
  CircularInOut,
  BounceIn,
  BounceOut,
  BounceInOut,
  ElasticIn,
  ElasticOut,
  ElasticInOut,
  BackIn,
  BackOut,
  BackInOut,
};
inline constexpr int kEaseCount = 31;
// The library's own default.
inline constexpr Ease kDefaultEase = Ease::Linear;

// The ease of a script's number; numbers outside the list give the default.
Ease EaseFromNumber(int number);

// A progress curve over [0, 1] shaped by the ease (it may overshoot for elastic and back).
// Its span is tweeny's unit of time; the runner seeks it by fraction, so a tween's length is
// not bound by the library's 16-bit milliseconds.
using EaseCurve = tweeny::tween<float>;
EaseCurve MakeEaseCurve(Ease ease);

// The eased value of `progress` (clamped to [0, 1]) without a curve object.
float Evaluate(Ease ease, float progress);

}  // namespace engine
