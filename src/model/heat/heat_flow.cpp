#include "model/heat/heat_flow.h"

#include <algorithm>
#include <cmath>

#include "model/process_model.h"

namespace kovalin {

namespace {

constexpr double SECONDS_PER_DAY = 3600.0 * 24.0;
constexpr double THETA_CONTINUOUS = 0.2;  // water content above which water is the continuous medium
constexpr double DRY_FACTOR = 1.65;       // correction of the mixing model for dry soil
constexpr double BOTTOM_DZ = 200.0;       // cm, distance to the node below the profile

// de Vries weighting factor of a dispersed component of conductivity lam in
// a continuous medium of conductivity lam0, averaged over the three axes of
// its ellipsoidal grains (shape factors g[1..3]).
double weight(double lam, double lam0, const std::array<double, 4>& g) {
  double k = 0;
  for (int a = 1; a <= 3; ++a) k += 1.0 / ((lam / lam0 - 1.0) * g[a] + 1.0);
  return k / 3.0;
}

// Mean and half daily range of the air temperature at time t (days since
// the start of the period), linear between the weekly values at ETIME.
void weekly_values(const ProcessModel& pm, double t, double& tmean, double& amp) {
  const int jk = std::clamp(pm.plant.JK, 1, MAXNOWEEKS);
  if (jk <= 1) {
    tmean = pm.plant.AVETEM[1];
    amp = pm.plant.AMP[1];
    return;
  }
  const double t0 = pm.plant.ETIME_[jk - 1], t1 = pm.plant.ETIME_[jk];
  const double f = t1 > t0 ? (t - t0) / (t1 - t0) : 1.0;
  tmean = pm.plant.AVETEM[jk - 1] + (pm.plant.AVETEM[jk] - pm.plant.AVETEM[jk - 1]) * f;
  amp = pm.plant.AMP[jk - 1] + (pm.plant.AMP[jk] - pm.plant.AMP[jk - 1]) * f;
}

}  // namespace

double surface_temperature(double tmean, double a, double d) {
  if (d < 0.25) return tmean - a + 0.4 * a - 4.0 * d * 0.4 * a;
  if (d < 0.6) return tmean - a + 2.0 * a * (d - 0.25) / 0.35;
  if (d < 0.875) return tmean + a - 1.4 * a * (d - 0.6) / 0.275;
  return tmean + a - 1.4 * a - (d - 0.875) * 8.0 * 0.2 * a;
}

double devries_conductivity(ProcessModel& pm, int j, double theta) {
  const double lam_water = pm.heat.ALAMO[4], lam_air = pm.heat.ALAMO[5];
  const double x1 = pm.heat.PART[1][j], x2 = pm.heat.PART[2][j], x3 = pm.heat.PART[3][j];
  const double xa = std::max(0.0, 1.0 - theta - x1 - x2 - x3);
  pm.heat.PART[4][j] = xa;

  const bool wet = theta >= THETA_CONTINUOUS;
  const double lam0 = wet ? lam_water : lam_air;
  const double x0 = wet ? theta : xa;

  const double k1 = weight(pm.heat.ALAMO[1], lam0, pm.heat.GEOMQ);
  const double k2 = weight(pm.heat.ALAMO[2], lam0, pm.heat.GEOMOM);
  const double k3 = weight(pm.heat.ALAMO[3], lam0, pm.heat.GEOMOS);

  // Air pores: their shape flattens towards spheres as the soil wets; latent
  // heat carried by vapour raises the conductivity of the air.
  std::array<double, 4> ga{};
  double vapour;
  if (wet) {
    const double span = pm.water.TS[j] - THETA_CONTINUOUS;
    ga[1] = span > 1e-9 ? std::min(0.105 + 0.228 * (theta - THETA_CONTINUOUS) / span, 0.333)
                        : 0.333;
    vapour = 1.76e-4;
  } else {
    ga[1] = 0.015 + 0.09 * theta / THETA_CONTINUOUS;
    vapour = theta / 1136.0;
  }
  ga[2] = ga[1];
  ga[3] = 1.0 - ga[1] - ga[2];
  const double lam_a = lam_air + vapour;
  const double ka = weight(lam_a, lam0, ga);

  const double num =
      k1 * x1 * pm.heat.ALAMO[1] + k2 * x2 * pm.heat.ALAMO[2] + k3 * x3 * pm.heat.ALAMO[3] + ka * xa * lam_a +
      lam0 * x0;
  const double den = k1 * x1 + k2 * x2 + k3 * x3 + ka * xa + x0;
  double lam = den > 0 ? num / den * SECONDS_PER_DAY : 0.0;
  if (theta <= THETA_CONTINUOUS) lam *= DRY_FACTOR;
  return lam;
}

void HEAT(ProcessModel& pm, double dt) {
  HeatState& hs = pm.heat;
  const int kk = pm.KK;
  if (kk < 3) return;  // no soil node
  auto& T = pm.heat.TEM;
  // The old surface value enters the time-centred right-hand side as well.
  for (int i = 1; i <= kk; ++i) hs.TEM_OLD[i] = T[i];
  const double dz = pm.frame.DLZ / 10.0;  // cm

  // Conductivity between node j-1 and j and heat capacity, at the water
  // content of both nodes at the start and end of the step.
  double theta = 0;
  for (int j = 2; j <= kk; ++j) {
    if (j == 2) {
      theta = (pm.water.W[2] + pm.water.Y[2]) / 2.0;
    } else if (j < kk) {
      theta = (pm.water.W[j] + pm.water.Y[j] + pm.water.W[j - 1] + pm.water.Y[j - 1]) / 4.0;
    }  // the bottom node keeps the value of the node above
    hs.CAP[j] = 0.2 * pm.soil.RHO[j] + theta;
    hs.LAMBDA[j] = devries_conductivity(pm, j, theta);
  }

  // Surface temperature at the end of the step.
  double tmean, amp;
  weekly_values(pm, pm.clock.TIME + pm.clock.DELT, tmean, amp);
  T[1] = surface_temperature(tmean, amp, pm.clock.TIMDAY);

  // Crank-Nicolson rows j = 2..KK-1, the surface value and the node below the
  // profile (at its current value) on the right-hand side; tridiagonal elimination.
  double e_prev = 0, f_prev = 0;
  for (int j = 2; j <= kk - 1; ++j) {
    const double p = dt * hs.LAMBDA[j] / (hs.CAP[j] * 2.0 * dz * dz);
    const double dzq = (j == kk - 1) ? BOTTOM_DZ : dz;
    const double q = dt * hs.LAMBDA[j + 1] / (hs.CAP[j + 1] * 2.0 * dzq * dzq);
    double rhs = (1.0 - p - q) * hs.TEM_OLD[j] + p * hs.TEM_OLD[j - 1] + q * hs.TEM_OLD[j + 1];
    double a = -p;
    if (j == 2) {
      rhs += p * T[1];
      a = 0;
    }
    double c = -q;
    if (j == kk - 1) {
      rhs += q * T[kk];
      c = 0;
    }
    const double denom = (1.0 + p + q) - a * e_prev;
    hs.E[j] = c / denom;
    hs.F[j] = (rhs - a * f_prev) / denom;
    e_prev = hs.E[j];
    f_prev = hs.F[j];
  }
  T[kk - 1] = hs.F[kk - 1];
  for (int j = kk - 2; j >= 2; --j) T[j] = hs.F[j] - hs.E[j] * T[j + 1];

  // Bottom: no mean gradient between KK-1 and KK over the step.
  T[kk] = T[kk - 1] + hs.TEM_OLD[kk - 1] - hs.TEM_OLD[kk];

  for (DATAREC* rec : {pm.link.DATAYEARIN, pm.link.DATAYEAROUT}) {
    if (!rec) continue;
    for (int j = 2; j <= kk - 1; ++j) rec->TEM[j - 1] = T[j];
  }
}

}  // namespace kovalin
