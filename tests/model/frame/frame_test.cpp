// Time step choice, laboratory pH and the hand-back of the year.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "model/frame/percol.h"
#include "model/process_model.h"
#include "model/reports/reports.h"
#include "model/frame/time_step.h"
#include "core/textio.h"
#include "support/test_support.h"

namespace kovalin {
namespace {

std::unique_ptr<ProcessModel> quiet_model(int compartments = 10, double dlz = 50) {
  auto pm = std::make_unique<ProcessModel>();
  pm->KK = compartments + 2;
  pm->frame.DLZ = dlz;
  pm->frame.PDEPTH = compartments * dlz;
  pm->clock.DELM = 0.1;
  pm->clock.CONQ = 0.01;
  pm->clock.FMAX = 1e-10;
  pm->water.IRRBEG = 100;   // next application far away
  pm->frame.BBC = 2;
  pm->frame.IFLOW = 1;
  pm->frame.N1PRT = 1;
  return pm;
}

bool multiple_of_1e10(double d) { return std::fabs(d / 1e-10 - std::nearbyint(d / 1e-10)) < 1e-3; }

TEST(TimeStep, QuietDayStepsAtDelmAndStaysOnItsGrid) {
  auto pm = quiet_model();
  double t = 0;
  for (int n = 0; n < 10; ++n) {
    TSTEP(*pm);
    EXPECT_LE(pm->clock.DELT, pm->clock.DELM + 1e-15);
    EXPECT_TRUE(multiple_of_1e10(pm->clock.DELT));
    t += pm->clock.DELT;
  }
  EXPECT_NEAR(pm->clock.TIMDAY, 1.0, 1e-9);
  EXPECT_NEAR(t, 1.0, 1e-9);
  EXPECT_EQ(pm->frame.R30, 1);  // the step equals DELM
}

TEST(TimeStep, FluxLimitsTheStep) {
  auto pm = quiet_model();
  pm->clock.FMAX = 100;  // mm/d: CONQ*DLZ/FMAX = 0.005 d
  TSTEP(*pm);
  EXPECT_NEAR(pm->clock.DELT, 0.01 * 50 / 100, 1e-12);
  EXPECT_DOUBLE_EQ(pm->clock.FMAX, 1e-10);  // rebuilt by the flow solution of the step
}

TEST(TimeStep, ApplicationStartRestartsWithTinyGrowingSteps) {
  auto pm = quiet_model();
  pm->water.IRRBEG = 0.0;  // an application starts now
  pm->clock.TIME = 0.0;
  TSTEP(*pm);
  EXPECT_EQ(pm->water.IHEAD, 2);
  EXPECT_NEAR(pm->clock.DELT, 1e-10, 1e-22);
  // The step grows by 20 % per step after the start (once the 1e-10 grid
  // no longer dominates the rounding), never beyond DELM.
  std::vector<double> steps;
  for (int n = 0; n < 80; ++n) {
    TSTEP(*pm);
    steps.push_back(pm->clock.DELT);
  }
  for (size_t n = 40; n < 60; ++n) EXPECT_NEAR(steps[n] / steps[n - 1], 1.2, 1e-3);
  for (double d : steps) EXPECT_LE(d, pm->clock.DELM + 1e-15);
}

TEST(TimeStep, StopsAtTheStartOfTheNextApplication) {
  auto pm = quiet_model();
  pm->clock.TIME = 0.0;
  pm->water.IRRBEG = 0.0421;
  TSTEP(*pm);
  EXPECT_NEAR(pm->clock.DELT, 0.0421 * 1.0001, 1e-10);
}

TEST(TimeStep, NeverBelowTheSmallestStep) {
  auto pm = quiet_model();
  pm->clock.FMAX = 1e12;
  TSTEP(*pm);
  EXPECT_NEAR(pm->clock.DELT, 1e-10, 1e-22);
}

TEST(LabPH, SuspensionOfANeutralSoilIsSlightlyAcid) {
  auto pm = quiet_model(2, 100);
  pm->soil.RHO[2] = pm->soil.RHO[3] = 1.4;
  pm->soil.AW[2] = pm->soil.AW[3] = 0.3;
  RLL ph{};
  ph[2] = 7.0;
  ph[3] = 4.0;
  CALCPHLAB(*pm, ph);
  // Hand calculation: grams of water per 10 g of soil = 10*AW/RHO; the soil
  // water's H+ is diluted into 50 ml of water at pH 5.6.
  for (int i : {2, 3}) {
    const double gw = 10 * pm->soil.AW[i] / pm->soil.RHO[i];
    const double molh = std::pow(10.0, -ph[i]) * gw / 1000;
    const double expected = -std::log10((std::pow(10.0, -5.6) * 0.05 + 1000 * molh) / (gw + 50));
    EXPECT_NEAR(pm->chem.PHLAB[i], expected, 1e-12);
  }
  EXPECT_GT(pm->chem.PHLAB[2], 5.6);
  EXPECT_LT(pm->chem.PHLAB[3], pm->chem.PHLAB[2]);
}

struct HandBack : ::testing::Test {
  void SetUp() override {
    pm = std::make_unique<ProcessModel>();
    in = std::make_unique<DATAREC>();
    out = std::make_unique<DATAREC>();
    pm->link.DATAYEARIN = in.get();
    pm->link.DATAYEAROUT = out.get();
    pm->KK = 5;  // three compartments
    pm->frame.DLZ = 100;
    pm->frame.TYPECHEM = 2;
    in->NOLAYERS = 3;
    in->PDEPTH = 300;
    for (int i = 1; i <= 5; ++i) {
      pm->water.W[i] = 0.1 * i;
      pm->water.H[i] = -102.2 * i;
      pm->soil.RHO[i] = 1.0 + 0.1 * i;
      pm->heat.TEM[i] = i;
      pm->chem.CALCITE[i] = 1000;  // mmol per litre of soil
      pm->sol.XSE[1][i] = 10 * i;
      pm->sol.XSE[2][i] = 5;
      pm->sol.XSE[10][i] = 1;
      pm->sol.SE[7][i] = 2;
      pm->sol.SE[8][i] = 0.1;
      pm->sol.SE[11][i] = 0.01;
      pm->sol.SE[10][i] = 0.001;
    }
  }
  std::unique_ptr<ProcessModel> pm;
  std::unique_ptr<DATAREC> in, out;
};

TEST_F(HandBack, CompartmentKTakesNodeKPlusOne) {
  PASSDATAOUT(*pm);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_DOUBLE_EQ(out->AW[k], pm->water.W[k + 1]);
    EXPECT_NEAR(out->AH[k], -(k + 1), 1e-12);  // mm back to kPa
    EXPECT_DOUBLE_EQ(out->RHO[k], pm->soil.RHO[k + 1]);
    EXPECT_DOUBLE_EQ(out->ATEM[k], pm->heat.TEM[k + 1]);
    // 1000 mmol/L soil of calcite in 100 mm = 100 mol/m2 = 10 kg/m2.
    EXPECT_NEAR(out->CALCITEA[k], 10.0, 1e-12);
    EXPECT_DOUBLE_EQ(out->ACEC[k], 10.0 * (k + 1) + 5 + 1);
    EXPECT_NEAR(out->BS[k], 100.0 * (10.0 * (k + 1) + 5) / (10.0 * (k + 1) + 6), 1e-12);
    // The next year starts with the alkalinity as its bicarbonate.
    EXPECT_NEAR(out->SEA[7][k], 2 * 0.1 + 2 + 0.01 - 0.001, 1e-12);
    EXPECT_DOUBLE_EQ(out->ALKALINITY[k], out->SEA[7][k]);
  }
  EXPECT_EQ(out->AW[4], 0.0);  // nothing beyond the profile
}

TEST_F(HandBack, LitterPoolsAndTheirRadiocarbonTwinsGoOnTogether) {
  // Litter node 1 to the litter-layer fields; each radiocarbon twin keeps
  // its ratio to its pool into the next year.
  ROTHCREC& r = pm->carbon.ROTHC;
  struct Pool { double* c; double* x; double ROTHCREC::*out_c; double ROTHCREC::*out_x; };
  const Pool pools[] = {
      {&r.DPMPOOL[1], &r.DPMXPOOL[1], &ROTHCREC::ECTODPMPOOL, &ROTHCREC::ECTODPMXPOOL},
      {&r.RPMPOOL[1], &r.RPMXPOOL[1], &ROTHCREC::ECTORPMPOOL, &ROTHCREC::ECTORPMXPOOL},
      {&r.BIOPOOL[1], &r.BIOXPOOL[1], &ROTHCREC::ECTOBIOPOOL, &ROTHCREC::ECTOBIOXPOOL},
      {&r.HUMPOOL[1], &r.HUMXPOOL[1], &ROTHCREC::ECTOHUMPOOL, &ROTHCREC::ECTOHUMXPOOL},
      {&r.IOMPOOL[1], &r.IOMXPOOL[1], &ROTHCREC::ECTOIOMPOOL, &ROTHCREC::ECTOIOMXPOOL}};
  double size = 0.3;
  for (const Pool& p : pools) {
    *p.c = size;
    *p.x = 0.97 * size;
    size *= 2.1;
  }
  PASSDATAOUT(*pm);
  for (const Pool& p : pools) {
    EXPECT_EQ(out->ROTHC.*p.out_c, *p.c);
    EXPECT_EQ(out->ROTHC.*p.out_x, *p.x);
  }
}

TEST_F(HandBack, WithoutHeatStepsTemperatureSumsAreNotDivided) {
  pm->heat.TEMPCOUNT = 0;
  for (int i = 1; i <= 5; ++i) pm->heat.TEMPGEM[i] = 3.0;
  PASSDATAOUT(*pm);
  EXPECT_DOUBLE_EQ(out->TEMPGEM[1], 3.0);
  pm->heat.TEMPCOUNT = 4;
  for (int i = 1; i <= 5; ++i) pm->heat.TEMPGEM[i] = 12.0;
  PASSDATAOUT(*pm);
  EXPECT_DOUBLE_EQ(out->TEMPGEM[2], 3.0);
}

TEST_F(HandBack, CalculatedSelectivityKeptOnlyFromTheFirstYear) {
  for (int i = 1; i <= 5; ++i) pm->chem.SC1[i] = 7.5;
  in->SC1.fill(1.0);
  in->FIRSTYEAR = false;
  in->NN1 = 1;
  PASSDATAOUT(*pm);
  EXPECT_DOUBLE_EQ(out->SC1[2], 1.0);
  in->FIRSTYEAR = true;
  PASSDATAOUT(*pm);
  EXPECT_DOUBLE_EQ(out->SC1[2], 7.5);
}

TEST(SummaryFile, ColumnsSplitOnBlanksWhenValuesFillTheirFields) {
  // Values at and beyond their field widths (calcite totals above 1e6,
  // negative potentials, a large cumulative rain): every line still splits
  // on blanks into as many numbers as the header has names, in both the
  // monthly and the daily form.
  for (double nsum : {999.0, 1.0}) {
    test::ScratchDir dir("summary-columns");
    auto pm = quiet_model(8, 50);
    pm->frame.NSUM = nsum;
    pm->clock.IY = 2001;
    pm->clock.IM = 12;
    pm->clock.TIME = 334.5;
    pm->clock.CYCNO = 1;
    pm->clock.CUMT = 365;
    pm->frame.RSUME = 1;
    pm->link.dir = dir.path();
    for (int j = 1; j <= 4; ++j) pm->frame.ND[j] = 2 * j;
    pm->water.CRAIN = 123456789.0;
    pm->water.CLW = -12345678.9;
    for (int i = 1; i <= pm->KK; ++i) {
      pm->water.H[i] = -1.0e9;
      pm->water.W[i] = 0.25;
      pm->chem.PH[i] = 7.5;
      for (int s = 1; s <= 8; ++s) pm->sol.SE[s][i] = 1234567.891;
      for (int s = 1; s <= 4; ++s) pm->sol.XSE[s][i] = -1234567.891;
    }
    for (int j = 1; j <= 4; ++j) {
      pm->frame.TCALCITE[j] = 1175872.023 * j;
      pm->frame.TGYPSUM[j] = 9999999.999;
      for (int s = 1; s <= 9; ++s) pm->frame.TSE[s][j] = 7654321.0;
    }
    pm->io.F12.open(dir / "y.SUM");
    write_summary_line(*pm);
    pm->io.F12.close();

    const auto lines = split_lines(test::slurp(dir / "y.SUM"));
    ASSERT_EQ(lines.size(), 2u);
    auto tokens = [](const std::string& line) {
      std::vector<std::string> t;
      size_t p = 0;
      while (true) {
        p = line.find_first_not_of(' ', p);
        if (p == std::string::npos) break;
        const size_t e = line.find(' ', p);
        t.push_back(line.substr(p, e == std::string::npos ? std::string::npos : e - p));
        p = e;
      }
      return t;
    };
    const auto names = tokens(lines[0]);
    const auto values = tokens(lines[1]);
    EXPECT_EQ(names.size(), 133u);
    ASSERT_EQ(values.size(), names.size()) << lines[1];
    for (size_t k = 0; k < values.size(); ++k) {
      double v;
      EXPECT_TRUE(parse_real(values[k], v)) << names[k] << ": " << values[k];
    }
    double calcite4;
    ASSERT_TRUE(parse_real(values[values.size() - 2], calcite4));
    EXPECT_NEAR(calcite4, 4 * 1175872.023, 1e-3);
  }
}

}  // namespace
}  // namespace kovalin

namespace kovalin {
namespace {

// Counts the prints that the decision allows over a year of 0.1-day steps.
int prints_over_year(ProcessModel& pm) {
  int prints = 0;
  for (int step = 1; step <= 3650; ++step) {
    pm.clock.TIME = step * 0.1;
    decide_print(pm);
    if (pm.frame.ITIME_TO_PRINT == 1) {
      ++prints;
      pm.frame.ITIME_TO_PRINT = 0;
    }
  }
  return prints;
}

TEST(PrintDecision, OptionsOneToThree) {
  auto pm = std::make_unique<ProcessModel>();
  pm->frame.PRNTOP = 1;
  EXPECT_EQ(prints_over_year(*pm), 3650);  // every step

  pm = std::make_unique<ProcessModel>();
  pm->frame.PRNTOP = 2;
  pm->frame.PRINT = 30;
  EXPECT_EQ(prints_over_year(*pm), 12);  // days 30, 60, ..., 360

  pm = std::make_unique<ProcessModel>();
  pm->frame.PRNTOP = 2;
  pm->frame.PRINT = 999;  // month ends are decided at the end of the day instead
  EXPECT_EQ(prints_over_year(*pm), 0);

  pm = std::make_unique<ProcessModel>();
  pm->frame.PRNTOP = 3;
  pm->frame.NPRINT = 5;
  pm->frame.NPRIN = 1;  // as at the start of a cycle
  for (int k = 1; k <= 5; ++k) pm->frame.PRTIME[k] = 50 * k;
  EXPECT_EQ(prints_over_year(*pm), 5);  // no sixth print after the last listed time
  EXPECT_EQ(pm->frame.NPRIN, 6);
}

struct FrozenDepth : ::testing::Test {
  void SetUp() override {
    pm = std::make_unique<ProcessModel>();
    in = std::make_unique<DATAREC>();
    out = std::make_unique<DATAREC>();
    pm->link.DATAYEARIN = in.get();
    pm->link.DATAYEAROUT = out.get();
    pm->KK = 12;
    pm->frame.DLZ = 100;
    pm->frame.PDEPTH = 1000;
    pm->clock.DAYM = 15;
    pm->clock.MONTH = 7;
    for (int i = 1; i <= 12; ++i) pm->heat.TEM[i] = 5.0;
  }
  std::unique_ptr<ProcessModel> pm;
  std::unique_ptr<DATAREC> in, out;
};

TEST_F(FrozenDepth, UnfrozenBottomKeepsProfileDepth) {
  frozen_depth_search(*pm);
  EXPECT_DOUBLE_EQ(out->UNFROZEN, 1000);
  EXPECT_DOUBLE_EQ(in->UNFROZEN, 1000);
}

TEST_F(FrozenDepth, PermafrostBelowTheActiveLayer) {
  for (int i = 7; i <= 11; ++i) pm->heat.TEM[i] = -2.0;  // compartments 6..10 frozen
  frozen_depth_search(*pm);
  // The shallowest frozen node is node 7 (compartment 6, 500-600 mm); the
  // depth of a node is the bottom of its compartment.
  EXPECT_DOUBLE_EQ(out->UNFROZEN, 600);
  EXPECT_DOUBLE_EQ(in->UNFROZEN, 600);
}

TEST_F(FrozenDepth, OnlySearchedOnTheFifteenthOfJuly) {
  for (int i = 2; i <= 11; ++i) pm->heat.TEM[i] = -2.0;
  pm->clock.DAYM = 16;
  in->UNFROZEN = 123;
  frozen_depth_search(*pm);
  EXPECT_DOUBLE_EQ(out->UNFROZEN, 1000);
  EXPECT_DOUBLE_EQ(in->UNFROZEN, 123);
}

}  // namespace
}  // namespace kovalin

namespace kovalin {
namespace {

TEST(TraceRing, KeepsTheLastThirtyLines) {
  auto pm = std::make_unique<ProcessModel>();
  pm->io.COUNT10 = 1;  // as after the yearly reset
  for (int n = 1; n <= 45; ++n) WWWRITELN(*pm, "line " + std::to_string(n));
  int found = 0;
  for (int k = 1; k <= 30; ++k) {
    const std::string& s = pm->io.LAST100[k];
    ASSERT_EQ(s.rfind("line ", 0), 0u);
    const int n = std::stoi(s.substr(5));
    EXPECT_GE(n, 16);  // lines 1..15 were overwritten
    ++found;
  }
  EXPECT_EQ(found, 30);
  // The counter wraps from 900 to 1.
  pm->io.COUNT10 = 900;
  WWWRITELN(*pm, "wrapped");
  EXPECT_EQ(pm->io.COUNT10, 1);
  EXPECT_EQ(pm->io.LAST100[2], "wrapped");
}

}  // namespace
}  // namespace kovalin
