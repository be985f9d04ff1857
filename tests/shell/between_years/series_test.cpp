// Scenario series: expansion of the sparse source files into one line per
// simulated year, and the input errors of malformed source lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors.h"
#include "core/textio.h"
#include "shell/between_years/bioturbation_series.h"
#include "shell/between_years/climate_series.h"
#include "shell/between_years/event_series.h"
#include "shell/between_years/fertilization_series.h"
#include "support/test_support.h"

namespace kovalin {
namespace {

using test::ScratchDir;
using test::slurp;
using test::write_text;

const char* kClimateHeader =
    "YearBP  P  EP  JanT  JulT  PlantsInC(t/ha,y)  ManureInC(t/ha,y)  Vegetation  Period\n";

// The 49 values of a deposition: texture, density, water, salts and pCO2;
// solution; exchange complex, CEC and selectivity; mineral fractions.
const std::string kDeposited =
    " 15 70 0.5 1.4 0.3 0.1 0 0.003 1 0.3 0.2 0.1 0.2 0.2 2 0 0 0 0 0.1"
    " 80 10 0.3 3 0 0 100 0.3 2.1 0.05 0.6 0.03"
    " 0.09 0.07 0.05 0.01 0.6 0.03 0.015 0 0.002 0.03 0.06 0.03 0.008 0 0 0 0";

// First field of every line (the year) and the line itself.
std::vector<std::string> year_lines(const std::filesystem::path& p) { return split_lines(slurp(p)); }
std::vector<long long> years_of(const std::vector<std::string>& lines) {
  std::vector<long long> y;
  for (const std::string& l : lines) y.push_back(std::stoll(l.substr(0, l.find(' '))));
  return y;
}
std::vector<long long> range(long long a, long long b) {
  std::vector<long long> v;
  for (long long y = a; y <= b; ++y) v.push_back(y);
  return v;
}

TEST(ClimateSeries, ExpansionOfSparseLines) {
  const struct {
    const char* name;
    const char* lines;  // data lines after the header
    int N;
    std::vector<long long> years;  // years of the year file, in order
    // precipitation of chosen years (1-based line index, value)
    std::vector<std::pair<int, double>> p;
  } cases[] = {
      {"a single line gives every year its climate", "50 700 500 1.0 17.0 3.0 0.0 grassscrub x\n",
       5, range(1, 5), {{1, 700}, {5, 700}}},
      // 100 years before present is year 1; the line at 0 years before
      // present lies at year 101, outside the run, and years 2..100 lie on
      // the way to it.
      {"two lines at 100 and 0 years before present",
       "100 600 400 0.0 16.0 2.0 0.0 grassscrub a\n0 800 600 2.0 18.0 4.0 0.0 deciduouswood b\n",
       100, range(1, 100), {{1, 600}, {2, 602}, {51, 700}, {100, 798}}},
      {"a single line older than the run", "500 650 450 0.0 16.0 2.0 0.0 grassscrub x\n", 3,
       range(1, 3), {{1, 650}, {3, 650}}},
      {"constant before the first and after the last line",
       "8 600 400 0.0 16.0 2.0 0.0 grassscrub a\n6 800 400 0.0 16.0 2.0 0.0 grassscrub b\n", 10,
       range(1, 10), {{1, 600}, {3, 600}, {4, 700}, {5, 800}, {10, 800}}},
      // A line not later than the one before gives no interpolated years
      // and repeats its year.
      {"a line out of order", "8 600 400 0 16 2 0 grassscrub a\n9 900 400 0 16 2 0 grassscrub b\n"
                              "5 800 400 0 16 2 0 grassscrub c\n",
       10, {1, 2, 3, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {{3, 600}, {4, 900}, {6, 850}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir d("climate");
    write_text(d / "Climate.txt", std::string(kClimateHeader) + c.lines);
    ASSERT_TRUE(READCHECKCLIMATE(d.path(), c.N));
    const auto lines = year_lines(d / "climateINT.txt");
    EXPECT_EQ(years_of(lines), c.years);
    for (const auto& [k, p] : c.p) {
      SeriesLine l(lines.at(k - 1), "climateINT.txt", k);
      EXPECT_NEAR(parse_climate_year(l).PTOT, p, 0.005) << lines[k - 1];
    }
  }
}

TEST(ClimateSeries, YearLineFormatAndText) {
  ScratchDir d("climate");
  write_text(d / "Climate.txt", std::string(kClimateHeader) +
                                    "3 812.345 95 -1.25 17.5 3.25 0.5 deciduouswood NoComment\n");
  ASSERT_TRUE(READCHECKCLIMATE(d.path(), 2));
  EXPECT_EQ(year_lines(d / "climateINT.txt").at(0),
            "1 812.35 95.00  -1.2  17.5  3.2  0.5  deciduouswood NoComment");
  SeriesLine l(year_lines(d / "climateINT.txt").at(1), "climateINT.txt", 2);
  const ClimateYear y = parse_climate_year(l);
  EXPECT_EQ(y.YEAR, 2);
  EXPECT_EQ(y.PETOT, 95);
  EXPECT_EQ(y.text, "  deciduouswood NoComment");
}

TEST(ClimateSeries, NoSourceNoYearFile) {
  ScratchDir d("climate");
  EXPECT_FALSE(READCHECKCLIMATE(d.path(), 3));
  EXPECT_FALSE(std::filesystem::exists(d / "climateINT.txt"));
}

TEST(FertilizationSeries, ActsOneYearLaterThanClimate) {
  ScratchDir d("fert");
  // N = 10: the line at 10 years before present lies in year 0 and is not
  // written; the line at 7 years before present acts in year 3.
  write_text(d / "fertilization.txt",
             "YearBP Ca Mg Na K Cl SO4 HCO3 CO3\n"
             "10 9 9 9 9 9 9 9 9 first\n"
             "7 1.5 2 0 3 0 0 0 0 liming\n"
             "5 4 0 0 0 0 0 0 0 second\n");
  ASSERT_TRUE(READCHECKFERTIL(d.path(), 10, true));
  const auto lines = year_lines(d / "fertilINT.txt");
  EXPECT_EQ(years_of(lines), range(1, 10));
  auto ca = [&](int year) {
    SeriesLine l(lines.at(year - 1), "fertilINT.txt", year);
    return parse_fertilization_year(l).amount[0];
  };
  const double expected[] = {0, 0, 1.5, 0, 4, 0, 0, 0, 0, 0};
  for (int y = 1; y <= 10; ++y) EXPECT_EQ(ca(y), expected[y - 1]) << "year " << y;
  EXPECT_EQ(lines.at(2), "3  1.50  2.00  0.00  3.00  0.00  0.00  0.00  0.00  liming");
  EXPECT_EQ(lines.at(3), "4  0.00  0.00  0.00  0.00  0.00  0.00  0.00  0.00  liming");
  // Switched off: no year file, and an old one is removed.
  EXPECT_FALSE(READCHECKFERTIL(d.path(), 10, false));
  EXPECT_FALSE(std::filesystem::exists(d / "fertilINT.txt"));
}

TEST(FertilizationSeries, AmountsGoToTheApplicationOfFirstOctober) {
  DATAREC init;
  init.IFR = 3;
  const int days[] = {0, 31, 300, 334};
  for (int f = 1; f <= 3; ++f) {
    init.DFER[f] = days[f];
    init.INCOR[f] = 2;
    init.FER[1][f] = f;  // Ca of application f
  }
  const std::array<double, 8> amount = {1, 2, 3, 4, 5, 6, 7, 8};
  DATAREC in = init;
  // Applied twice: the list grows once, not every year.
  for (int year = 1; year <= 2; ++year) apply_fertilization(in, init, amount);
  ASSERT_EQ(in.IFR, 4);
  EXPECT_EQ(in.DFER[1], 31);
  EXPECT_EQ(in.DFER[2], kFertilizationDay);
  EXPECT_EQ(in.DFER[3], 300);
  EXPECT_EQ(in.FER[1][3], 2);  // the former application 2 moved on
  EXPECT_EQ(in.INCOR[2], 1);
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(in.FER[k][2], k);
  // A file with an application on 1 October (here as a date) keeps its list.
  init.DFER[2] = 100199;
  DATAREC in2 = init;
  apply_fertilization(in2, init, amount);
  EXPECT_EQ(in2.IFR, 3);
  EXPECT_EQ(in2.FER[8][2], 8);
  EXPECT_EQ(in2.INCOR[2], 2);
}

TEST(EventSeries, ExpansionTable) {
  const struct {
    const char* name;
    const char* lines;
    int N;
    std::vector<std::string> expected;
  } cases[] = {
      {"no event lines", "", 3, {"1 none  0 NoData", "2 none  0 NoData", "3 none  0 NoData"}},
      {"two events in one year: both written, the second read a year later",
       "2 Plowing 8 0.5\n2 Erosion 1\n", 4,
       {"1 none  0 NoData", "2 Plowing 8  0.5", "2 Erosion 1 ", "3 none  0 NoData",
        "4 none  0 NoData"}},
      {"events before and after the run", "0 Erosion 1\n2 WaterTable 20\n9 Erosion 2\n", 3,
       {"1 none  0 NoData", "2 WaterTable 20 ", "3 none  0 NoData"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir d("events");
    write_text(d / "Events.txt", std::string("SimulationYear Event No.Compartments\n") + c.lines);
    int most = 0;
    ASSERT_TRUE(READCHECKEVENTS(d.path(), c.N, true, 100, most));
    EXPECT_EQ(year_lines(d / "EventsINT.txt"), c.expected);
  }
}

TEST(EventSeries, MostCompartmentsOfTheProfile) {
  ScratchDir d("events");
  write_text(d / "Events.txt",
             "SimulationYear Event No.Compartments\n"
             "10 Erosion 3\n"
             "20 Deposition 5" + kDeposited + "\n" +
             "30 Plowing 8 0.4\n");
  int most = 0;
  ASSERT_TRUE(READCHECKEVENTS(d.path(), 50, true, 100, most));
  EXPECT_EQ(most, 102);
  // Switched off: the count is the profile's own.
  EXPECT_FALSE(READCHECKEVENTS(d.path(), 50, false, 100, most));
  EXPECT_EQ(most, 100);
  EXPECT_FALSE(std::filesystem::exists(d / "EventsINT.txt"));
}

TEST(BioturbationSeries, IntensitiesAsFractionsWithTags) {
  ScratchDir d("bioturb");
  write_text(d / "bioturbSET.txt", "2 0 100 300 25 40 0\n5 0 200 500 55 40 10\n");
  write_bioturbation_years(read_bioturbation_source(d / "bioturbSET.txt"), 6, d / "bioturbINT.txt");
  const std::vector<std::string> expected = {
      "1 0 100 300 0.025 0.040 0.000  extrapolated data",
      "2 0 100 300 0.025 0.040 0.000  SET data",
      "3 0 133 367 0.035 0.040 0.003  interpolated data",
      "4 0 167 433 0.045 0.040 0.007  interpolated data",
      "5 0 200 500 0.055 0.040 0.010  SET data",
      "6 0 200 500 0.055 0.040 0.010  extrapolated data"};
  EXPECT_EQ(year_lines(d / "bioturbINT.txt"), expected);
  SeriesLine l(expected[2], "bioturbINT.txt", 3);
  const BioturbationYear b = parse_bioturbation_year(l);
  EXPECT_EQ(b.DMAX, 133);
  EXPECT_EQ(b.FRACTOP, 0.035);
}

// Every malformed source line is an input error naming the file, the line
// and the field.
TEST(SeriesSources, MalformedLinesNameFileLineAndField) {
  const struct {
    const char* file;
    const char* text;
    const char* message;
  } cases[] = {
      {"Climate.txt", "h\n100 800 550 2 18 3 0 grassscrub x\n50 800 5x0 2 18 3 0 grassscrub\n",
       "Climate.txt:3: field 3 (annual potential evaporation EP (mm)): invalid number \"5x0\""},
      {"Climate.txt", "h\n100 800 550 2 18\n",
       "Climate.txt:2: field 6 (plant carbon input (ton C/ha/yr)) is missing"},
      {"Climate.txt", "h\n100.5 800 550 2 18 3 0 grassscrub\n",
       "Climate.txt:2: field 1 (years before present): invalid integer \"100.5\""},
      {"Climate.txt", "h\n100 -800 550 2 18 3 0 grassscrub\n",
       "Climate.txt:2: annual precipitation P (mm) cannot be negative"},
      {"Climate.txt", "h\n\n", "Climate.txt: the climate series holds no data line"},
      {"fertilization.txt", "h\n10 1 2 3 4 5 6 7\n",
       "fertilization.txt:2: field 9 (CO3 amount) is missing"},
      {"fertilization.txt", "h\n10 1 2 nan 4 5 6 7 8\n",
       "fertilization.txt:2: field 4 (Na amount): invalid number \"nan\""},
      {"bioturbSET.txt", "1 0 100 300 25 40 0\n4 0 100 50 25 40 0\n",
       "bioturbSET.txt:2: the depths must satisfy DTOP <= DMAX <= DBOT"},
      {"bioturbSET.txt", "1 0 100 300 2.5 40 0\n",
       "bioturbSET.txt:1: field 5 (intensity at DTOP (per mille)): invalid integer \"2.5\""},
      {"Events.txt", "h\n5 Plowing 8\n", "Events.txt:2: field 1 (mixing fraction) is missing"},
      {"Events.txt", "h\n5 Plowing 8 1.5\n", "Events.txt:2: mixing fraction 1.500 outside 0..1"},
      {"Events.txt", "h\n5 SlashBurn 2 0 0 0\n",
       "Events.txt:2: the three fractions of a SlashBurn are all 0"},
      {"Events.txt", "h\n5 Deposition 2 15 70\n",
       "Events.txt:2: field 3 (deposited property 3 of 49) is missing"},
      {"Events.txt", "h\n5 Erosion x\n",
       "Events.txt:2: field 3 (number of compartments): invalid integer \"x\""},
      {"Events.txt", "h\n5 Erosion 300\n",
       "Events.txt:2: the number of compartments cannot exceed 202"},
      {"Climate.txt", "h\n-9000000000000000000 800 550 2 18 3 0 grassscrub\n",
       "Climate.txt:2: field 1 (years before present): -9000000000000000000 outside "
       "-1000000..1000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ScratchDir d("bad");
    write_text(d / c.file, c.text);
    const std::string f = c.file;
    try {
      if (f == "Climate.txt") read_climate_source(d / f);
      else if (f == "fertilization.txt") read_fertilization_source(d / f);
      else if (f == "bioturbSET.txt") read_bioturbation_source(d / f);
      else read_event_source(d / f);
      ADD_FAILURE() << "accepted";
    } catch (const InOutError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(EventSeries, ProfileLimitsAreInputErrors) {
  const struct {
    std::string lines;
    const char* message;
  } cases[] = {
      {"h\n5 Erosion 60\n9 Erosion 40\n", "Events.txt:3: the erosion events remove the whole profile"},
      {"h\n5 Deposition 60" + kDeposited + "\n9 Deposition 43" + kDeposited + "\n",
       "Events.txt:3: the deposition events make the profile thicker than 202 compartments"},
  };
  for (const auto& c : cases) {
    ScratchDir d("bad");
    write_text(d / "Events.txt", c.lines);
    int most = 0;
    try {
      READCHECKEVENTS(d.path(), 10, true, 100, most);
      ADD_FAILURE() << "accepted";
    } catch (const InOutError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace kovalin
