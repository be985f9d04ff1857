// Output files of whole runs of the example (short years): the 88 annual
// time-depth files with a line per year, rows above the surface after a
// deposition, the daily files of the screen variables, "Ectorganic.out" and
// "PSD.txt"; and the soil of a run does not depend on the outputs asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/textio.h"
#include "shell/between_years/radiocarbon_decay.h"
#include "shell/outputs/output_variables.h"
#include "shell/run/annual_cycle.h"
#include "shell/run/batch_file.h"
#include "shell/run/driver_fixture.h"
#include "support/test_support.h"

namespace kovalin {
namespace {

namespace fs = std::filesystem;
using test::slurp;

class Host : public RunHost {
 public:
  RunSettings set;
  int stop_after = 0;  // asks to stop once this many years are done (0: never)
  int done = 0;
  RunSettings settings() const override { return set; }
  void years_progress(int year) override { done = year; }
  bool abort_requested() override { return stop_after > 0 && done >= stop_after; }
};

std::vector<std::string> lines_of(const fs::path& p) { return split_lines(slurp(p)); }

std::vector<double> numbers(const std::string& line) {
  std::istringstream s(line);
  std::vector<double> v;
  for (double x; s >> x;) v.push_back(x);
  return v;
}

class OutputsRun : public test::ShortExampleRun<Host> {
 protected:
  OutputsRun() : ShortExampleRun("outputs-run") {}
  RunOutcome run() { return BTTNRUNCLICK(*st, host); }
};

TEST_F(OutputsRun, TenYearsWriteEveryTimeDepthFileWithTheirLinesAndWidths) {
  ASSERT_NO_FATAL_FAILURE(start(5));
  host.set.years = 10;
  const RunOutcome out = run();
  ASSERT_TRUE(out.ok) << out.detail;
  const int layers = st->DATAINIT->NOLAYERS;
  for (int k = 1; k <= NOUTPUTVARIABLES; ++k) {
    const fs::path p = dir / time_depth_file_name(k);
    ASSERT_TRUE(fs::exists(p)) << p;
    const auto lines = lines_of(p);
    ASSERT_EQ(lines.size(), 13u) << p;
    EXPECT_EQ(lines[0], fmt_i(layers, 6) + " (ncols, no. compartments) UNITS=" + units_text(k));
    EXPECT_EQ(lines[1], "    10 (nrows, no. years)");
    EXPECT_EQ(lines[2], fmt_f(st->DATAINIT->DLZ, 6, 0) + " (colsize [mm per compartments])");
    const ValueFormat f = output_variables()[k].format;
    for (size_t y = 3; y < lines.size(); ++y) {
      // Every value right-aligned in its field (wider only when its digits
      // need more room, as a field of 6 with 5 decimals always does), with
      // its decimals and a blank after it.
      std::istringstream in(lines[y]);
      size_t expected = 0;
      int values = 0;
      for (std::string t; in >> t; ++values) {
        const size_t w = f.real ? 24 : static_cast<size_t>(f.width);
        expected += std::max(w, t.size()) + 1;
        if (f.real) {
          EXPECT_EQ(t.size() + (t[0] == '-' ? 0 : 1), 24u) << p << " " << t;
        } else if (t != "-999") {
          const auto point = t.find('.');
          ASSERT_NE(point, std::string::npos) << p << " " << t;
          EXPECT_EQ(t.size() - point - 1, static_cast<size_t>(f.decimals)) << p << " " << t;
        }
      }
      EXPECT_EQ(values, layers) << p;
      EXPECT_EQ(lines[y].size(), expected) << p << " line " << y + 1;
    }
  }
  // Year 1: all carbon came from an atmosphere at the standard level, so
  // after the year's decay every compartment's radiocarbon lies one year of
  // decay (half-life 5730 years) below it.
  const auto d14c = numbers(lines_of(dir / "delta14C(ppt).tdd")[3]);
  const double one_year = (std::exp(-std::log(2.0) / 5730) - 1) * 1000;
  for (double v : d14c) EXPECT_NEAR(v, one_year, 1e-6);
  // The weathering indices come from their computation: the chemical index
  // of alteration is a share of aluminium among Al, Ca, Na and K oxides.
  for (double v : numbers(lines_of(dir / "CIA(%Corvane+Feldro1982).tdd")[12])) {
    EXPECT_GT(v, 0);
    EXPECT_LT(v, 100);
  }

  // The litter file and the particle-size file: a line per year.
  const auto ecto = lines_of(dir / "Ectorganic.out");
  ASSERT_EQ(ecto.size(), 13u);
  EXPECT_EQ(ecto[2].substr(0, 20), "          ton C/ha  ");
  double cinput = 0;
  for (int y = 1; y <= 10; ++y) {
    const auto v = numbers(ecto[2 + y]);
    ASSERT_EQ(v.size(), 8u);
    EXPECT_EQ(v[0], y);
    EXPECT_EQ(ecto[2 + y].size(), 5u + 7 * 14);
    // The cumulative litter input never decreases.
    EXPECT_GE(v[1], cinput);
    cinput = v[1];
  }
  EXPECT_GT(cinput, 0);
  const auto psd = lines_of(dir / "PSD.txt");
  ASSERT_EQ(psd.size(), 11u);
  EXPECT_EQ(psd[0], "year + per layer fractions 1..11");
  EXPECT_EQ(numbers(psd[10]).size(), 12u);  // the year and eleven classes
}

TEST_F(OutputsRun, ADepositionAddsRowsAboveTheSurfaceOfTheEarlierYears) {
  host.set.years = 3;
  const int layers = st->DATAINIT->NOLAYERS;
  // Two compartments of loess deposited at the start of year 2.
  test::write_text(
      dir / "Events.txt",
      "SimulationYear Event No.Compartments Values\n"
      "2 Deposition 2 15 70 0.1 1.40 0.298 0.12 0 0.005 1.595 0.35 0.25 0.08 0.25 0.20 3.57005 "
      "0.0000167 0 0 0 0 84.606 11.5 0.274 3.5 0.003 0.117 100 0.2900 2.1439 0.0537 0.6464 "
      "0.0277 0.090 0.070 0.050 0.010 0.600 0.030 0.015 0 0.002 0.030 0.060 0.030 0.008 0 0 0 "
      "0.005\n");
  const RunOutcome out = run();
  ASSERT_TRUE(out.ok) << out.detail;
  for (const char* name : {"pH(-logmolperl).tdd", "Albite(kgNaAlSi3O8perm2).tdd",
                           "age(14Cyearsbeforesimulationyear).tdd"}) {
    const auto lines = lines_of(dir / name);
    ASSERT_EQ(lines.size(), 6u) << name;
    EXPECT_EQ(lines[0].substr(0, 6), fmt_i(layers + 2, 6)) << name;
    EXPECT_EQ(lines[3].substr(0, 10), "-999 -999 ") << name;
    const auto y1 = numbers(lines[3]);
    ASSERT_EQ(y1.size(), static_cast<size_t>(layers + 2));
    EXPECT_NE(y1[2], -999) << name;
    for (int y = 4; y <= 5; ++y) {
      const auto v = numbers(lines[y]);
      ASSERT_EQ(v.size(), static_cast<size_t>(layers + 2));
      EXPECT_NE(lines[y].substr(0, 5), "-999 ") << name;
    }
  }
  // The bottom of the profile stays in the last row: the bottom
  // compartment's albite is the same before and after the deposition.
  const auto a1 = numbers(lines_of(dir / "Albite(kgNaAlSi3O8perm2).tdd")[3]);
  const auto a2 = numbers(lines_of(dir / "Albite(kgNaAlSi3O8perm2).tdd")[4]);
  EXPECT_NEAR(a2.back(), a1.back(), 1e-3 * std::fabs(a1.back()));
}

TEST_F(OutputsRun, DailyFilesOfTheScreenVariablesAgreeWithTheYearsEnd) {
  host.set.years = 2;
  host.set.daily_tdd = true;
  host.set.screen_variables = {"delta14C(ppt)", "age(14C years before simulation year)",
                               "Porosity (volume fraction)", "Clay (volume%)",
                               "PlantAvailableWater(-)", "not a variable"};
  const RunOutcome out = run();
  ASSERT_TRUE(out.ok) << out.detail;
  const int layers = st->DATAINIT->NOLAYERS;
  ASSERT_FALSE(fs::exists(dir / "1_notavariable.tdd"));
  auto daily = [&](int year, const std::string& name) {
    const auto lines = lines_of(dir / (std::to_string(year) + "_" + name + ".tdd"));
    EXPECT_EQ(lines.size(), 13u) << name;  // three header lines and ten days
    EXPECT_EQ(lines[1], "   365 (nrows, no. days)");
    return lines;
  };
  // Year 1: the carbon of every node is at the atmospheric level all year.
  for (size_t d = 3; d < 13; ++d) {
    const auto v = numbers(daily(1, "delta14C(ppt)")[d]);
    ASSERT_EQ(v.size(), static_cast<size_t>(layers));
    for (double x : v) EXPECT_NEAR(x, 0, 1e-9);
  }
  // No daily age.
  for (double x : numbers(daily(2, "age(14Cyearsbeforesimulationyear)")[12])) EXPECT_EQ(x, -999);
  // The last day of year 1 and the year's end state give the same porosity,
  // clay volume and plant-available water: the daily values from the
  // process model's nodes, the annual ones from the handed-back record.
  const struct {
    const char* name;
    double tolerance;
  } same[] = {{"Porosity(volumefraction)", 1e-8}, {"Clay(volume%)", 1e-7},
              {"PlantAvailableWater(-)", 5.1e-6}};  // the annual file keeps 5 decimals
  for (const auto& c : same) {
    const auto day = numbers(daily(1, c.name)[12]);
    const auto year = numbers(lines_of(dir / (std::string(c.name) + ".tdd"))[3]);
    ASSERT_EQ(day.size(), year.size()) << c.name;
    for (size_t j = 0; j < day.size(); ++j) {
      EXPECT_NEAR(day[j], year[j], c.tolerance + 1e-7 * std::fabs(year[j])) << c.name << j;
      if (std::string(c.name) == "Porosity(volumefraction)") {
        EXPECT_GT(day[j], 0.2);
        EXPECT_LT(day[j], 0.7);
      }
    }
  }
}

TEST_F(OutputsRun, AStoppedRunKeepsTheLinesOfItsFinishedYears) {
  host.set.years = 5;
  host.stop_after = 2;
  const RunOutcome out = run();
  ASSERT_FALSE(out.ok);
  ASSERT_TRUE(out.aborted) << out.detail;
  for (const char* name : {"pH(-logmolperl).tdd", "Quartz(kgSiO2perm2).tdd"}) {
    const auto lines = lines_of(dir / name);
    ASSERT_EQ(lines.size(), 5u) << name;  // headers and years 1 and 2
    EXPECT_EQ(lines[1], "     5 (nrows, no. years)");
    EXPECT_EQ(numbers(lines[4]).size(), static_cast<size_t>(st->DATAINIT->NOLAYERS)) << name;
  }
  EXPECT_EQ(lines_of(dir / "Ectorganic.out").size(), 5u);
  EXPECT_EQ(lines_of(dir / "PSD.txt").size(), 3u);
}

TEST_F(OutputsRun, DailyFilesDoNotChangeTheSoil) {
  host.set.years = 2;
  ASSERT_TRUE(run().ok);
  const std::string plain = slurp(dir / "continuation" / "continue3.rec");
  const std::string ph = slurp(dir / "pH(-logmolperl).tdd");
  // The same run again with every daily file of six screen variables.
  ASSERT_TRUE(test::copy_example_with_short_years(dir.path(), 10));
  fs::remove_all(dir / "continuation");
  fs::remove(dir / "continue.rec");
  st = std::make_unique<ShellState>(dir.path());
  start_up(*st);
  BATCHMODE(*st, host.set);
  host.set.years = 2;
  host.set.daily_tdd = true;
  host.set.screen_variables = {"Theta (cm.3 per cm.3)", "pH    (-log mol per l)",
                               "Calcite (mass fraction)", "Flux (mm)", "Temperature (oC)",
                               "Gibbsite (mol per m2)"};
  ASSERT_TRUE(run().ok);
  EXPECT_EQ(slurp(dir / "continuation" / "continue3.rec"), plain);
  EXPECT_EQ(slurp(dir / "pH(-logmolperl).tdd"), ph);
}

}  // namespace
}  // namespace kovalin
