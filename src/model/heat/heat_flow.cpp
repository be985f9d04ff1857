#include "model/heat/heat_flow.h"

#include <algorithm>
#include <cmath>

#include "model/heat/heat_state.h"
#include "model/process_model.h"

namespace kovalin {

namespace {

constexpr double SECONDS_PER_DAY = 3600.0 * 24.0;
constexpr double THETA_CONTINUOUS = 0.2;  // water content above which water is the continuous medium
constexpr double DRY_FACTOR = 1.65;       // correction of the mixing model for dry soil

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
  // Clay and other fine minerals are grains like quartz; organic matter has
  // shape factors of its own.
  const double k2 = weight(pm.heat.ALAMO[2], lam0, pm.heat.GEOMOS);
  const double k3 = weight(pm.heat.ALAMO[3], lam0, pm.heat.GEOMOM);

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
  for (int j = 2; j <= kk - 1; ++j) {
    const double theta = j == 2 ? (pm.water.W[2] + pm.water.Y[2]) / 2.0
                                : (pm.water.W[j] + pm.water.Y[j] + pm.water.W[j - 1] + pm.water.Y[j - 1]) / 4.0;
    hs.CAP[j] = 0.2 * pm.soil.RHO[j] + theta;
    hs.LAMBDA[j] = devries_conductivity(pm, j, theta);
  }

  // Surface temperature at the end of the step.
  double tmean, amp;
  weekly_values(pm, pm.clock.TIME + pm.clock.DELT, tmean, amp);
  T[1] = surface_temperature(tmean, amp, pm.clock.TIMDAY);

  // The layer below the profile: the soil of the last compartment, n
  // sub-layers of h cm down to a far face that carries no heat.
  const int n = std::clamp(static_cast<int>(std::ceil(DEEP_LAYER_CM / dz - 1e-9)), 1,
                           MAX_DEEP_NODES);
  const double h = DEEP_LAYER_CM / n;
  const double lam_b = hs.LAMBDA[kk - 1], cap_b = hs.CAP[kk - 1];
  hs.LAMBDA[kk] = lam_b;
  hs.CAP[kk] = cap_b;
  if (!hs.deep_set) {
    hs.DEEP.fill(T[kk]);
    hs.deep_set = true;
  }
  for (int s = 1; s <= n; ++s) hs.DEEP_OLD[s] = hs.DEEP[s];

  // Crank-Nicolson rows j = 2..KK-1 of the profile, then the sub-layer nodes;
  // the new surface value on the right-hand side; one tridiagonal
  // elimination down the whole column, back substitution up.
  double e_prev = 0, f_prev = 0;
  auto eliminate = [&](double p, double q, double rhs, bool first, bool last, double& e,
                       double& f) {
    const double a = first ? 0.0 : -p;
    const double c = last ? 0.0 : -q;
    const double denom = (1.0 + p + q) - a * e_prev;
    e = c / denom;
    f = (rhs - a * f_prev) / denom;
    e_prev = e;
    f_prev = f;
  };
  for (int j = 2; j <= kk - 1; ++j) {
    double p, q, below;
    if (j < kk - 1) {
      p = dt * hs.LAMBDA[j] / (hs.CAP[j] * 2.0 * dz * dz);
      q = dt * hs.LAMBDA[j + 1] / (hs.CAP[j + 1] * 2.0 * dz * dz);
      below = hs.TEM_OLD[j + 1];
    } else {
      // The last compartment's node joins spacings dz above and h below.
      p = dt * hs.LAMBDA[j] / (hs.CAP[j] * (dz + h) * dz);
      q = dt * lam_b / (cap_b * (dz + h) * h);
      below = hs.DEEP_OLD[1];
    }
    double rhs = (1.0 - p - q) * hs.TEM_OLD[j] + p * hs.TEM_OLD[j - 1] + q * below;
    if (j == 2) rhs += p * T[1];
    eliminate(p, q, rhs, j == 2, false, hs.E[j], hs.F[j]);
  }
  const double r = dt * lam_b / (cap_b * 2.0 * h * h);
  for (int s = 1; s <= n; ++s) {
    const bool face = s == n;  // half a sub-layer against the insulated face
    const double p = face ? 2.0 * r : r, q = face ? 0.0 : r;
    const double above = s == 1 ? hs.TEM_OLD[kk - 1] : hs.DEEP_OLD[s - 1];
    const double below = face ? 0.0 : hs.DEEP_OLD[s + 1];
    const double rhs = (1.0 - p - q) * hs.DEEP_OLD[s] + p * above + q * below;
    eliminate(p, q, rhs, false, face, hs.DE[s], hs.DF[s]);
  }
  hs.DEEP[n] = hs.DF[n];
  for (int s = n - 1; s >= 1; --s) hs.DEEP[s] = hs.DF[s] - hs.DE[s] * hs.DEEP[s + 1];
  T[kk - 1] = hs.F[kk - 1] - hs.E[kk - 1] * hs.DEEP[1];
  for (int j = kk - 2; j >= 2; --j) T[j] = hs.F[j] - hs.E[j] * T[j + 1];
  // The node below the profile is the far face.
  T[kk] = hs.DEEP[n];

  for (DATAREC* rec : {pm.link.DATAYEARIN, pm.link.DATAYEAROUT}) {
    if (!rec) continue;
    for (int j = 2; j <= kk - 1; ++j) rec->TEM[j - 1] = T[j];
  }
}

}  // namespace kovalin
