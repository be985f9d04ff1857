// The year's carbon and weathering files between the driver and the process
// model: what the driver writes is what the process model reads, and what
// the process model writes back is what the driver reads.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "model/carbon/carbon_turnover.h"
#include "model/minerals/weathering.h"
#include "shell/inputs/carbon_files.h"
#include "shell/run/shell_state.h"
#include "shell/inputs/weathering_files.h"
#include "support/test_support.h"

namespace kovalin {
namespace {

using test::ScratchDir;

// A process model of NOLAYERS compartments sharing the driver's folder and records.
std::unique_ptr<ProcessModel> attach(ShellState& s) {
  auto pm = std::make_unique<ProcessModel>();
  pm->link = s.pm->link;
  const DATAREC& d = *s.DATAYEARIN;
  pm->KK = d.NOLAYERS + 2;
  pm->frame.DLZ = d.DLZ;
  pm->clock.YEAR = 1001;
  pm->link.PCO2ATM = 0.0003;
  for (int j = 1; j <= d.NOLAYERS; ++j) {
    pm->plant.RDF[j + 1] = d.RDF[j];
    pm->soil.CLAY[j + 1] = 12;
    pm->soil.OC[j + 1] = 1;
    pm->soil.RHO[j + 1] = 1.4;
  }
  return pm;
}

TEST(CarbonMineralsFiles, CarbonYearFileAndResultRoundTrip) {
  ScratchDir dir("rc-roundtrip");
  ShellState s(dir.path());
  DATAREC& in = *s.DATAYEARIN;
  in.NOLAYERS = 3;
  in.DLZ = 100;
  in.UNFROZEN = 1e6;
  ROTHCREC& rc = in.ROTHC;
  rc.VEGETATIE = "deciduouswood";
  rc.PLANTRESSUM = 2.0 / 3.0;
  rc.MANURESUM = 0.1;
  rc.ECTODPMPOOL = 1.0 / 7.0;
  rc.ECTOHUMPOOL = 2.5e-9;
  for (int j = 1; j <= 3; ++j) {
    rc.DPMPOOL[j] = 0.01 * j / 3.0;
    rc.RPMPOOL[j] = 1.1 * j;
    rc.HUMPOOL[j] = 30.0 / (j + 0.7);
    rc.IOMPOOL[j] = 2.0;
    rc.ACCTSMD[j] = -1.25 * j;
  }
  // Chemical pools of very different sizes, some far below 1e-5.
  for (int c = 1; c <= 16; ++c)
    for (int j = 0; j <= 3; ++j) {
      in.CHEMRPMPOOL[c][j] = c + j / 9.0;
      in.CHEMHUMPOOL[c][j] = std::pow(10.0, -c) / (j + 3.0);
    }
  for (int m = 1; m <= 12; ++m) {
    in.ROTHCGEN.GENDECIPLANT[m] = m == 10 ? 67 : 3;
    in.ROTHCGEN.GENDECIMAN[m] = m == 4 ? 100 : 0;
  }
  in.ROTHCGEN.GENDECIRDEPTH = 250;

  WRITEDATAC(s, "RC000001");
  auto pm = attach(s);
  ROTHC_INIT(*pm, "RC000001");
  const ROTHCREC& p = pm->carbon.ROTHC;
  EXPECT_EQ(p.VEGETATIE, "deciduouswood");
  EXPECT_EQ(p.PLANTRESSUM, rc.PLANTRESSUM);
  EXPECT_EQ(p.DPM2RPM, 0.25);
  EXPECT_EQ(p.DPMPOOL[1], rc.ECTODPMPOOL);
  EXPECT_EQ(p.HUMPOOL[1], rc.ECTOHUMPOOL);
  for (int j = 1; j <= 3; ++j) {
    EXPECT_EQ(p.DPMPOOL[j + 1], rc.DPMPOOL[j]);
    EXPECT_EQ(p.HUMPOOL[j + 1], rc.HUMPOOL[j]);
    EXPECT_EQ(p.ACCTSMD[j + 1], rc.ACCTSMD[j]);
  }
  for (int c = 1; c <= 16; ++c)
    for (int j = 0; j <= 3; ++j) EXPECT_EQ(pm->carbon.CHEMRPMPOOL[c][j + 1], in.CHEMRPMPOOL[c][j]);
  EXPECT_EQ(p.TOTALPLANTRESIDUESIN[10], 67.0);
  EXPECT_EQ(p.TOTALMANUREIN[4], 100.0);
  // Roots down to 250 mm: compartments 1..3 of 100 mm.
  EXPECT_EQ(pm->carbon.MAXROOTCOMP, 3);

  // A few days of turnover, then the result goes back to the driver.
  for (int d = 0; d < 20; ++d) ROTHC_DAILY(*pm, 4);
  for (int k = 1; k <= 4; ++k) pm->chem.PCO2[k] = pm->carbon.ROTHC.PCO2[k] = 0.001 * k;
  ROTHC_EXIT(*pm);
  s.DATAYEAROUT->NOLAYERS = 3;
  READOUTC(s, "RC000001.out");
  const ROTHCREC& out = s.DATAYEAROUT->ROTHC;
  EXPECT_NEAR(out.ECTODPMPOOL, p.DPMPOOL[1], 5e-13);
  EXPECT_NEAR(out.ECTOCO2POOL, p.CO2POOL[1], 5e-13);
  for (int j = 1; j <= 3; ++j) {
    EXPECT_NEAR(out.DPMPOOL[j], p.DPMPOOL[j + 1], 5e-13);
    EXPECT_NEAR(out.HUMPOOL[j], p.HUMPOOL[j + 1], 5e-13);
    EXPECT_NEAR(out.CO2POOL[j], p.CO2POOL[j + 1], 5e-13);
    EXPECT_NEAR(out.ACCTSMD[j], p.ACCTSMD[j + 1], 5e-3);
    EXPECT_NEAR(s.DATAYEAROUT->APCO2[j], 0.001 * (j + 1), 5e-13);
  }
  // The chemical pools come back bit for bit, however small.
  for (int c = 1; c <= 16; ++c)
    for (int j = 0; j <= 3; ++j) {
      EXPECT_GT(pm->carbon.CHEMHUMPOOL[c][j + 1], 0.0);
      EXPECT_EQ(s.DATAYEAROUT->CHEMRPMPOOL[c][j], pm->carbon.CHEMRPMPOOL[c][j + 1]);
      EXPECT_EQ(s.DATAYEAROUT->CHEMHUMPOOL[c][j], pm->carbon.CHEMHUMPOOL[c][j + 1]);
      EXPECT_EQ(s.DATAYEAROUT->CHEMCO2POOL[c][j], pm->carbon.CHEMCO2POOL[c][j + 1]);
    }
}

TEST(CarbonMineralsFiles, WeatheringYearFileAndResultRoundTrip) {
  ScratchDir dir("we-roundtrip");
  ShellState s(dir.path());
  DATAREC& in = *s.DATAYEARIN;
  in.NOLAYERS = 4;
  in.DLZ = 50;
  WEATHERINGREC& we = in.WE;
  for (int j = 1; j <= 4; ++j) {
    for (int m = 1; m <= 16; ++m) we.MINPOOLS[m][j] = (m + j) / 7.0;
    we.GIBBSITEPOOL[j] = 0.1 / j;
    we.WE_CAPOOL[j] = 3.0 / j;
    we.WE_ALPOOL[j] = 11.0 + j;
    we.WE_SIPEDOGENIC[j] = j * 1e-7;
  }
  WRITEDATAWE(s, "WE000001");
  auto pm = attach(s);
  pm->link.FILEWE = "WE000001";
  WE_INIT(*pm);
  for (int j = 1; j <= 4; ++j) {
    for (int m = 1; m <= 16; ++m) EXPECT_EQ(pm->weathering.WE.MINPOOLS[m][j + 1], we.MINPOOLS[m][j]);
    EXPECT_EQ(pm->weathering.WE.GIBBSITEPOOL[j + 1], we.GIBBSITEPOOL[j]);
    EXPECT_EQ(pm->weathering.WE.WE_CAPOOL[j + 1], we.WE_CAPOOL[j]);
    EXPECT_EQ(pm->weathering.WE.WE_ALPOOL[j + 1], we.WE_ALPOOL[j]);
    EXPECT_EQ(pm->weathering.WE.WE_SIPEDOGENIC[j + 1], we.WE_SIPEDOGENIC[j]);
  }
  EXPECT_EQ(pm->weathering.WE.GIBBSITEPOOL[1], 0.0);
  EXPECT_EQ(pm->weathering.WE.GIBBSITEPOOL[6], 0.0);

  pm->weathering.WE.MINPOOLS[3][2] = std::nextafter(pm->weathering.WE.MINPOOLS[3][2], 0.0);
  pm->weathering.WE.WE_FEPEDOGENIC[5] = 1.0 / 3.0;
  WE_EXIT(*pm);
  s.DATAYEAROUT->NOLAYERS = 4;
  READOUTWE(s, "WE000001.out");
  const WEATHERINGREC& out = s.DATAYEAROUT->WE;
  for (int j = 1; j <= 4; ++j) {
    for (int m = 1; m <= 16; ++m) EXPECT_EQ(out.MINPOOLS[m][j], pm->weathering.WE.MINPOOLS[m][j + 1]);
    EXPECT_EQ(out.WE_FEPEDOGENIC[j], pm->weathering.WE.WE_FEPEDOGENIC[j + 1]);
    EXPECT_EQ(out.WE_ALPOOL[j], pm->weathering.WE.WE_ALPOOL[j + 1]);
  }
}

}  // namespace
}  // namespace kovalin
