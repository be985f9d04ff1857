#include "model/water/hydraulics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/dmath.h"
#include "core/errors.h"
#include "core/textio.h"
#include "model/reports/reports.h"
#include "model/water/water_fixture.h"
#include "support/test_support.h"

namespace kovalin {
namespace {

using test::make_profile;
using test::UniformSoil;

// ---------------------------------------------------------------------------
// Retention curve and conductivity against values computed by hand
// from the Campbell (1974) curve theta = TS (h/a)^(-1/b), replaced above the
// inflection point h_i = a (L/TS)^(-b), L = 2b TS/(2b+1), by the parabola
// through saturation, with K = Ks (a/h)^(2+(2+p)/b) below and
// K = Ks (theta/TS)^(2b+2+p) above the inflection point.
// Soil: TS 0.45, a -200 mm, b 4, Ks 100 mm/d, p 1, theta_r 0.02.
// Potentials above -2 mm take the values of -2 mm; theta >= 1.5 theta_r.
struct CurvePoint {
  double h, theta, k;
};
const CurvePoint kCurve[] = {
    {10.0, 0.449998051278284, 99.9952365611695},
    {0.0, 0.449998051278284, 99.9952365611695},
    {-2.0, 0.449998051278284, 99.9952365611695},
    {-100.0, 0.445128195710888, 88.7152946598747},
    {-300.0, 0.406153761397994, 32.3785670057804},
    {-1000.0, 0.30093313723939, 1.19627902497698},
    {-10000.0, 0.169227139188888, 0.002127318358778},
    {-153300.0, 0.0855233046823294, 1.16840003746273e-06},
    {-1.0e9, 0.03, 3.7829664360127e-17},
};

TEST(HydraulicFunctions, RetentionAndConductivityMatchHandComputedTable) {
  auto pm = make_profile(12, 20.0);
  EXPECT_NEAR(pm->water.L[5], 0.4, 1e-12);
  EXPECT_NEAR(pm->water.RG[5], -320.3613281249999, 1e-9);
  EXPECT_DOUBLE_EQ(pm->water.HM[5], -2.0);
  for (const auto& c : kCurve) {
    SCOPED_TRACE("h = " + std::to_string(c.h));
    EXPECT_NEAR(THETA(*pm, 5, c.h), c.theta, 1e-12);
    EXPECT_NEAR(HC(*pm, 5, c.h), c.k, 1e-9 * c.k);
  }
}

TEST(HydraulicFunctions, RetentionStaysWithinBounds) {
  UniformSoil s;
  s.VGNTR = 0.1;  // lower bound 0.15
  auto pm = make_profile(12, 20.0, s);
  for (double h = -1e12; h < 1e3; h = (h < -10 ? h / 3 : h + 7)) {
    const double th = THETA(*pm, 4, h);
    EXPECT_GE(th, 0.15 - 1e-15) << h;
    EXPECT_LE(th, pm->water.TS[4]) << h;
  }
}

TEST(HydraulicFunctions, CurveIsSmoothAtTheInflectionPoint) {
  auto pm = make_profile(12, 20.0);
  const double hi = pm->water.RG[3];
  const double eps = 1e-7 * std::fabs(hi);
  // Both branches meet at L with the same slope.
  EXPECT_NEAR(THETA(*pm, 3, hi - eps), pm->water.L[3], 1e-8);
  EXPECT_NEAR(THETA(*pm, 3, hi + eps), pm->water.L[3], 1e-8);
  const double below = DWC(*pm, 3, hi - eps), above = DWC(*pm, 3, hi + eps);
  EXPECT_NEAR(below, above, 1e-6 * below);
  // The water content at the match potential is the curve's value there.
  EXPECT_NEAR(pm->water.TM[3], THETA(*pm, 3, -2.0), 1e-15);
}

TEST(HydraulicFunctions, CapacityIsTheDerivativeOfTheRetentionCurve) {
  auto pm = make_profile(12, 20.0);
  for (double h : {-3.0, -50.0, -250.0, -319.0, -330.0, -700.0, -5000.0, -80000.0}) {
    const double dh = 1e-5 * std::fabs(h);
    const double central = (THETA(*pm, 6, h + dh) - THETA(*pm, 6, h - dh)) / (2 * dh);
    EXPECT_NEAR(DWC(*pm, 6, h), central, 1e-6 * std::fabs(central)) << h;
    EXPECT_GT(DWC(*pm, 6, h), 0) << h;
  }
  // Above -2 mm the capacity of -2 mm.
  EXPECT_DOUBLE_EQ(DWC(*pm, 6, 0.0), DWC(*pm, 6, -2.0));
  EXPECT_DOUBLE_EQ(DWC(*pm, 6, 30.0), DWC(*pm, 6, -2.0));
}

// The flow keeps the power term of each node's curve with the bits of its
// arguments; a kept value must never stand in for other arguments. One memo
// is shared by THETA and DWC through repeated potentials, potentials in the
// parabola and above HM, and curve parameters changed in between.
TEST(HydraulicFunctions, MemoisedCurveGivesTheBitsOfThePlainOne) {
  auto pm = make_profile(12, 20.0);
  auto same_bits = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  PowMemo memo;
  const double hs[] = {-500.0, -500.0, -501.0, -500.0, -100.0, 5.0, -2.0, -1e6, -1e6, -0.0};
  for (int pass = 0; pass < 3; ++pass) {
    if (pass == 1) pm->water.AEV[6] = -150.0;  // same potentials, another base
    if (pass == 2) {
      pm->water.BCAM[6] = 6.0;  // another exponent (and inflection point)
      WATDAT(*pm);
    }
    for (double h : hs) {
      SCOPED_TRACE("pass " + std::to_string(pass) + ", h = " + std::to_string(h));
      EXPECT_TRUE(same_bits(THETA(*pm, 6, h, memo), THETA(*pm, 6, h)));
      EXPECT_TRUE(same_bits(DWC(*pm, 6, h, memo), DWC(*pm, 6, h)));
      EXPECT_TRUE(same_bits(THETA(*pm, 6, h, memo), THETA(*pm, 6, h)));
    }
  }
  // pow_memo itself: the same bits as dm::pow for changing arguments, also
  // for +0 and -0 (equal as numbers, different as arguments).
  PowMemo m;
  const double xy[][2] = {{0.5, 3.0}, {0.5, 3.0}, {0.25, 3.0}, {0.25, -3.0}, {0.0, -3.0}, {-0.0, -3.0}, {2.0, 0.5}};
  for (const auto& a : xy)
    EXPECT_TRUE(same_bits(pow_memo(m, a[0], a[1]), dm::pow(a[0], a[1]))) << a[0] << " " << a[1];
}

// The functions over many nodes give each node the bits of the single-node
// function: potentials in the power law, the parabola and above HM, nodes
// with other curves, a frozen node, and a second call with some potentials
// repeated (memo hits) and some changed.
TEST(HydraulicFunctions, NodeRangeFunctionsGiveTheBitsOfTheSingleNodeOnes) {
  auto pm = make_profile(14, 20.0);
  for (int i = 1; i <= 14; ++i) {
    pm->water.AEV[i] = -150.0 - 10.0 * i;
    pm->water.BCAM[i] = 3.0 + 0.3 * i;
  }
  pm->heat.TEM[9] = -1.0;
  WATDAT(*pm);
  auto same_bits = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  RLL h{};
  const double hs[] = {0, -50.0, -1e4, 3.0, -2.0, -250.0, -320.0, -700.0, -1.5e5, -30.0, -1e7, -0.5, -90.0, -400.0, -5.0};
  for (int i = 1; i <= 14; ++i) h[i] = hs[i];
  POWMEMO_PROFILE memo{};
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1)
      for (int i = 1; i <= 14; i += 3) h[i] *= 1.01;  // others repeat
    RLL t{}, d{}, k{};
    THETA_nodes(*pm, 2, 13, h, t, memo);
    DWC_nodes(*pm, 2, 13, h, d, memo);
    HC_nodes(*pm, 2, 14, h, k);
    for (int i = 2; i <= 13; ++i) {
      SCOPED_TRACE("pass " + std::to_string(pass) + ", node " + std::to_string(i));
      EXPECT_TRUE(same_bits(t[i], THETA(*pm, i, h[i])));
      EXPECT_TRUE(same_bits(d[i], DWC(*pm, i, h[i])));
      EXPECT_TRUE(same_bits(k[i], HC(*pm, i, h[i])));
    }
    EXPECT_TRUE(same_bits(k[14], HC(*pm, 14, h[14])));
    EXPECT_EQ(t[1], 0.0);  // outside the range: untouched
    EXPECT_EQ(t[14], 0.0);
  }
}

TEST(HydraulicFunctions, ConductivityRestrictions) {
  auto pm = make_profile(12, 20.0);  // profile 200 mm, nodes 2..11
  const double h = -500.0;
  const double free = HC(*pm, 5, h);
  struct Case {
    const char* what;
    double watertable;
    int node;
    double temperature;
    double factor;
  };
  const Case cases[] = {
      {"deep water table", 202 * 20.0, 5, 10, 1.0},
      {"top of node at the water table", 60.0, 5, 10, 0.01},
      {"bottom compartment, table within profile", 60.0, 11, 10, 0.001},
      {"node below the profile, table within profile", 100.0, 12, 10, 0.001},
      {"bottom compartment, table below profile", 202 * 20.0, 11, 10, 1.0},
      {"frozen", 202 * 20.0, 5, -0.5, 1e-4},
      {"frozen at the water table", 60.0, 5, -0.5, 1e-6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pm->frame.WATERTABLEDEPTH = c.watertable;
    pm->heat.TEM[c.node] = c.temperature;
    EXPECT_NEAR(HC(*pm, c.node, h), c.factor * free, 1e-12 * free);
    pm->heat.TEM[c.node] = 10;
  }
}

// ---------------------------------------------------------------------------
// Inverse retention: the van Genuchten curve theta(h) = tr + (ts - tr)
// (1 + (alpha |h|)^n)^-m with h in cm, alpha in 1/cm.
double van_genuchten(double h_mm, double tr, double ts, double alpha, double n) {
  const double m = 1 - 1 / n;
  return tr + (ts - tr) * std::pow(1 + std::pow(alpha * std::fabs(h_mm) / 10, n), -m);
}

TEST(InverseRetention, RoundTripOnTheVanGenuchtenCurve) {
  auto pm = make_profile(12, 20.0);
  for (double h : {-1.0, -10.0, -100.0, -1000.0, -15330.0, -1.0e6}) {
    const double w = van_genuchten(h, 0.02, 0.45, 0.02, 1.5);
    EXPECT_NEAR(POTL(*pm, 4, w), h, 1e-7 * std::fabs(h)) << h;
  }
}

TEST(InverseRetention, EdgesOfTheRange) {
  auto pm = make_profile(12, 20.0);
  EXPECT_EQ(POTL(*pm, 4, 0.45), 0.0);         // saturation
  EXPECT_EQ(POTL(*pm, 4, 0.02), POTL_DRY);    // theta_r: oven dry instead of infinity
  EXPECT_GE(POTL(*pm, 4, 0.02 + 1e-300), POTL_DRY);
  for (double w : {0.0199, 0.4501, std::nan("")}) {
    try {
      POTL(*pm, 4, w);
      ADD_FAILURE() << "no error for " << w;
    } catch (const InOutError& e) {
      EXPECT_EQ(e.message(), "S<0 or >1 in POTL()");
    }
  }
}

TEST(InverseRetention, NodeWithoutVanGenuchtenParametersInvertsItsOwnCurve) {
  UniformSoil s;
  s.VGNAL = 0;
  s.VGNEN = 0;
  s.VGNTR = 0;
  s.VGNTS = 0;
  auto pm = make_profile(12, 20.0, s);
  for (double h : {-5.0, -150.0, -320.0, -400.0, -2.0e4, -1.0e6})
    EXPECT_NEAR(POTL(*pm, 3, THETA(*pm, 3, h)), h, 1e-9 * std::fabs(h)) << h;
  EXPECT_EQ(POTL(*pm, 3, 0.0), POTL_DRY);
  EXPECT_THROW(POTL(*pm, 3, 0.46), InOutError);
}

// ---------------------------------------------------------------------------
// Pedotransfer prediction against reference values computed independently by
// tests/data/water/ptf_reference.py from the continuous pedotransfer
// functions of Wösten et al. (1999), Geoderma 90:169-185.
struct PtfCase {
  double clay, silt, oc, rho, parden, stones, topsoil;
  double ts, alpha, n, l, ks, b, aev_kpa;
};
const PtfCase kPtf[] = {
    // loam subsoil
    {20.0, 40.0, 1.0, 1.4, 2.65, 0.0, 0.0, 0.471698113208, 0.0375609270992, 1.17500427338,
     -2.82931110183, 280.83114624, 5.99209880829, -1.82526780058},
    // stony sandy topsoil
    {5.0, 10.0, 2.0, 1.5, 2.65, 10.0, 1.0, 0.390566037736, 0.0549609829192, 1.3648486837,
     -1.20461297796, 635.679870605, 3.25534963608, -0.958239156428},
    // light clay: bulk density raised to 0.8 inside the function, a limited to 100 cm
    {50.0, 30.0, 0.5, 0.6, 2.7, 0.0, 0.0, 0.777777777778, 0.00337289234648, 1.22557642055,
     1.50772504775, 411.557617188, 4.87659740448, -9.78473581213},
    // clay and silt below 1 %, organic matter below 0.1 %, bulk density above 1.9
    {0.5, 0.3, 0.05, 2.0, 2.65, 0.0, 0.0, 0.245283018868, 0.0664095232209, 1.58879179113,
     2.45576394295, 328.902099609, 2.28352069855, -0.722239549386},
    // organic soil: fixed parameter set
    {10.0, 20.0, 25.0, 0.3, 1.6, 0.0, 0.0, 0.8125, 0.013, 1.2039, 0.4, 80, 5.32358884811,
     -4.49688765493},
};

TEST(Pedotransfer, MatchesPublishedContinuousFunctions) {
  for (const auto& c : kPtf) {
    SCOPED_TRACE("clay " + std::to_string(c.clay) + " OC " + std::to_string(c.oc));
    auto pm = make_profile(12, 50.0);
    const int i = 4;                               // bottom of node 4 at 150 mm
    pm->link.DBOT = c.topsoil > 0 ? 200.0 : 100.0;  // topsoil when above the bioturbated bottom
    pm->soil.STONEPERC[i] = c.stones;
    PREDICTVGN(*pm, i, c.clay, c.silt, c.oc, c.rho, c.parden);
    EXPECT_NEAR(pm->water.TS[i], c.ts, 1e-11);
    EXPECT_NEAR(pm->hyd.VGNTS[i], c.ts, 1e-11);
    EXPECT_DOUBLE_EQ(pm->hyd.VGNTR[i], 0.01);
    EXPECT_NEAR(pm->hyd.VGNAL[i], c.alpha, 1e-9 * c.alpha);
    EXPECT_NEAR(pm->hyd.VGNEN[i], c.n, 1e-10);
    EXPECT_NEAR(pm->hyd.VGNEM[i], 1 - 1 / c.n, 1e-10);
    EXPECT_NEAR(pm->hyd.VGNEL[i], c.l, 1e-9);
    EXPECT_NEAR(pm->hyd.VGNKS[i], c.ks, 1e-6 * c.ks);
    EXPECT_NEAR(pm->water.BCAM[i], c.b, 1e-6);
    EXPECT_DOUBLE_EQ(pm->soil.ABCAM[i], pm->water.BCAM[i]);
    EXPECT_NEAR(pm->soil.AAEV[i], c.aev_kpa, 1e-6);
    EXPECT_DOUBLE_EQ(pm->water.AEV[i], pm->soil.AAEV[i]);
  }
}

TEST(Pedotransfer, PredictionsStayWithinTheirLimits) {
  auto pm = make_profile(12, 50.0);
  for (double clay : {0.0, 2.0, 15.0, 35.0, 60.0, 90.0})
    for (double silt : {0.0, 10.0, 40.0, 80.0 - std::min(clay, 80.0)})
      for (double oc : {0.0, 0.3, 3.0, 12.0, 18.0, 30.0})
        for (double rho : {0.4, 0.9, 1.3, 1.7, 2.1}) {
          PREDICTVGN(*pm, 3, clay, silt, oc, rho, 2.65);
          SCOPED_TRACE(std::to_string(clay) + " " + std::to_string(silt) + " " +
                       std::to_string(oc) + " " + std::to_string(rho));
          EXPECT_GE(pm->soil.AAEV[3], -100 / 10.22 - 1e-12);
          EXPECT_LE(pm->soil.AAEV[3], -5 / 10.22 + 1e-12);
          EXPECT_GE(pm->water.BCAM[3], 1.1);
          EXPECT_LE(pm->water.BCAM[3], 16.0);
          EXPECT_GE(pm->hyd.VGNKS[3], 5.0);
          EXPECT_GE(pm->water.TS[3], 0.05);
          EXPECT_GT(pm->hyd.VGNEN[3], 1.0);
        }
}

TEST(Pedotransfer, MeasuredParametersReplaceThePrediction) {
  auto pm = make_profile(12, 50.0);
  DATAREC yin;
  VanGenuchtenParams meas;
  yin.VGNMEASURED[3] = true;  // compartment 3 = node 4
  meas.VGNTS[3] = 0.40;
  meas.VGNTR[3] = 0.05;
  meas.VGNAL[3] = 0.03;
  meas.VGNEN[3] = 1.8;
  meas.VGNEM[3] = 1 - 1 / 1.8;
  meas.VGNEL[3] = 0.5;
  meas.VGNKS[3] = 123.0;
  pm->link.DATAYEARIN = &yin;
  pm->link.MEASUREDVGN = &meas;
  PREDICTVGN(*pm, 4, 20, 40, 1, 1.4, 2.65);  // 1 - 1.4/2.65 = 0.4717 > 0.40
  EXPECT_DOUBLE_EQ(pm->hyd.VGNKS[4], 123.0);
  EXPECT_DOUBLE_EQ(pm->hyd.VGNAL[4], 0.03);
  EXPECT_DOUBLE_EQ(pm->water.TS[4], 0.40);
  PREDICTVGN(*pm, 4, 20, 40, 1, 1.8, 2.65);  // porosity 0.3208 < 0.40
  EXPECT_NEAR(pm->water.TS[4], 1 - 1.8 / 2.65, 1e-15);
  // Residual water content above the porosity: saturation is set 0.05 above it.
  meas.VGNTR[3] = 0.3;
  PREDICTVGN(*pm, 4, 20, 40, 1, 2.2, 2.65);  // porosity 0.17
  EXPECT_NEAR(pm->water.TS[4], 0.35, 1e-15);
  EXPECT_NEAR(pm->hyd.VGNTS[4], 0.35, 1e-15);
  // A compartment without the flag is predicted.
  PREDICTVGN(*pm, 5, 20, 40, 1, 1.4, 2.65);
  EXPECT_NEAR(pm->hyd.VGNKS[5], 280.83114624, 1e-4);
}

TEST(Pedotransfer, RetpredOnlyActsOnPredictedCompartments) {
  auto pm = make_profile(12, 50.0);
  for (int i : {3, 4}) {
    pm->soil.CLAY[i] = 20;
    pm->soil.SILT[i] = 40;
    pm->soil.OC[i] = 1;
    pm->soil.RHO[i] = 1.4;
    pm->soil.PARDEN[i] = 2.65;
    pm->soil.AAEV[i] = -3.0;
    pm->soil.ABCAM[i] = 7.0;
    pm->soil.AKS[i] = 55.0;
  }
  pm->soil.MODRET[3] = 0;
  pm->soil.MODRET[4] = 1;
  RETPRED(*pm, 3);
  RETPRED(*pm, 4);
  EXPECT_EQ(pm->soil.AAEV[3], -3.0);
  EXPECT_EQ(pm->soil.ABCAM[3], 7.0);
  EXPECT_EQ(pm->soil.AKS[3], 55.0);
  EXPECT_NEAR(pm->soil.AAEV[4], -1.82526780058, 1e-6);
  EXPECT_NEAR(pm->soil.ABCAM[4], 5.99209880829, 1e-6);
  EXPECT_NEAR(pm->soil.AKS[4], 280.83114624, 1e-4);
}

TEST(Pedotransfer, EstimateKathGivesSaturatedConductivityAtZeroPotential) {
  auto pm = make_profile(12, 50.0);
  pm->frame.RHOS1 = pm->frame.RHOS2 = pm->frame.RHOS3 = 2.65;  // particle density 2.65 whatever the texture
  pm->soil.CLAY[4] = 20;
  pm->soil.SILT[4] = 40;
  pm->soil.OC[4] = 1;
  pm->soil.RHO[4] = 1.4;
  pm->soil.CMATCH[4] = 1;
  pm->soil.HMATCH[4] = -5;
  ESTIMATE_KATH(*pm, 4);
  EXPECT_NEAR(pm->soil.PARDEN[4], 2.65, 1e-12);
  EXPECT_NEAR(pm->soil.CMATCH[4], 280.83114624, 1e-4);
  EXPECT_EQ(pm->soil.HMATCH[4], 0.0);
  // Particle density of a mixture: 100 / sum(mass % / density).
  pm->frame.RHOS1 = 2.65;
  pm->frame.RHOS2 = 2.80;
  pm->frame.RHOS3 = 1.40;
  double ks = 0, kath = 0, ath = -1;
  ESTIMATE_KATH(*pm, 4, 30, 30, 1.3, 2.0, ks, kath, ath);
  EXPECT_NEAR(pm->soil.PARDEN[4], 100 / (3.4 / 1.40 + 66.6 / 2.65 + 30 / 2.80), 1e-12);
  EXPECT_GE(ks, 10.0);
  EXPECT_EQ(kath, ks);
  EXPECT_EQ(ath, 0.0);
}

// ---------------------------------------------------------------------------
// Hydraulic tables of the report.
TEST(HydraulicTables, ReportLayout) {
  test::ScratchDir dir("water");
  auto pm = make_profile(5, 50.0);  // three compartments
  pm->io.F11.open(dir / "X.OUT");
  pm->io.BF11 = true;
  WATDAT(*pm);
  write_hydraulic_tables(*pm);
  pm->io.F11.close();
  const auto lines = split_lines(test::slurp(dir / "X.OUT"));
  ASSERT_EQ(lines.size(), 35u);
  EXPECT_EQ(lines[0], std::string(19, ' ') + "SOIL HYDROLOGICAL CHARACTERISTICS");
  EXPECT_EQ(lines[3], std::string(13, ' ') + "PREDICTED RETENTIVITY AND CONDUCTIVITY DATA");
  EXPECT_EQ(lines[6], " Depth" + std::string(21, ' ') + "Water content, theta" +
                          std::string(22, ' ') + "Retention parameters");
  EXPECT_EQ(lines[7], "   mm " + std::string(63, ' ') + " used in simulation");
  EXPECT_EQ(lines[9], " Depth_mm   0_kPa    -3_kPa   -10_kPa   -30_kPa  -100_kPa -1500_kPa"
                      "   a_kPa      b    p   BD_kg/dm3");
  // First row: node 2 at -25 mm; theta at 0 kPa is theta at -2 mm.
  const std::string& row = lines[12];
  EXPECT_EQ(row.substr(0, 6), "   -25");
  EXPECT_EQ(row.substr(6, 10), "     0.450");
  EXPECT_EQ(row.substr(6 + 2 * 10, 10), "     0.299");  // -10 kPa = -1022 mm
  EXPECT_EQ(row.substr(66), "   -1.957   4.000  1.00  1.400");
  EXPECT_EQ(lines[14].substr(0, 6), "  -125");
  // Gravimetric table: theta / bulk density.
  size_t g = 0;
  while (g < lines.size() && lines[g].find("Gravimetric water content") == std::string::npos) ++g;
  ASSERT_LT(g + 6, lines.size());
  EXPECT_EQ(lines[g + 2], " Depth_mm   0_kPa    -3_kPa   -10_kPa   -30_kPa  -100_kPa -1500_kPa  ");
  EXPECT_EQ(lines[g + 5].substr(6, 10), "     0.321");  // 0.449998 / 1.4
  // Conductivity table: six numbers in the default real form.
  size_t k = g;
  while (k < lines.size() && lines[k].find("Conductivity mm/day") == std::string::npos) ++k;
  ASSERT_LT(k + 5, lines.size());
  const std::string& krow = lines[k + 5];
  EXPECT_EQ(krow.size(), 6u + 6 * 25);
  double k0 = 0;
  ASSERT_TRUE(parse_real(krow.substr(6, 24), k0));
  EXPECT_NEAR(k0, 99.9952365611695, 1e-9);
}

}  // namespace
}  // namespace kovalin
