// Element balances of a process-model year and their independence of the
// report settings: what the solution, the exchanger and the solids hold at the
// end of the year equals what they held at its start plus what came in
// (rain, amendments, mineralisation, weathering) minus what left (drainage,
// plant uptake), and the main report's print interval does not change the
// simulated soil.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/textio.h"
#include "year_fixture.h"

namespace kovalin {
namespace {

using test::ExampleYear;

// Solution, exchange and solids (calcite and gypsum for Ca) of species s in
// the profile (mmol/m2), from the present arrays or from the start arrays;
// with what an application left on the surface.
double held(const ProcessModel& pm, int s, bool start) {
  double sum = 0;
  for (int i = 2; i <= pm.KK - 1; ++i) {
    if (!start) {
      sum += pm.sol.SE[s][i] * pm.water.W[i] * pm.chem.VOLUME + pm.sol.XSE[s][i] * pm.soil.RHO[i] * pm.chem.VOLUME / pm.chem.VAL[s];
      if (s == SP_CA) sum += (pm.chem.CALCITE[i] + pm.chem.GYP[i]) * pm.chem.VOLUME;
    } else if (s == SP_CA) {
      sum += (pm.chem.CALCITEA[i] + pm.chem.GYPA[i]) * pm.chem.VOLUME;
    }
  }
  return start ? sum + pm.sol.APDSE[s] : sum + pm.sol.SFER[s];
}

struct Closure {
  double error;  // end - start - inputs + outputs (mmol/m2)
  double flows;  // the larger of inputs and outputs (mmol/m2)
};

Closure close_balance(const ProcessModel& pm, int s) {
  const double in = pm.sol.CRSE[s] + pm.sol.CISE[s] + pm.sol.CFER[s] + pm.sol.CMINER[s] * pm.chem.VOLUME + pm.sol.CWEATH[s];
  const double out = pm.sol.CLSE[s] + pm.sol.CUSE[s] * pm.chem.VOLUME + pm.sol.CRUNOFF_LOAD[s];
  const double start = held(pm, s, true), end = held(pm, s, false);
  return {end - start - in + out, std::max(std::fabs(in), std::fabs(out))};
}

// Transport keeps concentrations and the chemistry keeps calcite in single
// precision, so a year's balance closes to about 1e-5 of what flows through;
// a lost release or a lost equilibration is a thousand times larger.
constexpr double kRounding = 1e-4;

// One year with prints of the main report at every month end, one with
// prints every day and one with the balances restarted at every print: the
// same soil at the end of the year, bit for bit. The cations close their
// balance to rounding (with the balances kept for the whole year: start +
// rain + amendments + mineralisation + weathering - drainage - uptake = end),
// and the report's mass error is zero also since a restart.
TEST(YearBalance, PrintSettingsLeaveTheSoilAloneAndTheCationsClose) {
  struct Case {
    const char* what;
    int print;    // PRINT2 with PRNTOP2 2
    int initflg;  // 1: balances restart after every print
  };
  const Case cases[] = {{"monthly prints", 999, 0}, {"daily prints", 1, 0},
                        {"monthly prints, balances restarted", 999, 1}};
  DATAREC first{};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ExampleYear y;
    y.shorten(24);
    y.st->DATAYEARIN->PRNTOP2 = 2;
    y.st->DATAYEARIN->PRINT2 = c.print;
    y.st->DATAYEARIN->INITFLG = c.initflg;
    // Chloride and calcium left on the surface by the fourth application
    // (INCOR 0), to be washed in by the rain (they used to be booked and
    // never enter).
    DATAREC& d = *y.st->DATAYEARIN;
    ASSERT_GE(d.IFR, 4);
    d.INCOR[4] = 0;
    d.FER[SP_CL][4] += 0.05;  // mol/m2
    d.FER[SP_CA][4] += 0.025;
    y.run_year();
    const ProcessModel& pm = *y.st->pm;
    for (int s : {SP_CA, SP_MG, SP_NA, SP_K, SP_CL}) {
      SCOPED_TRACE("species " + std::to_string(s));
      const Closure b = close_balance(pm, s);
      if (c.initflg == 0) {
        EXPECT_LT(std::fabs(b.error), kRounding * b.flows);
      }
      EXPECT_LT(std::fabs(pm.sol.BALSE[s]), kRounding * b.flows);
    }
    EXPECT_GT(pm.sol.CWEATH[SP_K], 0.0);  // the minerals released K
    EXPECT_EQ(pm.sol.SFER[SP_CL], 0.0);   // the rain washed the chloride in
    if (c.initflg == 0) {
      EXPECT_GE(pm.sol.CFER[SP_CL], 50.0 - 1e-9);
    }
    // The year's closing balance is printed (the last print used to be the
    // 1 December one), and the laboratory pH is handed back to the shell.
    const std::string report = test::slurp(y.dir / "LC000001.OUT");
    const size_t last = report.rfind("CUMULATIVE TOTALS");
    ASSERT_NE(last, std::string::npos);
    EXPECT_NE(report.rfind(fmt_f(pm.clock.CUMT, 11, 4) + " DAYS", last), std::string::npos);
    for (int k = 1; k <= 24; ++k) {
      EXPECT_EQ(y.st->PHLAB[k], pm.chem.PHLAB[k + 1]) << k;
      EXPECT_GT(y.st->PHLAB[k], 7.0) << k;  // calcareous loess
      EXPECT_LT(y.st->PHLAB[k], 9.5) << k;
    }
    const DATAREC& out = *y.st->DATAYEAROUT;
    if (&c == &cases[0]) {
      first = out;
      continue;
    }
    for (int k = 1; k <= 24; ++k) {
      SCOPED_TRACE("compartment " + std::to_string(k));
      EXPECT_EQ(out.AW[k], first.AW[k]);
      EXPECT_EQ(out.CALCITEA[k], first.CALCITEA[k]);
      EXPECT_EQ(out.GYPA[k], first.GYPA[k]);
      EXPECT_EQ(out.APH[k], first.APH[k]);
      EXPECT_EQ(out.TEMPGEM[k], first.TEMPGEM[k]);
      for (int s = 1; s <= NCHEM; ++s) {
        EXPECT_EQ(out.SEA[s][k], first.SEA[s][k]) << s;
        EXPECT_EQ(out.AXSE[s][k], first.AXSE[s][k]) << s;
      }
    }
  }
}

}  // namespace
}  // namespace kovalin
