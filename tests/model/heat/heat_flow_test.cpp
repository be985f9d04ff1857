#include "model/heat/heat_flow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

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
  // nearly insulated bottom 10 m down reflects exp(-(2 L - z)/d) < 3e-3 of A
  // for z <= 2 m; the first 4 days (surface held at week 1's value) put in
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

TEST(HeatFlow, NoMeanGradientAtTheBottomOverAStep) {
  auto pm = soil_model(12, 50, 0.3);
  for (int i = 1; i <= pm->KK; ++i) pm->heat.TEM[i] = 5.0 + i;
  pm->plant.AVETEM[1] = 20;
  pm->clock.TIMDAY = 0.5;
  pm->clock.DELT = 0.1;
  pm->clock.TIME = 0.4;
  HEAT(*pm, 0.1);
  const int kk = pm->KK;
  const double old_diff = pm->heat.TEM_OLD[kk] - pm->heat.TEM_OLD[kk - 1];
  EXPECT_DOUBLE_EQ(old_diff, 1.0);
  EXPECT_NEAR(pm->heat.TEM[kk] - pm->heat.TEM[kk - 1], -old_diff, 1e-12);
  // Warming from a surface at 20 degC: the top node warms.
  EXPECT_GT(pm->heat.TEM[2], pm->heat.TEM_OLD[2]);
}

}  // namespace
}  // namespace kovalin
