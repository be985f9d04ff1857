// The annual time-depth files: header lines, the line of a year with rows
// above the surface, the computed texture, porosity, clay volume,
// radiocarbon and plant-available water, and absent values.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/textio.h"
#include "shell/outputs/time_depth_files.h"
#include "support/test_support.h"

namespace kovalin {
namespace {

namespace fs = std::filesystem;

// A small end-of-year profile: mineral soil of `layers` compartments of
// 50 mm with 20 % clay, 30 % silt, 1 % organic carbon and a bulk density of
// 1.4 kg/dm3.
std::unique_ptr<DATAREC> profile(int layers) {
  auto d = std::make_unique<DATAREC>();
  d->NOLAYERS = layers;
  d->DLZ = 50;
  d->RHOS1 = 2.65;
  d->RHOS2 = 2.75;
  d->RHOS3 = 1.47;
  for (int j = 1; j <= layers; ++j) {
    d->CLAY[j] = 20;
    d->SILT[j] = 30;
    d->OC[j] = 1;
    d->RHO[j] = 1.4;
    d->PH[j] = 6 + 0.1 * j;
    d->ROTHC.HUMPOOL[j] = 10;
    d->ROTHC.HUMXPOOL[j] = 9;  // radiocarbon ratio 0.9
  }
  return d;
}

std::vector<std::string> tokens(const std::string& line) {
  std::istringstream s(line);
  std::vector<std::string> t;
  for (std::string w; s >> w;) t.push_back(w);
  return t;
}

TEST(TimeDepth, PorosityIsOneMinusBulkOverParticleDensity) {
  // A mineral soil without organic carbon and stones: porosity =
  // 1 - bulk density / particle density, the pore volume per volume of
  // soil; quartz particle density 2.65 kg/dm3 and bulk density 1.325 give
  // 0.5.
  auto d = profile(1);
  d->CLAY[1] = 0;
  d->SILT[1] = 0;
  d->OC[1] = 0;
  d->RHO[1] = 1.325;
  PROFILE aw{};
  YearEndSources s;
  s.out = d.get();
  const RowValues v = annual_values(s, 1, aw);
  EXPECT_NEAR(v[33], 0.5, 1e-12);
  EXPECT_NEAR(d->PARDEN[1], 2.65, 1e-12);
  EXPECT_EQ(v[34], 0);  // no clay, no clay volume
  // With 20 % stones only the fine earth has pores.
  d->STONEPERC[1] = 20;
  EXPECT_NEAR(annual_values(s, 1, aw)[33], 0.4, 1e-12);
}

TEST(TimeDepth, TextureOfTheMineralFineEarthAddsUpToHundred) {
  auto d = profile(2);
  d->OC[2] = 10;  // organic matter 17 %
  PROFILE aw{};
  YearEndSources s;
  s.out = d.get();
  for (int j = 1; j <= 2; ++j) {
    const RowValues v = annual_values(s, j, aw);
    EXPECT_NEAR(v[29] + v[30] + v[31], 100, 1e-9) << j;
    // The organic matter is taken out: clay and silt keep their ratio.
    EXPECT_NEAR(v[29] / v[30], 20.0 / 30.0, 1e-12);
    EXPECT_EQ(d->KLEI2[j], v[29]);
    // Clay volume: the clay's share of the solid volume times the solid
    // percentage; it lies below the clay mass percentage here because the
    // clay is denser than the mean solid.
    EXPECT_GT(v[34], 0);
    EXPECT_LT(v[34], 100 * (1 - v[33]));
  }
  EXPECT_NEAR(d->KLEI2[2], 100 * 20 / (100 - 17.0), 1e-9);
}

TEST(TimeDepth, RadiocarbonOfACompartmentAndOneWithoutCarbon) {
  auto d = profile(2);
  d->ROTHC.HUMPOOL[2] = 0;
  d->ROTHC.HUMXPOOL[2] = 0;
  PROFILE aw{};
  YearEndSources s;
  s.out = d.get();
  s.YEARAD = 1950;
  const RowValues full = annual_values(s, 1, aw);
  EXPECT_NEAR(full[46], -100, 1e-9);  // ratio 0.9: -100 per mil
  // Conventional age of a ratio of 0.9 with the mean life 5568 / ln 2.
  EXPECT_NEAR(full[47], -5568 / std::log(2.0) * std::log(0.9), 1e-6);
  const RowValues empty = annual_values(s, 2, aw);
  EXPECT_EQ(empty[46], -1000);
  EXPECT_EQ(empty[47], -999);
}

TEST(TimeDepth, ValuesNotComputedAreAbsent) {
  auto d = profile(1);
  PROFILE aw{};
  YearEndSources s;
  s.out = d.get();
  const RowValues v = annual_values(s, 1, aw);
  // Weathering indices and the reserve in bases, the laboratory pH, the
  // radiocarbon ratios of the pools and the plant-available water without
  // their sources.
  for (int k : {48, 49, 50, 51, 52, 58, 84, 81, 53, 57, 59}) EXPECT_EQ(v[k], ABSENT) << k;
  EXPECT_EQ(format_value(48, v[48]), "  -999");
  PROFILE cia{};
  cia[1] = 71.5;
  s.CIA = &cia;
  EXPECT_EQ(annual_values(s, 1, aw)[48], 71.5);
}

TEST(TimeDepth, PlantAvailableWaterOfPublishedRetentionCurves) {
  // Van Genuchten parameters (alpha 1/cm, n, theta_s, theta_r) of the
  // coarse, medium and medium-fine topsoil classes of Wösten et al. (1999).
  // The water held between field capacity and wilting point of mineral
  // soils lies within 0.05-0.30 cm3/cm3, and silty (medium-fine) soils hold
  // the most of it.
  const struct {
    const char* soil;
    double alpha, n, ts, tr;
  } cases[] = {
      {"coarse", 0.0383, 1.3774, 0.403, 0.025},
      {"medium", 0.0314, 1.1804, 0.439, 0.010},
      {"medium fine", 0.0083, 1.2539, 0.430, 0.010},
  };
  double previous = 0;
  for (const auto& c : cases) {
    const double paw = available_water(c.alpha, c.n, c.ts, c.tr);
    EXPECT_GT(paw, 0.05) << c.soil;
    EXPECT_LT(paw, 0.30) << c.soil;
    EXPECT_GT(paw, previous) << c.soil;
    previous = paw;
  }
  // No curve, no value; a curve without residual and with saturation 0
  // holds nothing.
  EXPECT_EQ(available_water(0.03, 1.0, 0.4, 0.05), ABSENT);
  EXPECT_EQ(available_water(0, 1.5, 0.4, 0.05), ABSENT);
  EXPECT_EQ(available_water(0.03, 1.5, 0.1, 0.1), 0);
}

TEST(TimeDepth, FilesHaveTheirHeadersAndRowsAboveTheSurface) {
  test::ScratchDir dir{"tdd-files"};
  auto d = profile(3);
  TimeDepthFiles files;
  files.open(dir.path(), 5, 2, d->DLZ);  // room for 5 compartments, 2 years
  YearEndSources s;
  s.out = d.get();
  files.write_year(s);
  d->NOLAYERS = 5;  // two compartments deposited
  for (int j = 4; j <= 5; ++j) d->RHO[j] = 1.4, d->PH[j] = 7;
  files.write_year(s);
  files.close();

  const auto lines = split_lines(test::slurp(dir.path() / "pH(-logmolperl).tdd"));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "     5 (ncols, no. compartments) UNITS=(-log mol per l)");
  EXPECT_EQ(lines[1], "     2 (nrows, no. years)");
  EXPECT_EQ(lines[2], "    50 (colsize [mm per compartments])");
  // Year 1: two rows above the surface, then three values of 15 characters
  // each followed by a blank.
  EXPECT_EQ(lines[3].substr(0, 10), "-999 -999 ");
  EXPECT_EQ(lines[3].size(), 10u + 3 * 16);
  EXPECT_EQ(lines[3].substr(10, 16), "     6.10000000 ");
  EXPECT_EQ(lines[4].size(), 5u * 16);
  EXPECT_EQ(tokens(lines[4]).size(), 5u);

  // A profile deeper than the files' rows is an error, not a shifted line.
  TimeDepthFiles small;
  small.open(dir.path(), 4, 1, d->DLZ);
  EXPECT_THROW(small.write_year(s), InOutError);
}

}  // namespace
}  // namespace kovalin
