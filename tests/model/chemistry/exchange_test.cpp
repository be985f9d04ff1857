// Gapon exchange, its binary solver and bisection, charge restoration and
// precipitation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "model/chemistry/exchange.h"

namespace kovalin {
namespace {

bool ring_has(const ProcessModel& pm, const std::string& text) {
  return std::find(pm.io.LAST100.begin(), pm.io.LAST100.end(), text) != pm.io.LAST100.end();
}

// ---- Binary solver

struct SolveCase {
  double c, s, x;
  int nval;
};
class XsolveEquation : public ::testing::TestWithParam<SolveCase> {};

TEST_P(XsolveEquation, SolvesItsExchangeEquationAndKeepsTheTotal) {
  const auto p = GetParam();
  auto pm = std::make_unique<ProcessModel>();
  double s = p.s, x = p.x;
  XSOLVE(*pm, p.c, s, x, p.nval);
  const double t = p.s + p.x;
  EXPECT_NEAR(s + x, t, 1e-12 * t);
  // C^n X^n = S after the move (the cubic to the bisection's accuracy T/1000).
  const double lhs = std::pow(p.c * x, p.nval);
  const double tol = p.nval == 3 ? 0.01 * t : 1e-9 * t;
  EXPECT_NEAR(lhs, s, tol);
}

INSTANTIATE_TEST_SUITE_P(Cases, XsolveEquation,
                         ::testing::Values(SolveCase{0.5, 0.01, 0.05, 1},
                                           SolveCase{3.0, 0.04, 0.01, 1},
                                           SolveCase{2.0, 0.002, 0.05, 2},
                                           SolveCase{0.3, 0.02, 0.1, 2},
                                           SolveCase{1.5, 0.001, 0.03, 3},
                                           SolveCase{0.8, 0.02, 0.01, 3}));

TEST(Xsolve, NeverEmptiesSolutionOrExchanger) {
  auto pm = std::make_unique<ProcessModel>();
  for (int nval : {1, 2, 3}) {
    for (double c : {1e-9, 1e9}) {
      double s = 0.01, x = 0.02;
      XSOLVE(*pm, c, s, x, nval);
      EXPECT_GE(s, 0.0001 * 0.03 * (1 - 1e-12)) << nval << " " << c;
      EXPECT_LE(s, 0.9999 * 0.03 * (1 + 1e-12)) << nval << " " << c;
      EXPECT_NEAR(s + x, 0.03, 1e-15);
    }
  }
}

// ---- Bisection

TEST(Rtbis, RootOfACubic) {
  auto pm = std::make_unique<ProcessModel>();
  // (x - 0.3)(x^2 + 1) = x^3 - 0.3 x^2 + x - 0.3
  const double r = RTBIS(*pm, 0.0, 1.0, 1e-6, -0.3, 1.0, -0.3, 1.0);
  EXPECT_NEAR(r, 0.3, 2e-6);
}

TEST(Rtbis, IntervalWithoutRootKeepsInitialValueAndSaysSo) {
  auto pm = std::make_unique<ProcessModel>();
  const double r = RTBIS(*pm, 1.0, 2.0, 1e-6, -0.3, 1.0, -0.3, 1.0);
  EXPECT_EQ(r, -999.0);
  EXPECT_TRUE(ring_has(*pm, "root not inside bisectioning interval; Initial value was kept."));
}

TEST(Rtbis, FortyHalvingsThenTheLastMidpointWithAMessage) {
  auto pm = std::make_unique<ProcessModel>();
  // f(x) = x - 1/3 on [0, 1] with no accuracy asked: 40 halvings.
  const double r = RTBIS(*pm, 0.0, 1.0, 0.0, -1.0 / 3.0, 1.0, 0.0, 0.0);
  EXPECT_NEAR(r, 1.0 / 3.0, 2e-12);
  EXPECT_TRUE(ring_has(
      *pm, "No convergence in bisectioning (more iterations needed); Last value was taken."));
}

// ---- Charge restoration

TEST(Change2, RestoresTheSolutionChargeAndKeepsTotals) {
  FreeCations tot{0.010, 0.004, 0.006, 0.002, 0.0003, 0.0001};
  FreeCations sol{0.004, 0.002, 0.003, 0.001, 0.0001, 0.00005};
  Exchanger ex;
  auto sync = [&] {
    ex.XCA = tot.CA - sol.CA; ex.XMG = tot.MG - sol.MG; ex.XNA = tot.NA - sol.NA;
    ex.XK = tot.K - sol.K; ex.XAL = tot.AL - sol.AL; ex.XH = tot.H - sol.H;
  };
  sync();
  const double soln = 0.015;  // less than the charge now in solution
  CHANGE2(sol, ex, tot, soln, 0.0);
  const double w = 2 * (sol.CA + sol.MG) + 3 * sol.AL + sol.NA + sol.K + sol.H;
  EXPECT_NEAR(w, soln, 1e-12);
  EXPECT_NEAR(sol.CA + ex.XCA, tot.CA, 1e-15);
  EXPECT_NEAR(sol.AL + ex.XAL, tot.AL, 1e-15);

  // Solution charge below target: the exchanger is brought to CECADJ.
  sol = FreeCations{0.002, 0.001, 0.001, 0.0005, 0.00005, 0.00002};
  sync();
  const double cecadj = 0.02;
  CHANGE2(sol, ex, tot, 0.03, cecadj);
  const double v = 2 * (ex.XCA + ex.XMG) + 3 * ex.XAL + ex.XNA + ex.XK + ex.XH;
  EXPECT_NEAR(v, cecadj, 1e-12);
}

// ---- Gapon exchange

// A soil with only Na and Ca: the exchange step must end on the Gapon
// relation Na * XCa / (sqrt(Ca) * XNa) = K2 (exchanger in equivalents) with
// the totals of each cation and the exchange capacity kept. The reference
// is the closed-form balance solved independently by bisection on XNa.
TEST(Gapon, BinaryNaCaExchangeMatchesClosedForm) {
  auto pm = std::make_unique<ProcessModel>();
  const double bd = 1.5, theta = 0.3, cec = 0.1;  // eq/kg
  const double fac = bd / theta;
  Selectivity kc{};
  kc.fill(1.0);
  kc[2] = 0.02;  // Na-Ca, (mol/L)^0.5
  kc[6] = 1.0;
  kc[4] = 1.0;
  kc[11] = 1.0;
  const double tiny = 1e-12;
  FreeCations sol{0.004, tiny, 0.030, tiny, tiny, tiny};
  Exchanger ex;
  ex.CEC = cec;
  ex.XCA = 0.05;
  ex.XNA = 0.05;  // far from equilibrium
  ex.XMG = ex.XK = ex.XAL = ex.XH = tiny / fac;
  const double tca = sol.CA + ex.XCA * fac / 2, tna = sol.NA + ex.XNA * fac;

  XCHANG2(*pm, sol, ex, bd, theta, kc, 0);

  // Closed form: with x = XNa (eq/kg), XCa = CEC - x, solution from the totals.
  auto resid = [&](double x) {
    const double na = tna - x * fac, ca = tca - (cec - x) * fac / 2;
    return na * (cec - x) - kc[2] * std::sqrt(ca) * x;
  };
  double lo = std::max(0.0, cec - 2 * tca / fac), hi = std::min(cec, tna / fac);
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    (resid(mid) > 0 ? lo : hi) = mid;
  }
  const double xna_ref = 0.5 * (lo + hi);
  EXPECT_NEAR(ex.XNA, xna_ref, 0.01 * cec);
  EXPECT_NEAR(ex.XCA, cec - xna_ref, 0.01 * cec);
  EXPECT_NEAR(sol.CA + ex.XCA * fac / 2, tca, 1e-12);
  EXPECT_NEAR(sol.NA + ex.XNA * fac, tna, 1e-12);
  EXPECT_NEAR(ex.XCA + ex.XNA + ex.XMG + ex.XK + ex.XAL + ex.XH, cec, 1e-3 * cec);
}

TEST(Gapon, ExchangerFromSolutionSatisfiesEveryRelationAndSumsToCec) {
  auto pm = std::make_unique<ProcessModel>();
  FreeCations sol{0.003, 0.001, 0.002, 0.0005, 1e-6, 1e-6};
  Selectivity kc{};
  kc[1] = 1.2; kc[2] = 0.05; kc[3] = 0.4; kc[7] = 0.3; kc[8] = 2.0;
  Exchanger ex;
  ex.CEC = 0.12;
  XCHANG2(*pm, sol, ex, 1.4, 0.3, kc, 2);
  EXPECT_NEAR(ex.XCA + ex.XMG + ex.XNA + ex.XK + ex.XH + ex.XAL, 0.12, 1e-12);
  const double sca = std::sqrt(sol.CA);
  EXPECT_NEAR(sca * ex.XMG / (std::sqrt(sol.MG) * ex.XCA), kc[1], 1e-12);
  EXPECT_NEAR(sol.NA * ex.XCA / (sca * ex.XNA), kc[2], 1e-12);
  EXPECT_NEAR(sol.K * ex.XCA / (sca * ex.XK), kc[3], 1e-12);
  EXPECT_NEAR(std::cbrt(sol.AL) * ex.XCA / (sca * ex.XAL), kc[7], 1e-12);
  EXPECT_NEAR(sol.H * ex.XCA / (sca * ex.XH), kc[8], 1e-12);
}

TEST(Gapon, CalibratedCoefficientsLeaveTheStateInPlace) {
  // Calibration followed by an exchange step on the same state: every
  // binary exchange is already at equilibrium (Al to the accuracy of the
  // bisection on the cubic).
  auto pm = std::make_unique<ProcessModel>();
  const FreeCations sol0{0.003, 0.0012, 0.004, 0.0006, 2e-5, 1e-6};
  Exchanger ex0;
  ex0.XCA = 0.06; ex0.XMG = 0.02; ex0.XNA = 0.004; ex0.XK = 0.003; ex0.XAL = 0.01; ex0.XH = 0.003;
  ex0.CEC = ex0.XCA + ex0.XMG + ex0.XNA + ex0.XK + ex0.XAL + ex0.XH;
  Selectivity kc{};
  FreeCations sol = sol0;
  Exchanger ex = ex0;
  XCHANG2(*pm, sol, ex, 1.3, 0.35, kc, 1);
  // Derived coefficients obey the products and ratios of the basic ones.
  EXPECT_NEAR(kc[4], kc[1] * kc[3], 1e-9 * kc[4]);
  EXPECT_NEAR(kc[6], kc[2] / kc[3], 1e-9 * kc[6]);
  EXPECT_NEAR(kc[11], kc[7] / kc[2], 1e-9 * kc[11]);
  EXPECT_NEAR(kc[15], kc[8] / kc[7], 1e-9 * kc[15]);
  XCHANG2(*pm, sol, ex, 1.3, 0.35, kc, 0);
  EXPECT_NEAR(ex.XCA, ex0.XCA, 1e-3 * ex0.CEC);
  EXPECT_NEAR(ex.XMG, ex0.XMG, 1e-3 * ex0.CEC);
  EXPECT_NEAR(ex.XNA, ex0.XNA, 1e-3 * ex0.CEC);
  EXPECT_NEAR(ex.XK, ex0.XK, 1e-3 * ex0.CEC);
  EXPECT_NEAR(ex.XAL, ex0.XAL, 2e-3 * ex0.CEC);
}

// ---- Precipitation

TEST(Precip, SupersaturatedDownToTheProductOthersUnchanged) {
  struct Case { double cat, an, sp; bool precipitates; };
  for (const Case& k : {Case{0.02, 0.01, 2.5e-5, true}, Case{0.02, 0.01, 2e-4, false},
                        Case{0.02, 0.01, 2e-4 * 1.5, false}}) {
    double cat = k.cat, an = k.an, tcat = k.cat + 0.001, tan = k.an + 0.002, ppt = 0.1;
    PRECIP(k.sp, ppt, cat, an, tcat, tan, 1);
    if (k.precipitates) {
      EXPECT_NEAR(cat * an, k.sp, 1e-6 * k.sp);
      EXPECT_NEAR(ppt - 0.1, k.cat - cat, 1e-9);
      EXPECT_NEAR(tcat - cat, 0.001, 1e-12);
      EXPECT_NEAR(tan - an, 0.002, 1e-12);
    } else {
      EXPECT_EQ(cat, k.cat);
      EXPECT_EQ(an, k.an);
      EXPECT_EQ(ppt, 0.1);
    }
  }
}

TEST(Sink, RootsOfTheSolubilityQuadratic) {
  double x2, x3;
  SINK(0.02, 0.01, 1e-4, x2, x3);
  for (double x : {x2, x3}) EXPECT_NEAR((0.02 - x) * (0.01 - x), 1e-4, 1e-15);
  EXPECT_LE(x2, x3);
}

}  // namespace
}  // namespace kovalin
