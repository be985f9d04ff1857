#include "model/heat/heat_flow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <numbers>

#include "model/heat/heat_state.h"
#include "model/process_model.h"

namespace kovalin {
namespace {

// Component conductivities in cal/(cm s K): the values in W/(m K) (sand and
// silt minerals 8.8, clay minerals 2.9, organic matter 0.25, water 0.6, air
// 0.025) divided by 418.4 (1 cal/(cm s K) = 418.4 W/(m K)).
void set_thermal_constants(ProcessModel& pm) {
  const double wmk[6] = {0, 8.8, 2.9, 0.25, 0.6, 0.025};
  for (int k = 1; k <= 5; ++k) pm.heat.ALAMO[k] = wmk[k] / 418.4;
  pm.heat.GEOMQ = {0, 0.125, 0.125, 0.75};
  pm.heat.GEOMOS = {0, 0.125, 0.125, 0.75};
  pm.heat.GEOMOM = {0, 0.5, 0.5, 0.0};
}

// A uniform loam: 45 % (by volume) sand and silt, 8 % clay, 2 % organic
// matter, bulk density 1.4, porosity 0.45, constant water content theta.
std::unique_ptr<ProcessModel> soil_model(int kk, double dlz, double theta) {
  auto pm = std::make_unique<ProcessModel>();
  pm->KK = kk;
  pm->frame.DLZ = dlz;
  set_thermal_constants(*pm);
  for (int i = 1; i <= kk; ++i) {
    pm->heat.PART[1][i] = 0.45;
    pm->heat.PART[2][i] = 0.08;
    pm->heat.PART[3][i] = 0.02;
    pm->soil.RHO[i] = 1.4;
    pm->water.TS[i] = 0.45;
    pm->water.W[i] = theta;
    pm->water.Y[i] = theta;
  }
  for (int w = 1; w <= MAXNOWEEKS; ++w) pm->plant.ETIME_[w] = 7 * w - 3;
  pm->plant.JK = 1;
  return pm;
}

TEST(SurfaceTemperature, DailyCourseThroughItsFixedPoints) {
  const double tmean = 12.0, a = 5.0;
  struct Case { double d, expected; };
  const Case cases[] = {
      {0.0, tmean - 0.6 * a},   {0.25, tmean - a},        {0.6, tmean + a},
      {0.875, tmean - 0.4 * a}, {1.0, tmean - 0.6 * a},   // back to the midnight value
      {0.425, tmean},                                        // halfway up
  };
  for (const Case& c : cases) EXPECT_NEAR(surface_temperature(tmean, a, c.d), c.expected, 1e-12) << c.d;
  // Continuous at the joints of the pieces.
  for (double d : {0.25, 0.6, 0.875}) {
    EXPECT_NEAR(surface_temperature(tmean, a, d - 1e-9), surface_temperature(tmean, a, d), 1e-7);
  }

  // The same course set by a heat step in week 1 ...
  auto pm = soil_model(12, 50, 0.3);
  pm->plant.AVETEM[1] = tmean;
  pm->plant.AMP[1] = a;
  for (const Case& c : cases) {
    pm->clock.TIMDAY = c.d;
    pm->clock.DELT = 0.1;
    pm->clock.TIME = c.d - 0.1;
    HEAT(*pm, 0.1);
    EXPECT_NEAR(pm->heat.TEM[1], c.expected, 1e-12) << c.d;
  }
  // ... and later, with mean and range linear between the weekly values:
  // day 8 at 0.5 lies halfway between days 4 and 11.
  pm->plant.JK = 2;
  pm->plant.AVETEM[2] = 17.0;
  pm->plant.AVETEM[1] = 10.0;
  pm->plant.AMP[1] = 2.0;
  pm->plant.AMP[2] = 4.0;
  pm->clock.TIMDAY = 0.5;
  pm->clock.TIME = 7.4;
  pm->clock.DELT = 0.1;
  HEAT(*pm, 0.1);
  EXPECT_NEAR(pm->heat.TEM[1], 13.5 - 3.0 + 2 * 3.0 * 0.25 / 0.35, 1e-12);
}

TEST(ThermalConductivity, MixtureOfEqualComponentsHasTheirConductivity) {
  auto pm = soil_model(12, 50, 0.3);
  const double lam = 2.0e-3;  // cal/(cm s K)
  for (int k = 1; k <= 4; ++k) pm->heat.ALAMO[k] = lam;
  // Wet: the air's own conductivity plus the vapour term equals that of the rest.
  pm->heat.ALAMO[5] = lam - 1.76e-4;
  EXPECT_NEAR(devries_conductivity(*pm, 3, 0.3), lam * 86400, 1e-9);
  EXPECT_NEAR(pm->heat.PART[4][3], 1 - 0.3 - 0.55, 1e-15);  // air fraction recomputed
  // Oven-dry: no vapour; air is the continuous medium and the dry-soil
  // factor 1.65 applies.
  pm->heat.ALAMO[5] = lam;
  EXPECT_NEAR(devries_conductivity(*pm, 3, 0.0), 1.65 * lam * 86400, 1e-9);
}

TEST(ThermalConductivity, SpheresInWaterFollowTheDispersedSphereRelation) {
  // With spherical grains (shape factors 1/3) the mixing model reduces to the
  // classical two-phase relation for spheres of conductivity l1 at volume
  // fraction x in a continuous medium l0:
  //   l = l0 (2 l0 + l1 - 2 x (l0 - l1)) / (2 l0 + l1 + x (l0 - l1)).
  auto pm = soil_model(12, 50, 0.6);
  pm->heat.GEOMQ = {0, 1.0 / 3, 1.0 / 3, 1.0 / 3};
  for (double x : {0.1, 0.4, 0.7}) {
    pm->heat.PART[1][3] = x;
    pm->heat.PART[2][3] = 0;
    pm->heat.PART[3][3] = 0;
    const double l0 = pm->heat.ALAMO[4], l1 = pm->heat.ALAMO[1];
    const double me = l0 * (2 * l0 + l1 - 2 * x * (l0 - l1)) / (2 * l0 + l1 + x * (l0 - l1));
    EXPECT_NEAR(devries_conductivity(*pm, 3, 1.0 - x), me * 86400, 1e-9 * me * 86400) << x;
  }
}

TEST(ThermalConductivity, EachMaterialTakesItsOwnShapeFactors) {
  // de Vries (1963): clay and the other fine minerals are grains with shape
  // factors 0.125, 0.125, 0.75 like quartz; organic matter 0.5, 0.5, 0.
  // A node holding only one material must conduct like a node of
  // quartz-shaped grains given that material's conductivity and shape.
  struct Case {
    const char* material;
    int part;                    // PART index of the material
    std::array<double, 4> geom;  // its shape factors
  };
  const Case cases[] = {{"clay", 2, {0, 0.125, 0.125, 0.75}},
                        {"organic matter", 3, {0, 0.5, 0.5, 0.0}}};
  for (double theta : {0.1, 0.35}) {
    for (const Case& c : cases) {
      auto pm = soil_model(12, 50, theta);
      for (int k = 1; k <= 3; ++k) pm->heat.PART[k][3] = 0;
      pm->heat.PART[c.part][3] = 0.5;
      const double lam = devries_conductivity(*pm, 3, theta);
      pm->heat.PART[c.part][3] = 0;
      pm->heat.PART[1][3] = 0.5;
      pm->heat.ALAMO[1] = pm->heat.ALAMO[c.part];
      pm->heat.GEOMQ = c.geom;
      EXPECT_NEAR(lam, devries_conductivity(*pm, 3, theta), 1e-12 * lam)
          << c.material << ", theta " << theta;
    }
  }
}

TEST(HeatFlow, UniformTemperatureStaysUniformAndReachesTheDriver) {
  auto pm = soil_model(22, 50, 0.25);
  DATAREC in, out;
  pm->link.DATAYEARIN = &in;
  pm->link.DATAYEAROUT = &out;
  for (int w = 1; w <= MAXNOWEEKS; ++w) pm->plant.AVETEM[w] = 7.5;
  for (int i = 1; i <= pm->KK; ++i) pm->heat.TEM[i] = 7.5;
  for (int k = 1; k <= 30; ++k) {
    pm->clock.TIMDAY = (k % 10 + 1) / 10.0;
    pm->clock.DELT = 0.1;
    pm->clock.TIME = k / 10.0;
    HEAT(*pm, 0.1);
  }
  for (int i = 1; i <= pm->KK; ++i) EXPECT_NEAR(pm->heat.TEM[i], 7.5, 1e-12) << i;
  for (int c = 1; c <= 20; ++c) {
    EXPECT_NEAR(in.TEM[c], 7.5, 1e-12);
    EXPECT_NEAR(out.TEM[c], 7.5, 1e-12);
  }
  EXPECT_EQ(in.TEM[21], 0.0);  // nothing beyond the profile
}

TEST(HeatFlow, AnnualWaveDampsAndLagsWithDepthAsAnalytically) {
  // A uniform soil at constant water content under a surface temperature
  // Tbar + A cos(w (t - 4)) given as weekly means (without daily range).
  // The semi-infinite solution is Tbar + A exp(-z/d) cos(w (t - 4) - z/d)
  // with d = sqrt(2 kappa / w), kappa = lambda / C (the classical solution
  // for a periodic surface temperature on a semi-infinite solid).
  //
  // Tolerances from the grid: dz = 5 cm against d of about 290 cm makes the
  // spatial error (k dz)^2/12 ~ 1e-4; the 0.1-day Crank-Nicolson step gives
  // (w dt)^2/12 ~ 3e-7; the weekly linear interpolation of the surface
  // cosine lowers the amplitude by up to (w 7)^2/8 ~ 2e-3 of A; the
  // insulated base 12 m down (10 m of profile, 2 m below it) reflects
  // exp(-(2 L - z)/d) < 3e-3 of A for z <= 2 m; the first 4 days (surface held at week 1's value) put in
  // under 3e-3 of A, which diffuses away before the fitting window. These
  // add up to under 0.01 of A, so the amplitude ratio must agree within 0.01
  // and, where the amplitude is at least half of A (z <= 2 m), the phase lag
  // within 0.01/0.5 = 0.02 rad.
  const int kk = 202;
  const double dlz = 50, theta = 0.3, Tbar = 10.0, A = 8.0;
  auto pm = soil_model(kk, dlz, theta);
  const double omega = 2 * std::numbers::pi / 365.0;
  const double lambda = devries_conductivity(*pm, 2, theta);  // cal/(cm d K)
  const double kappa = lambda / (0.2 * 1.4 + theta);           // cm2/d
  const double d = std::sqrt(2 * kappa / omega);
  ASSERT_GT(d, 100.0);
  ASSERT_LT(d, 500.0);
  for (int w = 1; w <= MAXNOWEEKS; ++w) {
    pm->plant.AVETEM[w] = Tbar + A * std::cos(omega * (pm->plant.ETIME_[w] - 4));
    pm->plant.AMP[w] = 0;
  }
  const double dz = dlz / 10.0;  // node i lies (i - 1) dz below the surface node
  auto analytic = [&](double z, double t) {
    return Tbar + A * std::exp(-z / d) * std::cos(omega * (t - 4) - z / d);
  };
  for (int i = 1; i <= kk; ++i) pm->heat.TEM[i] = analytic((i - 1) * dz, 0.0);

  // Least-squares fit of a + b cos(w (t-4)) + c sin(w (t-4)) at three depths
  // over days 150..365.
  const int nodes[] = {11, 21, 41};  // 50, 100, 200 cm
  double M[3][3][3] = {}, v[3][3] = {};
  for (int day = 1; day <= 365; ++day) {
    if (pm->plant.ETIME_[pm->plant.JK] < day) pm->plant.JK += 1;
    for (int k = 1; k <= 10; ++k) {
      pm->clock.TIMDAY = k / 10.0;
      pm->clock.DELT = 0.1;
      pm->clock.TIME = day - 1 + (k - 1) / 10.0;
      HEAT(*pm, 0.1);
      const double t = day - 1 + k / 10.0;
      if (t < 150) continue;
      const double basis[3] = {1.0, std::cos(omega * (t - 4)), std::sin(omega * (t - 4))};
      for (int n = 0; n < 3; ++n) {
        for (int r = 0; r < 3; ++r) {
          for (int c = 0; c < 3; ++c) M[n][r][c] += basis[r] * basis[c];
          v[n][r] += basis[r] * pm->heat.TEM[nodes[n]];
        }
      }
    }
  }
  for (int n = 0; n < 3; ++n) {
    // Solve the 3x3 normal equations by determinants.
    auto det = [](const double m[3][3]) {
      return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
             m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
             m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    double coef[3];
    const double D = det(M[n]);
    for (int col = 0; col < 3; ++col) {
      double m[3][3];
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m[r][c] = (c == col) ? v[n][r] : M[n][r][c];
      coef[col] = det(m) / D;
    }
    const double z = (nodes[n] - 1) * dz;
    const double ratio = std::hypot(coef[1], coef[2]) / A;
    const double lag = std::atan2(coef[2], coef[1]);
    EXPECT_NEAR(coef[0], Tbar, 0.01 * A) << "z = " << z;
    EXPECT_NEAR(ratio, std::exp(-z / d), 0.01) << "z = " << z;
    EXPECT_NEAR(lag, z / d, 0.02) << "z = " << z;
  }
  // The whole upper profile at the end of the year.
  for (int i = 1; i <= 41; ++i) {
    EXPECT_NEAR(pm->heat.TEM[i], analytic((i - 1) * dz, 365.0), 0.01 * A) << "node " << i;
  }
}

// Least-squares fit of a + b cos(w (t-4)) + c sin(w (t-4)) to samples of
// one temperature; returns mean, amplitude and phase lag (rad).
struct HarmonicFit {
  double M[3][3] = {}, v[3] = {};
  void add(double omega, double t, double T) {
    const double basis[3] = {1.0, std::cos(omega * (t - 4)), std::sin(omega * (t - 4))};
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) M[r][c] += basis[r] * basis[c];
      v[r] += basis[r] * T;
    }
  }
  void solve(double& mean, double& amp, double& lag) const {
    auto det = [](const double m[3][3]) {
      return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
             m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
             m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    double coef[3];
    for (int col = 0; col < 3; ++col) {
      double m[3][3];
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m[r][c] = (c == col) ? v[r] : M[r][c];
      coef[col] = det(m) / det(M);
    }
    mean = coef[0];
    amp = std::hypot(coef[1], coef[2]);
    lag = std::atan2(coef[2], coef[1]);
  }
};

TEST(HeatFlow, TwoMetreProfileAboveAnInsulatedTwoMetreLayerFollowsTheSlabSolution) {
  // A uniform 2 m profile at constant water content under an annual surface
  // wave Tbar + A cos(w (t - 4)). Below it the heat flow puts a 2 m layer of
  // the same soil whose far face carries no heat: a 4 m slab with an
  // insulated base, whose periodic solution is
  //   T = Tbar + A Re[cosh(k (L - z)) / cosh(k L) exp(i w (t - 4))],
  //   k = (1 + i) / d, d = sqrt(2 kappa / w)
  // (Carslaw and Jaeger (1959), Conduction of Heat in Solids, 2nd ed., 2.6).
  // At 2 m it damps the wave to about 0.58 of A (0.50 in a semi-infinite
  // soil); a profile insulated at its own bottom would swing there with
  // 0.93 of A.
  // Tolerances as for the semi-infinite case: grid (5 cm in the profile,
  // 10 cm below) ~ 2e-4, weekly interpolation of the surface cosine ~ 2e-3,
  // the first 4 days at week 1's value < 3e-3 and decayed by the fitting
  // window: 0.01 of A in amplitude, 0.01/amplitude rad in phase.
  const int kk = 42;  // 40 compartments of 50 mm
  const double dlz = 50, theta = 0.3, Tbar = 10.0, A = 8.0, L = 400.0;
  auto pm = soil_model(kk, dlz, theta);
  const double omega = 2 * std::numbers::pi / 365.0;
  const double lambda = devries_conductivity(*pm, 2, theta);  // cal/(cm d K)
  const double kappa = lambda / (0.2 * 1.4 + theta);           // cm2/d
  const double d = std::sqrt(2 * kappa / omega);
  ASSERT_GT(d, 200.0);
  ASSERT_LT(d, 400.0);
  const std::complex<double> k(1.0 / d, 1.0 / d);
  auto response = [&](double z) { return std::cosh(k * (L - z)) / std::cosh(k * L); };
  auto analytic = [&](double z, double t) {
    return Tbar + A * std::real(response(z) * std::exp(std::complex<double>(0, omega * (t - 4))));
  };
  for (int w = 1; w <= MAXNOWEEKS; ++w) {
    pm->plant.AVETEM[w] = Tbar + A * std::cos(omega * (pm->plant.ETIME_[w] - 4));
    pm->plant.AMP[w] = 0;
  }
  const double dz = dlz / 10.0;
  for (int i = 1; i <= kk; ++i) pm->heat.TEM[i] = analytic((i - 1) * dz, 0.0);
  // Start the layer below on the periodic solution too (it would otherwise
  // start uniform and need several months to forget it).
  HEAT(*pm, 0.0);
  const int n = 20;  // sub-layers of 10 cm
  for (int s = 1; s <= n; ++s) pm->heat.DEEP[s] = analytic(200.0 + 10.0 * s, 0.0);
  for (int i = 1; i <= kk; ++i) pm->heat.TEM[i] = analytic((i - 1) * dz, 0.0);
  pm->heat.TEM[kk] = pm->heat.DEEP[n];

  struct Probe { double z; HarmonicFit fit; };
  Probe probes[] = {{50, {}}, {100, {}}, {200, {}}, {400, {}}};
  for (int day = 1; day <= 365; ++day) {
    if (pm->plant.ETIME_[pm->plant.JK] < day) pm->plant.JK += 1;
    for (int s = 1; s <= 10; ++s) {
      pm->clock.TIMDAY = s / 10.0;
      pm->clock.DELT = 0.1;
      pm->clock.TIME = day - 1 + (s - 1) / 10.0;
      HEAT(*pm, 0.1);
      const double t = day - 1 + s / 10.0;
      if (t < 150) continue;
      for (Probe& p : probes) {
        const int node = p.z >= L ? kk : static_cast<int>(p.z / dz) + 1;
        p.fit.add(omega, t, pm->heat.TEM[node]);
      }
    }
  }
  for (const Probe& p : probes) {
    double mean, amp, lag;
    p.fit.solve(mean, amp, lag);
    const double ratio = amp / A;
    const double expected_ratio = std::abs(response(p.z));
    const double expected_lag = -std::arg(response(p.z));
    EXPECT_NEAR(mean, Tbar, 0.01 * A) << "z = " << p.z;
    EXPECT_NEAR(ratio, expected_ratio, 0.01) << "z = " << p.z;
    EXPECT_NEAR(lag, expected_lag, 0.01 / expected_ratio) << "z = " << p.z;
  }
  // The far face carries no heat: the last sub-layer node and the face
  // differ only by the curvature of the profile there.
  EXPECT_NEAR(pm->heat.DEEP[n - 1], pm->heat.DEEP[n], 0.01 * A);
}

TEST(HeatFlow, LayerBelowStartsAtTheBottomTemperatureAndKeepsTheHeatBudget) {
  // The layer below starts uniform at the temperature of the node below the
  // profile; a step of zero length moves nothing.
  auto pm = soil_model(12, 50, 0.3);
  for (int i = 1; i <= pm->KK; ++i) pm->heat.TEM[i] = 4.0;
  pm->heat.TEM[pm->KK] = 3.0;
  pm->plant.AVETEM[1] = 4.0;
  pm->clock.TIMDAY = 0.5;
  pm->clock.DELT = 0.0;
  pm->clock.TIME = 0.0;
  HEAT(*pm, 0.0);
  for (int s = 1; s <= MAX_DEEP_NODES; ++s) EXPECT_EQ(pm->heat.DEEP[s], 3.0) << s;
  for (int i = 2; i <= pm->KK - 1; ++i) EXPECT_EQ(pm->heat.TEM[i], 4.0) << i;

  // A warm profile over the cold layer with the surface held at the
  // profile's temperature: the heat the profile and the layer gain together
  // is the heat that came through the surface, and the layer warms.
  auto heat_content = [&]() {
    // cal/cm2 relative to 0 degC, trapezoidal over node spacings.
    const double dz = 5.0, h = 10.0, cap = pm->heat.CAP[3];
    double q = 0;
    for (int i = 2; i <= pm->KK - 2; ++i) q += cap * dz * pm->heat.TEM[i];
    q += cap * (dz + h) / 2 * pm->heat.TEM[pm->KK - 1];
    for (int s = 1; s <= 20; ++s) q += cap * (s == 20 ? h / 2 : h) * pm->heat.DEEP[s];
    return q;
  };
  for (int i = 1; i <= pm->KK - 1; ++i) pm->heat.TEM[i] = 12.0;
  pm->plant.AVETEM[1] = 12.0;
  const double q0 = heat_content();
  double surface_in = 0;
  for (int step = 1; step <= 100; ++step) {
    const double g_old = pm->heat.TEM[1] - pm->heat.TEM[2];
    pm->clock.TIME = step * 0.1;
    pm->clock.DELT = 0.1;
    HEAT(*pm, 0.1);
    const double g_new = pm->heat.TEM[1] - pm->heat.TEM[2];
    surface_in += 0.1 * pm->heat.LAMBDA[2] * (g_old + g_new) / 2 / 5.0;
  }
  EXPECT_GT(pm->heat.DEEP[1], 3.5);
  EXPECT_LT(pm->heat.DEEP[1], 12.0);
  EXPECT_NEAR(heat_content() - q0, surface_in, 1e-9 * q0);
}

}  // namespace
}  // namespace kovalin
