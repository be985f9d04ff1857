// Radiocarbon and atmospheric CO2: the imported series (interpolation,
// continuation at both ends, refused files), the yearly decay of the twin
// pools and the reported radiocarbon age.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/errors.h"
#include "core/textio.h"
#include "shell/between_years/radiocarbon_decay.h"
#include "shell/inputs/atmosphere_series.h"
#include "support/test_support.h"

namespace kovalin {
namespace {

using test::ScratchDir;
using test::slurp;
using test::write_text;

TEST(RadiocarbonSeries, ImportTable) {
  const struct {
    const char* name;
    const char* data;
    std::vector<std::pair<int, double>> expect;  // years before present, ratio
  } cases[] = {
      {"a single line gives every year its value", "3000 -50\n",
       {{-35000, 0.95}, {0, 0.95}, {3000, 0.95}, {35000, 0.95}}},
      {"straight line between data years, ends repeated", "1000 100\n500 0\n-10 200\n",
       {{35000, 1.1}, {1000, 1.1}, {750, 1.05}, {500, 1.0}, {245, 1.1}, {-10, 1.2}, {-35000, 1.2}}},
      {"the later of two lines for one year counts", "100 10\n100 30\n", {{100, 1.03}}},
      {"years from 35000 on are skipped", "35000 900\n34999 -1000\n", {{35000, 0.0}, {1, 0.0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir d("d14c");
    write_text(d / "d14c.txt", std::string("YearBP delta14C\n") + c.data);
    DriverState dv;
    const AtmosphereImport imp = import_d14c(d / "d14c.txt", dv);
    EXPECT_EQ(imp.header, "YearBP delta14C");
    for (const auto& [y, v] : c.expect) EXPECT_NEAR(dv.D14C(y), v, 1e-12) << y;
  }
}

TEST(Co2Series, ImportTable) {
  ScratchDir d("co2");
  write_text(d / "co2.txt", "YearBP pCO2\n0 0.0004\n10000 0.00026\n100 0.00028\n10 0.00030\n35000 0.1\n");
  DriverState dv;
  const AtmosphereImport imp = import_co2(d / "co2.txt", dv);
  EXPECT_EQ(imp.lines, 3);
  EXPECT_EQ(imp.oldest, 10000);
  EXPECT_EQ(imp.youngest, 10);
  const struct {
    int y;
    double p;
  } expect[] = {{35000, 0.00026}, {10000, 0.00026}, {5050, 0.00027}, {55, 0.00029}, {10, 0.0003}, {1, 0.0003}};
  for (const auto& e : expect) EXPECT_NEAR(dv.SERIESPCO2[e.y], e.p, 1e-15) << e.y;
  write_co2_temp(d / "CO2temp.txt", imp.header, dv);
  const auto lines = split_lines(slurp(d / "CO2temp.txt"));
  ASSERT_EQ(lines.size(), 35001u);
  EXPECT_EQ(lines[0], "YearBP pCO2");
  EXPECT_EQ(lines[1], "35000 0.00026000");
  EXPECT_EQ(lines.back(), "1 0.00030000");
}

TEST(AtmosphereSeries, RefusedFilesNameTheLine) {
  const struct {
    bool d14c;
    const char* data;
    const char* message;
  } cases[] = {
      {true, "h\n100 x\n", "s.txt:2: field 2 (delta-14C (per mil)): invalid number \"x\""},
      {true, "h\n-35001 10\n", "s.txt:2: years before present -35001 below -35000"},
      {true, "h\n100 -1200\n", "s.txt:2: delta-14C below -1000 per mil"},
      {true, "h\n35000 10\n", "s.txt: no data line with years before present in -35000..34999"},
      {false, "h\n100 280\n",
       "s.txt:2: CO2 partial pressure 280.000000 outside 0..1 bar (280 ppm is 0.00028 bar)"},
      {false, "h\n0 0.0003\n", "s.txt: no data line with years before present in 1..34999"},
      {false, "h\n100\n", "s.txt:2: field 2 (CO2 partial pressure (bar)) is missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    ScratchDir d("atm");
    write_text(d / "s.txt", c.data);
    DriverState dv;
    try {
      if (c.d14c) import_d14c(d / "s.txt", dv);
      else import_co2(d / "s.txt", dv);
      ADD_FAILURE() << "accepted";
    } catch (const InOutError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    // A refused file leaves the series as they were.
    EXPECT_EQ(dv.D14C(100), 1.0);
    EXPECT_EQ(dv.SERIESPCO2[100], 0.0003);
  }
}

TEST(RadiocarbonDecay, OneYearAndOneHalfLife) {
  EXPECT_DOUBLE_EQ(DECFAC, 0.9998790392220064);
  DATAREC in, out;
  in.NOLAYERS = 2;
  ROTHCREC& c = in.ROTHC;
  c.DPMPOOL[1] = 2;
  c.DPMXPOOL[1] = 2;
  c.HUMPOOL[1] = 4;
  c.HUMXPOOL[1] = 3;
  c.CO2XPOOL[1] = 1;
  c.ECTODPMXPOOL = 5;
  c.RPMPOOL[2] = 0;  // an empty pool
  c.IOMPOOL[3] = 1;  // below the profile: untouched
  c.IOMXPOOL[3] = 1;
  RadiocarbonRatios fk;
  DECAY(in, out, fk);
  EXPECT_EQ(c.DPMXPOOL[1], 2 * DECFAC);
  EXPECT_EQ(fk.FK_DPM[1], DECFAC);
  EXPECT_EQ(fk.FK_HUM[1], 0.75 * DECFAC);
  EXPECT_EQ(fk.FK_RPM[2], -999);
  EXPECT_EQ(c.CO2XPOOL[1], 1);
  EXPECT_EQ(c.IOMXPOOL[3], 1);
  EXPECT_EQ(out.ROTHC.DPMXPOOL[1], c.DPMXPOOL[1]);
  EXPECT_EQ(out.ROTHC.ECTODPMXPOOL, 5 * DECFAC);
  // 5730 years halve the radiocarbon.
  for (int year = 2; year <= 5730; ++year) DECAY(in, out, fk);
  EXPECT_NEAR(c.DPMXPOOL[1], 1.0, 1e-9);
  EXPECT_NEAR(out.ROTHC.ECTODPMXPOOL, 2.5, 1e-9);
}

TEST(RadiocarbonDecay, ReportedAge) {
  ROTHCREC c;
  const struct {
    double pool, x;
    int yearad;
    double F, age;
  } cases[] = {
      {10, 10, 1950, 1.0, 0.0},
      // Half the modern level is one conventional half-life (5568 years).
      {10, 5, 1950, 0.5, 5568.0},
      {0, 0, 1950, 0.0, -999.0},
  };
  for (const auto& k : cases) {
    c.HUMPOOL[1] = k.pool;
    c.HUMXPOOL[1] = k.x;
    const CompartmentRadiocarbon r = compartment_radiocarbon(c, 1, k.yearad);
    EXPECT_DOUBLE_EQ(r.F, k.F);
    EXPECT_NEAR(r.delta, (k.F - 1) * 1000, 1e-9);
    EXPECT_NEAR(r.age, k.age, 1e-6);
  }
}

}  // namespace
}  // namespace kovalin
