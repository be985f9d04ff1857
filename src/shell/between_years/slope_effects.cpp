#include "shell/between_years/slope_effects.h"

#include <algorithm>
#include <cmath>

#include "core/dmath.h"
#include "model/datarec.h"

namespace kovalin {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = 57.29577951308232;  // degrees per radian

double sind(double x) { return dm::sin(x / kDeg); }
double cosd(double x) { return dm::cos(x / kDeg); }
double tand(double x) { return dm::tan(x / kDeg); }

// Seasonal cosine term of the day: declination and radius vector.
double func1(double j, double w, double x, double z) { return w - x * cosd(0.986 * (j + z)); }

// Sunset hour angle (degrees) at latitude y for declination d.
double func2(double d, double y) {
  const double c = std::clamp(-tand(y) * tand(d), -1.0, 1.0);
  return dm::acos(c) * kDeg;
}

// Radiation between the hour angles y and x on a surface whose equivalent
// latitude is w and whose longitude difference is v.
double func3(double r1, double d, double v, double w, double x, double y) {
  return r1 * (cosd(d) * cosd(w) * (sind(x + v) - sind(y + v)) * 12 / kPi +
               (x - y) * sind(d) * sind(w) / 15);
}

// Daily radiation on level ground (MJ/m2/day) at half relative sunshine.
// Beyond the polar circles the sunset term is limited to polar day or night,
// as for the hour angles above, so that every day has a defined value.
double func4(double latitude, int j) {
  const double phi = latitude / kDeg;
  const double dr = 1 + 0.033 * dm::cos(2 * kPi * j / 365);
  const double delta = 0.409 * dm::sin(2 * kPi * j / 365 - 1.39);
  const double omega = dm::acos(std::clamp(-dm::tan(phi) * dm::tan(delta), -1.0, 1.0));
  const double relsunshine = 0.5;
  return (0.25 + 0.5 * relsunshine) * 37.586031360582005 * dr *
         (omega * dm::sin(phi) * dm::sin(delta) + dm::cos(phi) * dm::cos(delta) * dm::sin(omega));
}

}  // namespace

double INCRAD(double INCLINATION, double ASPECT, double LATITUDE) {
  const double R0 = 1.95;
  const double L1 = dm::asin(sind(INCLINATION) * cosd(LATITUDE) * cosd(ASPECT) +
                              cosd(INCLINATION) * sind(LATITUDE)) * kDeg;
  double D1 = cosd(INCLINATION) * cosd(LATITUDE) - sind(INCLINATION) * sind(LATITUDE) * cosd(ASPECT);
  if (D1 == 0) D1 = 1e-10;
  double L2 = dm::atan(sind(INCLINATION) * sind(ASPECT) / D1) * kDeg;
  if (D1 < 0) L2 += 180;

  double RSUM = 0;
  for (int J = 1; J <= 365; ++J) {
    const double r2 = func4(LATITUDE, J);
    const double D = func1(J, 0.4, 23.3, 10);
    const double E = func1(J, 1, 0.0167, -3);
    const double R1 = 60 * R0 / (E * E);
    const double T = func2(D, L1);
    double T7 = T - L2;
    double T6 = -T - L2;
    const double T1 = func2(D, LATITUDE);
    const double T0 = -T1;
    double T3 = std::min(T7, T1);
    double T2 = std::max(T6, T0);
    if (T3 < T2) T3 = T2 = 0;  // the slope sees no direct sun
    T6 += 360;
    double R4;
    if (T6 < T1) {
      R4 = func3(R1, D, L2, L1, T3, T2) + func3(R1, D, L2, L1, T1, T6);
    } else {
      T7 -= 360;
      if (T7 > T0)
        R4 = func3(R1, D, L2, L1, T3, T2) + func3(R1, D, L2, L1, T7, T0);
      else
        R4 = func3(R1, D, L2, L1, T3, T2);
    }
    const double R3 = func3(R1, D, 0, LATITUDE, T1, T0);
    // A day without sun on level ground (polar night) gives nothing.
    const double F = R3 != 0 ? R4 / R3 : 0;
    RSUM += F * r2 / cosd(INCLINATION);
  }
  return RSUM;
}

SlopeFactors CALCSLOPEEFFECTS(const DATAREC& init) {
  const double alpha = init.SLOPE;
  const double delta = init.UPSLOPEBEARING;
  const double gamma = init.DOWNWINDBEARING;
  double aspect = delta + 180;
  if (aspect > 360) aspect -= 360;
  const double wind = 5, fall = 5;
  const double w = wind * cosd(delta - gamma);
  const double beta = dm::atan(w / fall) * kDeg;
  SlopeFactors f;
  f.SLOPEWINDFACP = 1 + dm::tan(std::fabs(beta) / kDeg) * tand(alpha) * cosd(delta - gamma);
  f.SLOPEWINDFACPE = INCRAD(alpha, aspect, init.LATITUDE) / INCRAD(0, aspect, init.LATITUDE);
  return f;
}

double runoff_slope(double SLOPE) { return 100 * dm::tan(SLOPE * kPi / 180); }

}  // namespace kovalin
