// The bundled example examples/loess-holocene: its series pass their
// readers, the litter input of every vegetation lies in the published range
// named in its README, the present-day climate line is the weather of its
// soil and water file, and its events fit the profile.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "shell/between_years/bioturbation_series.h"
#include "shell/between_years/climate_of_year.h"
#include "shell/between_years/climate_series.h"
#include "shell/between_years/event_series.h"
#include "shell/between_years/fertilization_series.h"
#include "shell/inputs/atmosphere_series.h"
#include "shell/inputs/soil_water_file.h"
#include "shell/run/shell_state.h"
#include "support/test_support.h"

namespace kovalin {
namespace {

namespace fs = std::filesystem;

const fs::path kExample = test::example_dir("loess-holocene");

TEST(HoloceneExample, LitterInputOfEveryVegetationInItsPublishedRange) {
  ASSERT_TRUE(fs::exists(kExample / "Climate.txt")) << "example missing";
  // Plant carbon input (t C/ha/yr). Deciduous forest: leaf and wood
  // litterfall of cool temperate forests, 3.5 t dry matter/ha/yr (Bray &
  // Gorham 1964), about half carbon, plus a fine-root turnover of the same
  // order; arable land: 1.9-2.95 t C/ha/yr (Jenkinson & Coleman 1994); open
  // early-Holocene vegetation below the temperate forest.
  const struct {
    const char* vegetation;
    double low, high;
  } ranges[] = {{"deciduouswood", 2.5, 5.0}, {"agriculture", 1.0, 3.0}, {"grassscrub", 0.5, 3.0}};
  int seen = 0;
  for (const ClimateLine& c : read_climate_source(kExample / "Climate.txt")) {
    std::string veg = c.text.substr(c.text.find_first_not_of(' '));
    veg = veg.substr(0, veg.find(' '));
    ASSERT_TRUE(is_vegetation(veg)) << veg;
    for (const auto& r : ranges)
      if (veg == r.vegetation) {
        ++seen;
        EXPECT_GE(c.v[4], r.low) << "line " << c.line;
        EXPECT_LE(c.v[4], r.high) << "line " << c.line;
      }
    // Manure only on arable land, at most 1 t C/ha/yr.
    EXPECT_EQ(c.v[5] > 0, veg == "agriculture") << "line " << c.line;
    EXPECT_LE(c.v[5], 1.0);
  }
  EXPECT_EQ(seen, 10);
}

TEST(HoloceneExample, PresentDayLineIsTheWeatherOfTheSoilFile) {
  ShellState st(kExample);
  READDATA(st, "LoessSoilWater.txt");
  const auto lines = read_climate_source(kExample / "Climate.txt");
  const ClimateLine& now = lines.back();
  ASSERT_EQ(now.yearbp, 0);
  const DATAREC& d = *st.DATAINIT;
  EXPECT_NEAR(now.v[0], st.DEFAULTP, 0.01 * st.DEFAULTP);
  EXPECT_NEAR(now.v[1], st.DEFAULTPE, 0.01 * st.DEFAULTPE);
  EXPECT_NEAR(now.v[2], (d.AVETEM[1] + d.AVETEM[2] + d.AVETEM[3] + d.AVETEM[4]) / 4, 0.5);
  EXPECT_NEAR(now.v[3], (d.AVETEM[27] + d.AVETEM[28] + d.AVETEM[29] + d.AVETEM[30]) / 4, 0.5);
}

TEST(HoloceneExample, OtherSeriesPassTheirReaders) {
  const auto bio = read_bioturbation_source(kExample / "bioturbSET.txt");
  EXPECT_EQ(bio.size(), 3u);
  const auto fert = read_fertilization_source(kExample / "fertilization.txt");
  EXPECT_EQ(fert.size(), 50u);
  const auto events = read_event_source(kExample / "Events.txt");
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].keyword, "Deposition");
  EXPECT_EQ(events[1].keyword, "Plowing");
  EXPECT_EQ(events[2].keyword, "Erosion");
  EXPECT_EQ(max_compartments(events, 80, "Events.txt"), 81);
  DriverState dv;
  const AtmosphereImport co2 = import_co2(kExample / "AtmosphericCO2.txt", dv);
  EXPECT_EQ(co2.lines, 5);
  // Holocene CO2 between 255 and 315 ppm (1 ppm taken as 1e-6 bar).
  for (int y = 1; y <= MAXNOYEARS; y += 97) {
    EXPECT_GE(dv.SERIESPCO2[y], 255e-6) << y;
    EXPECT_LE(dv.SERIESPCO2[y], 315e-6) << y;
  }
}

}  // namespace
}  // namespace kovalin
