#include "core/dmath.h"

#include "core/detmath.h"

namespace kovalin::dm {

namespace {
// One register of the baseline instruction set; only its first element is used.
#if defined(__SSE2__)
using V = simd::Lanes<simd::Sse2, 1>;
inline double first(V v) { return _mm_cvtsd_f64(v.v[0]); }
#else
using V = simd::Lanes<simd::Portable, 1>;
inline double first(V v) { return v.v[0]; }
#endif
inline V in(double x) { return simd::splat<V>(x); }
}  // namespace

double exp(double x) { return first(simd::detmath::exp(in(x))); }
double log(double x) { return first(simd::detmath::log(in(x))); }
double log10(double x) { return first(simd::detmath::log10(in(x))); }
double pow(double x, double y) { return first(simd::detmath::pow(in(x), in(y))); }
double sin(double x) { return first(simd::detmath::sin(in(x))); }
double cos(double x) { return first(simd::detmath::cos(in(x))); }

}  // namespace kovalin::dm
