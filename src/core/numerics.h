// Rounding rules shared by every module: a value passed through single
// precision, and rounding to the nearest integer with halves to even.
#pragma once

#include <cmath>

namespace kovalin {

// x rounded to single precision (passed through float) and widened back.
inline double single(double x) { return static_cast<double>(static_cast<float>(x)); }

// x rounded to the nearest integer, halves to even (the default rounding
// mode of std::nearbyint).
inline long long round_even(double x) { return static_cast<long long>(std::nearbyint(x)); }

}  // namespace kovalin
