// Scalar elementary functions that give the same bits on every processor
// (see detmath.h); the model uses these instead of the C library's. tan,
// asin, acos, atan and cbrt exist only in this scalar form. sin and cos are
// accurate for |x| < 2^20 pi/2 (the range of their vector form); tan for
// every argument.
#pragma once

namespace kovalin::dm {

double exp(double x);
double log(double x);
double log10(double x);
double pow(double x, double y);
double sin(double x);
double cos(double x);
double tan(double x);
double asin(double x);
double acos(double x);
double atan(double x);
double cbrt(double x);

}  // namespace kovalin::dm
