#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/errors.h"
#include "model/water/irrigation.h"
#include "model/plants/plant_growth.h"
#include "model/process_model.h"
#include "model/year_files/irrigation_file.h"
#include "support/test_support.h"

namespace kovalin {
namespace {

// A 2 m profile of 40 compartments of 50 mm and one crop planted on day 10
// that roots fully by day 122 (a 113-day rooting season).
std::unique_ptr<ProcessModel> crop_model() {
  auto pm = std::make_unique<ProcessModel>();
  pm->KK = 42;
  pm->frame.DLZ = 50;
  pm->plant.KILPLT = 1;
  pm->plant.IGROWTH[1] = 2;
  pm->plant.PDAY[1] = 10;
  pm->plant.RDFDAY[1] = 122;
  pm->plant.ESTART[1] = 20;
  pm->plant.ESTOP[1] = 80;
  pm->plant.DAYHAR[1] = 200;
  pm->plant.AK1[1] = 0.9;
  pm->plant.RDEP[1] = 1.0;
  pm->plant.PD[1] = 1.0;
  return pm;
}

TEST(Growth, NoRootsAndNoCoverBeforePlanting) {
  auto pm = crop_model();
  for (int day : {1, 9, 10}) {
    pm->clock.DAY = day;
    GROWTH(*pm, 1);
    EXPECT_EQ(pm->plant.CRPCOV[1], 0.0);
    EXPECT_EQ(pm->plant.RDZ, 0.0);
    EXPECT_EQ(pm->plant.TRL, 0.0);
    for (int i = 1; i <= pm->KK; ++i) EXPECT_EQ(pm->plant.RDF[i], 0.0);
  }
}

TEST(Growth, FullRootingDepthAtTheEndOfTheRootingSeason) {
  auto pm = crop_model();
  pm->clock.DAY = 122;
  GROWTH(*pm, 1);
  // tau = 113 (122 - 10)/113 = 112 > 24: RDZ = (2.9 tau - 0.0112 tau^2 - 15) 10 + 50.
  const double tau = 112.0;
  const double rdz = (2.9 * tau - 0.0112 * tau * tau - 15.0) * 10.0 + 50.0;
  EXPECT_NEAR(pm->plant.RDZ, rdz, 1e-9);
  EXPECT_NEAR(rdz, 1743.072, 1e-9);
}

TEST(Growth, RootsStayWithinTheRootingDepthAndSumToOne) {
  auto pm = crop_model();
  for (int day = 11; day <= 150; day += 7) {
    pm->clock.DAY = day;
    GROWTH(*pm, 1);
    double sum = 0;
    for (int i = 2; i <= pm->KK - 1; ++i) {
      sum += pm->plant.RDF[i];
      EXPECT_GE(pm->plant.RDF[i], 0.0) << "day " << day << " node " << i;
      if ((i - 1.5) * pm->frame.DLZ >= pm->plant.RDZ) {
        EXPECT_EQ(pm->plant.RDF[i], 0.0) << "day " << day << " node " << i;
      }
    }
    if (pm->plant.TRL > 0) {
      EXPECT_NEAR(sum, 1.0, 1e-12) << "day " << day;
    }
  }
  // Depth grows during the season and stops at full rooting.
  pm->clock.DAY = 60;
  GROWTH(*pm, 1);
  const double mid = pm->plant.RDZ;
  pm->clock.DAY = 122;
  GROWTH(*pm, 1);
  const double full = pm->plant.RDZ;
  pm->clock.DAY = 140;
  GROWTH(*pm, 1);
  EXPECT_LT(mid, full);
  EXPECT_EQ(pm->plant.RDZ, full);
}

TEST(Growth, CanopyRisesLogisticallyAndEndsAtHarvest) {
  auto pm = crop_model();
  struct Case { int day; double cover; };
  const Case cases[] = {
      {20, 0.0},                                   // not after emergence
      {50, 0.45},                                  // midway: half the maximum
      {80, 0.9 / (std::exp(-6.0) + 1.0)},          // maturity
      {199, 0.9 / (std::exp(6.0 - 12.0 * 179 / 60.0) + 1.0)},
      {200, 0.0},                                  // harvest day
  };
  for (const Case& c : cases) {
    pm->clock.DAY = c.day;
    GROWTH(*pm, 1);
    EXPECT_NEAR(pm->plant.CRPCOV[1], c.cover, 1e-12) << c.day;
  }
  // Fixed roots: full cover at once, the given root distribution untouched.
  pm->plant.IGROWTH[1] = 1;
  pm->plant.RDF[3] = 0.25;
  pm->clock.DAY = 5;
  GROWTH(*pm, 1);
  EXPECT_EQ(pm->plant.CRPCOV[1], 0.9);
  EXPECT_EQ(pm->plant.RDF[3], 0.25);
}

// Profile for the irrigation decision: 10 compartments of 50 mm; check at
// 150 mm (node 4), refill down to 300 mm (nodes 2..7).
std::unique_ptr<ProcessModel> irrigation_model(const test::ScratchDir& dir) {
  auto pm = std::make_unique<ProcessModel>();
  pm->link.dir = dir.path();
  pm->KK = 12;
  pm->frame.DLZ = 50;
  pm->clock.CUMT = 365;
  pm->clock.CYCNO = 1;
  pm->frame.NSUM = 1;
  pm->clock.DAY = 42;
  pm->clock.TIME = 41;
  pm->clock.YEAR = 99;
  pm->clock.MONTH = 2;
  pm->clock.DAYM = 11;
  pm->water.CHECKDEP = 150;
  pm->water.CRITIRRIG = -50 * 102.2;
  pm->water.REPLENISH_DEP = 300;
  for (int i = 1; i <= pm->KK; ++i) {
    pm->water.FC[i] = 0.30;
    pm->water.W[i] = 0.20;
    pm->water.H[i] = -20 * 102.2;
  }
  for (int s = 1; s <= 8; ++s) pm->water.SEIRR[s] = 0.1 * s;
  // A past rain, two pending ones (the first later today) and the sentinel.
  pm->water.NIRRIG = 3;
  pm->water.IRRNO = 2;
  const double starts[] = {0, 10.0, 41.1, 60.0, 375.0};
  for (int i = 1; i <= 4; ++i) {
    pm->water.AIRRBG[i] = starts[i];
    pm->water.IRRIGA[i] = 10.0 * i;
    pm->water.IRATEA[i] = 5.0;
    pm->water.IRRFLG[i] = 1;
  }
  pm->io.F45.open(dir / "LC000001.IRR");
  pm->io.BF45 = true;
  return pm;
}

TEST(AutoIrrigation, RefillsToFieldCapacityWhenTheCheckDepthIsDry) {
  test::ScratchDir dir("irr");
  auto pm = irrigation_model(dir);
  pm->water.H[4] = -60 * 102.2;  // below the critical -50 kPa
  pm->water.W[5] = 0.35;         // wetter than field capacity: counts negatively
  AUTOIRRG(*pm, 16);
  // Deficit of nodes 2..7: five at 0.10 and one at -0.05, times 50 mm.
  const double amount = (5 * 0.10 - 0.05) * 50;
  EXPECT_NEAR(pm->water.IRRIG, amount, 1e-5);
  EXPECT_NEAR(pm->water.IRATE, 5 * amount, 5e-5);
  EXPECT_DOUBLE_EQ(pm->water.IRRBEG, 41.05);
  EXPECT_DOUBLE_EQ(pm->water.ISE[3], 0.3);
  ASSERT_EQ(pm->water.NIRRIG, 4);
  // New event at the current position, the others one place later, a
  // pending event of today not before 0.3 of the day, the sentinel kept.
  EXPECT_EQ(pm->water.IRRFLG[2], 3);
  EXPECT_DOUBLE_EQ(pm->water.AIRRBG[2], 41.05);
  EXPECT_DOUBLE_EQ(pm->water.ARSE[2][3], 0.3);
  EXPECT_DOUBLE_EQ(pm->water.AIRRBG[3], 41.3);
  EXPECT_DOUBLE_EQ(pm->water.IRRIGA[3], 20.0);
  EXPECT_DOUBLE_EQ(pm->water.AIRRBG[4], 60.0);
  EXPECT_DOUBLE_EQ(pm->water.IRRIGA[4], 30.0);
  EXPECT_DOUBLE_EQ(pm->water.AIRRBG[5], 375.0);
  EXPECT_DOUBLE_EQ(pm->water.IRRIGA[5], 40.0);
  EXPECT_DOUBLE_EQ(pm->water.AIRRBG[1], 10.0);

  pm->io.F45.close();
  EXPECT_EQ(test::slurp(dir / "LC000001.IRR"),
            "   Days   Year  Month   Daym Irrigation\n"
            "    41.0     99      2     11    22.5 Irrigation of  22.5 mm on day   42\n");
}

TEST(AutoIrrigation, NothingWhileTheCheckDepthIsWetEnough) {
  test::ScratchDir dir("irr");
  auto pm = irrigation_model(dir);
  pm->frame.NSUM = 999;
  pm->water.H[4] = -50 * 102.2;  // at the critical potential: no irrigation
  AUTOIRRG(*pm, 16);
  AUTOIRRG(*pm, 16);
  EXPECT_EQ(pm->water.NIRRIG, 3);
  EXPECT_DOUBLE_EQ(pm->water.AIRRBG[2], 41.1);
  pm->io.F45.close();
  EXPECT_EQ(test::slurp(dir / "LC000001.IRR"), "  Years   Year  Month   Daym Irrigation\n");
}

TEST(AutoIrrigation, RootingDepthAsRefillDepth) {
  test::ScratchDir dir("irr");
  auto pm = irrigation_model(dir);
  pm->water.H[4] = -80 * 102.2;
  pm->water.REPLENISH_DEP = 999;
  pm->plant.RDZ = 120;  // nodes 2..3
  AUTOIRRG(*pm, 16);
  EXPECT_NEAR(pm->water.IRRIG, 2 * 0.10 * 50, 1e-5);
}

TEST(IrrigationCriteria, EventListMergedInTimeOrder) {
  test::ScratchDir dir("sch");
  std::filesystem::copy_file(test::test_data("plants_heat") / "criteria.SCH", dir / "LC000001.SCH");
  auto pm = std::make_unique<ProcessModel>();
  pm->link.dir = dir.path();
  pm->io.SCHNAME = "LC000001.SCH";
  pm->clock.IDATE = 1;
  pm->clock.ADAY = 1;
  pm->clock.AMONTH = 1;
  pm->clock.AYEAR = 99;
  pm->clock.CUMT = 365;
  // The loader reads the criteria from the open file first; the event list
  // follows them.
  const IrrigationCriteria c = read_irrigation_criteria(open_irrigation_file(*pm));
  EXPECT_EQ(c.check_depth, 150);
  EXPECT_EQ(c.critical_potential, -50);
  EXPECT_EQ(c.refill_depth, 300);
  EXPECT_EQ(c.conc[1], 1.0);
  EXPECT_EQ(c.conc[7], 1.8);
  EXPECT_EQ(c.conc_species12, 0.0);
  READIRRC(*pm);

  struct Expected { double start, amount, rate; int flag; double ca; };
  const Expected expected[] = {
      {4.0, 12.0, 24.0, 1, 0.1},
      {9.2, 8.0, 16.0, 1, 0.2},   // the rain starts first on day 10 ...
      {9.8, 30.0, 10.0, 0, 1.0},  // ... the irrigation 0.1 d after its end (9.2 + 0.5)
      {19.2, 25.0, 0.0, 0, 1.1},  // irrigation all at once on day 20 ...
      {19.3, 5.0, 10.0, 1, 0.3},  // ... the rain 0.1 d later
      {29.0, 10.0, 20.0, 1, 0.4},
      {33.5, 6.0, 12.0, 1, 0.5},  // 3 Feb 99 is day 34
      {375.0, 10.0, 10.0, 1, 0.0},  // sentinel
  };
  ASSERT_EQ(pm->water.NIRRIG, 7);
  for (int i = 1; i <= 8; ++i) {
    const Expected& e = expected[i - 1];
    EXPECT_NEAR(pm->water.AIRRBG[i], e.start, 1e-12) << i;
    EXPECT_EQ(pm->water.IRRIGA[i], e.amount) << i;
    EXPECT_EQ(pm->water.IRATEA[i], e.rate) << i;
    EXPECT_EQ(pm->water.IRRFLG[i], e.flag) << i;
    EXPECT_EQ(pm->water.ARSE[i][1], e.ca) << i;
  }
  EXPECT_EQ(pm->water.ARSE[3][7], 1.5);
  EXPECT_EQ(pm->water.ARSE[3][8], 0.0);
  EXPECT_TRUE(pm->frame.DIMOK);
}

TEST(IrrigationCriteria, OpensAndSkipsTheSettingsWhenNotOpenYet) {
  test::ScratchDir dir("sch");
  std::filesystem::copy_file(test::test_data("plants_heat") / "criteria.SCH", dir / "LC000002.SCH");
  auto pm = std::make_unique<ProcessModel>();
  pm->link.dir = dir.path();
  pm->link.FILE0 = "LC000002";
  pm->clock.IDATE = 1;
  pm->clock.ADAY = 1;
  pm->clock.AMONTH = 1;
  pm->clock.AYEAR = 99;
  pm->clock.CUMT = 365;
  READIRRC(*pm);
  EXPECT_TRUE(pm->io.BF40);
  EXPECT_EQ(pm->water.NIRRIG, 7);
  EXPECT_EQ(pm->water.AIRRBG[8], 375.0);
}

TEST(IrrigationCriteria, IncompleteEventLineNamesFileAndLine) {
  test::ScratchDir dir("sch");
  std::string text = test::slurp(test::test_data("plants_heat") / "criteria.SCH");
  text += "40 0.5 3.0\n";
  test::write_text(dir / "bad.SCH", text);
  auto pm = std::make_unique<ProcessModel>();
  pm->link.dir = dir.path();
  pm->io.SCHNAME = "bad.SCH";
  pm->clock.IDATE = 1;
  pm->clock.ADAY = 1;
  pm->clock.AMONTH = 1;
  pm->clock.AYEAR = 99;
  pm->clock.CUMT = 365;
  try {
    READIRRC(*pm);
    FAIL() << "no error";
  } catch (const InOutError& e) {
    EXPECT_EQ(e.file(), "bad.SCH");
    EXPECT_EQ(e.line(), 36);
  }
}

}  // namespace
}  // namespace kovalin
