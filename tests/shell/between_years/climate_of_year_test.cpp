// Climate of the year: the temperature ramps, the rescaling of the weather
// of the soil and water file to the year's climate line (annual and
// monthly), interception and exposure, and the messages of the year.
#include <gtest/gtest.h>

#include <string>

#include "core/textio.h"
#include "shell/between_years/climate_of_year.h"
#include "support/test_support.h"

namespace kovalin {
namespace {

using test::ScratchDir;
using test::slurp;
using test::write_text;

TEST(TemperatureOffsets, RampsThroughTheJanuaryAndJulyDifferences) {
  const struct {
    double a, b;
  } cases[] = {{-2.0, 3.0}, {1.5, 1.5}, {4.0, -0.7}, {0.0, 0.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a);
    std::array<double, MAXNOWEEKS + 1> cort{};
    temperature_offsets(c.a, c.b, cort);
    // Weeks 3 and 29 are the fixed points.
    EXPECT_EQ(cort[3], c.a);
    EXPECT_EQ(cort[29], c.b);
    // Straight from week 3 to 29 and from 29 onwards.
    for (int w = 4; w <= 29; ++w) EXPECT_NEAR(cort[w] - cort[w - 1], (c.b - c.a) / 26, 1e-12) << w;
    for (int w = 30; w <= 53; ++w) EXPECT_NEAR(cort[w] - cort[w - 1], (c.a - c.b) / 27, 1e-12) << w;
    // Weeks 1 and 2 lie between week 53 and the January difference.
    for (int w : {1, 2}) {
      EXPECT_LE(std::min(cort[53], c.a) - 1e-12, cort[w]);
      EXPECT_GE(std::max(cort[53], c.a) + 1e-12, cort[w]);
    }
  }
}

TEST(Calendar, MonthsOfDaysAndWeeks) {
  const struct {
    int day, month;
  } days[] = {{1, 1}, {31, 1}, {32, 2}, {59, 2}, {60, 3}, {274, 10}, {365, 12}, {366, 12}};
  for (const auto& d : days) EXPECT_EQ(month_of_day(d.day), d.month) << d.day;
  // Every week has seven days over its months; the days of each month add
  // up to its length (week 53 holds only 31 December).
  std::array<int, 13> days_in{};
  for (int w = 1; w <= 53; ++w) {
    const WeekMonths wm = week_months(w);
    const int in_first = w == 53 ? 1 : wm.a1;
    days_in[wm.m1] += in_first;
    if (wm.m2) days_in[wm.m2] += 7 - wm.a1;
  }
  const int length[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int m = 1; m <= 12; ++m) EXPECT_EQ(days_in[m], length[m]) << m;
}

// A soil and water file's weather: 365 daily rain events, 53 weeks of pan
// evaporation and temperature with an annual wave, and its reference climate.
class ClimateOfYear : public ::testing::Test {
 protected:
  void SetUp() override {
    DATAREC& init = *st.DATAINIT;
    init.NIRRIG = 365;
    init.NWEEK = 53;
    for (int d = 1; d <= 365; ++d) init.IRRIGA[d] = (d % 3 == 0) ? 6.5 + (d % 7) : 0;
    for (int w = 1; w <= 53; ++w) {
      init.PAN[w] = 5 + 10 * (1 - std::cos(2 * 3.141592653589793 * (w - 3) / 52));
      init.AVETEM[w] = 10 - 8 * std::cos(2 * 3.141592653589793 * (w - 3) / 52);
    }
    for (int d = 1; d <= 365; ++d) {
      st.DEFAULTP += init.IRRIGA[d];
      st.DEFAULTPTOTMONTHLY[month_of_day(d)] += init.IRRIGA[d];
    }
    std::array<double, 13> tempdays{};
    for (int w = 1; w <= 53; ++w) {
      st.DEFAULTPE += init.PAN[w];
      const WeekMonths wm = week_months(w);
      const double a = wm.m2 ? wm.a1 : 7;
      st.DEFAULTPETOTMONTHLY[wm.m1] += a / 7 * init.PAN[w];
      tempdays[wm.m1] += (w == 53 ? 1 : a) * init.AVETEM[w];
      if (wm.m2) {
        st.DEFAULTPETOTMONTHLY[wm.m2] += (7 - a) / 7 * init.PAN[w];
        tempdays[wm.m2] += (7 - a) * init.AVETEM[w];
      }
    }
    const int length[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int m = 1; m <= 12; ++m) st.DEFAULTAVTEMPMONTHLY[m] = tempdays[m] / length[m];
    *st.DATAYEARIN = init;
    st.CURRENTYEAR = "Simulation year 4";
  }
  // The climate line of the file itself.
  ClimateYear reference(const char* text) const {
    const DATAREC& init = *st.DATAINIT;
    ClimateYear c;
    c.YEAR = 4;
    c.PTOT = st.DEFAULTP;
    c.PETOT = st.DEFAULTPE;
    c.JANT = (init.AVETEM[1] + init.AVETEM[2] + init.AVETEM[3] + init.AVETEM[4]) / 4;
    c.JULT = (init.AVETEM[27] + init.AVETEM[28] + init.AVETEM[29] + init.AVETEM[30]) / 4;
    c.PLANTRESSUM = 2.5;
    c.MANURESUM = 0.5;
    c.text = text;
    return c;
  }
  std::string messages() const {
    return std::filesystem::exists(dir / "Messages.txt") ? slurp(dir / "Messages.txt") : "";
  }

  ScratchDir dir{"climate"};
  ShellState st{dir.path()};
};

TEST_F(ClimateOfYear, TheFileOwnClimateLeavesTheWeatherUnchanged) {
  climate_of_year(st, reference(" grassscrub NoComment"), 4, 10, nullptr);
  const DATAREC& in = *st.DATAYEARIN;
  const DATAREC& init = *st.DATAINIT;
  EXPECT_EQ(in.IRRIGA, init.IRRIGA);
  EXPECT_EQ(in.PAN, init.PAN);
  for (int w = 1; w <= 53; ++w) EXPECT_NEAR(in.AVETEM[w], init.AVETEM[w], 1e-12) << w;
  EXPECT_EQ(in.ROTHC.VEGETATIE, "grassscrub");
  EXPECT_EQ(in.ROTHC.PLANTRESSUM, 2.5);
  EXPECT_EQ(in.ROTHC.MANURESUM, 0.5);
  EXPECT_EQ(messages(), "");
}

TEST_F(ClimateOfYear, FactorsOfVegetationAndExposure) {
  st.driver.SLOPEWINDFACP = 1.1;
  st.driver.SLOPEWINDFACPE = 0.9;
  const struct {
    const char* text;
    const char* vegetation;
    double corp, corpe;  // for twice the rain and 1.5 times the evaporation of the file
    bool unknown;
  } cases[] = {
      {"  grassscrub NoComment", "grassscrub", 2 * 1.1, 1.5 * 0.9, false},
      {" agriculture", "agriculture", 2 * 1.1, 1.5 * 0.9, false},
      // Forests: interception, evaporation free of the exposure.
      {" deciduouswood x", "deciduouswood", 0.92 * 2 * 1.1, 1.5, false},
      {" coniferouswood", "coniferouswood", 0.88 * 2 * 1.1, 1.5, false},
      {" oakwood x", "oakwood", 2 * 1.1, 1.5 * 0.9, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::filesystem::remove(dir / "Messages.txt");
    ClimateYear y = reference(c.text);
    y.PTOT *= 2;
    y.PETOT *= 1.5;
    climate_of_year(st, y, 4, 10, nullptr);
    EXPECT_EQ(st.DATAYEARIN->ROTHC.VEGETATIE, c.vegetation);
    EXPECT_NEAR(st.driver.CORP, c.corp, 1e-12);
    EXPECT_NEAR(st.driver.CORPE, c.corpe, 1e-12);
    for (int d : {3, 99, 363})
      EXPECT_NEAR(st.DATAYEARIN->IRRIGA[d], st.DATAINIT->IRRIGA[d] * c.corp, 1e-9);
    EXPECT_NEAR(st.DATAYEARIN->PAN[30], st.DATAINIT->PAN[30] * c.corpe, 1e-9);
    EXPECT_EQ(messages(), c.unknown ? "Year Simulation year 4; Fatal error: unknown type of "
                                      "vegetation [oakwood] in climate file\n"
                                    : "");
  }
}

TEST_F(ClimateOfYear, WarmerYearShiftsTheTemperatures) {
  ClimateYear y = reference(" grassscrub");
  y.JANT += 2;
  y.JULT += 4;
  climate_of_year(st, y, 4, 10, nullptr);
  EXPECT_NEAR(st.DATAYEARIN->AVETEM[3] - st.DATAINIT->AVETEM[3], 2, 1e-12);
  EXPECT_NEAR(st.DATAYEARIN->AVETEM[29] - st.DATAINIT->AVETEM[29], 4, 1e-12);
  EXPECT_NEAR(st.DATAYEARIN->AVETEM[16] - st.DATAINIT->AVETEM[16], 3, 1e-12);
}

TEST_F(ClimateOfYear, LineOutOfStepIsLoggedAndUsed) {
  ClimateYear y = reference(" grassscrub");
  y.YEAR = 5;
  y.PTOT *= 0.5;
  climate_of_year(st, y, 4, 10, nullptr);
  EXPECT_EQ(messages(), "Year Simulation year 4; Fatal error: synchronisation error climate file\n");
  EXPECT_NEAR(st.DATAYEARIN->IRRIGA[3], 0.5 * st.DATAINIT->IRRIGA[3], 1e-12);
}

// A soil and water file without rain or evaporation has nothing to rescale:
// the factors stay finite and the weather stays that of the file.
TEST_F(ClimateOfYear, FileWithoutRainOrEvaporationKeepsFiniteFactors) {
  st.DATAINIT->IRRIGA.fill(0);
  st.DATAINIT->PAN.fill(0);
  st.DEFAULTP = 0;
  st.DEFAULTPE = 0;
  climate_of_year(st, reference(" grassscrub"), 4, 10, nullptr);
  EXPECT_EQ(st.driver.CORP, 1.0);
  EXPECT_EQ(st.driver.CORPE, 1.0);
  for (int d = 1; d <= 365; ++d) ASSERT_EQ(st.DATAYEARIN->IRRIGA[d], 0) << d;
  for (int w = 1; w <= 53; ++w) ASSERT_EQ(st.DATAYEARIN->PAN[w], 0) << w;
}

TEST_F(ClimateOfYear, MonthlyFiles) {
  // Year 4 of 10 lies 7 years before present. The monthly files hold the
  // reference climate, except for a wetter, warmer July.
  auto file = [&](const char* name, const MONTHLY& v, double july, double yearbp) {
    std::string text = "header\n" + fmt_f(yearbp, 0, 0);
    for (int m = 1; m <= 12; ++m) text += " " + fmt_real(m == 7 ? july : v[m]);
    write_text(dir / name, text + "\n");
  };
  file("P.txt", st.DEFAULTPTOTMONTHLY, 2 * st.DEFAULTPTOTMONTHLY[7], 7);
  file("PE.txt", st.DEFAULTPETOTMONTHLY, st.DEFAULTPETOTMONTHLY[7], 7);
  file("T.txt", st.DEFAULTAVTEMPMONTHLY, st.DEFAULTAVTEMPMONTHLY[7] + 3, 7);
  MonthlyWeather mw;
  mw.on = true;
  mw.P.open(dir / "P.txt", "monthly precipitation (mm)", true);
  mw.PE.open(dir / "PE.txt", "monthly potential evaporation (mm)", true);
  mw.T.open(dir / "T.txt", "monthly temperature (degrees C)", false);
  st.driver.SLOPEWINDFACPE = 0.9;
  // The annual totals of the line do not count with monthly files.
  ClimateYear y = reference(" grassscrub");
  y.PTOT *= 3;
  climate_of_year(st, y, 4, 10, &mw);
  const DATAREC& in = *st.DATAYEARIN;
  const DATAREC& init = *st.DATAINIT;
  EXPECT_NEAR(in.IRRIGA[183], 2 * init.IRRIGA[183], 1e-9);  // a July day
  EXPECT_NEAR(in.IRRIGA[33], init.IRRIGA[33], 1e-9);        // a February day
  EXPECT_NEAR(in.PAN[20], 0.9 * init.PAN[20], 1e-9);        // open vegetation: exposure
  EXPECT_NEAR(in.AVETEM[28] - init.AVETEM[28], 3, 1e-9);    // a July week
  EXPECT_NEAR(in.AVETEM[26] - init.AVETEM[26], 1.0 / 7 * 3, 1e-9);  // June/July week: 1 day in July
  EXPECT_NEAR(in.AVETEM[10] - init.AVETEM[10], 0, 1e-9);
  EXPECT_EQ(messages(), "");
}

TEST_F(ClimateOfYear, MonthlyReferenceAtMostOneTenthIsDividedByOneTenth) {
  st.DEFAULTPTOTMONTHLY[2] = 0.05;  // a dry February in the file
  MONTHLY p = st.DEFAULTPTOTMONTHLY;
  p[2] = 0.5;
  std::string text = "header\n7";
  for (int m = 1; m <= 12; ++m) text += " " + fmt_real(p[m]);
  write_text(dir / "P.txt", text + "\n");
  std::string same = "header\n7";
  for (int m = 1; m <= 12; ++m) same += " 1";
  write_text(dir / "PE.txt", same + "\n");
  write_text(dir / "T.txt", same + "\n");
  MonthlyWeather mw;
  mw.on = true;
  mw.P.open(dir / "P.txt", "P", true);
  mw.PE.open(dir / "PE.txt", "PE", true);
  mw.T.open(dir / "T.txt", "T", false);
  climate_of_year(st, reference(" grassscrub"), 4, 10, &mw);
  EXPECT_NEAR(st.DATAYEARIN->IRRIGA[33], st.DATAINIT->IRRIGA[33] * 0.5 / 0.1, 1e-9);
}

TEST_F(ClimateOfYear, MonthlyFileOutOfStepKeepsItsLine) {
  for (const char* name : {"P.txt", "PE.txt", "T.txt"})
    write_text(dir / name, "header\n6 1 1 1 1 1 1 1 1 1 1 1 1\n");
  MonthlyWeather mw;
  mw.on = true;
  mw.P.open(dir / "P.txt", "P", true);
  mw.PE.open(dir / "PE.txt", "PE", true);
  mw.T.open(dir / "T.txt", "T", false);
  climate_of_year(st, reference(" grassscrub"), 4, 10, &mw);
  EXPECT_EQ(messages(),
            "Year Simulation year 4; Fatal error: synchronisation error monthly precipitation file\n"
            "Year Simulation year 4; Fatal error: synchronisation error monthly evaporation file\n"
            "Year Simulation year 4; Fatal error: synchronisation error monthly temperature file\n");
  // The next year (6 years before present) reads the line left over.
  MONTHLY v{};
  EXPECT_TRUE(mw.P.read_year(6, v));
  EXPECT_EQ(v[12], 1);
}

}  // namespace
}  // namespace kovalin
