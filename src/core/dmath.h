// Scalar elementary functions that give the same bits on every processor
// (see detmath.h); the model uses these instead of the C library's.
#pragma once

namespace kovalin::dm {

double exp(double x);
double log(double x);
double log10(double x);
double pow(double x, double y);
double sin(double x);
double cos(double x);

}  // namespace kovalin::dm
