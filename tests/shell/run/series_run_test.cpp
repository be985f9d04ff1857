// Runs with scenario series on the example: the year files drive the
// weather, vegetation, fertilization and events of every year, the
// atmospheric series reach the process model, radiocarbon decays between
// years, and lines out of step are logged and used.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/textio.h"
#include "model/minerals/physical_weathering.h"
#include "shell/between_years/radiocarbon_decay.h"
#include "shell/inputs/atmosphere_series.h"
#include "shell/inputs/soil_water_file.h"
#include "shell/run/annual_cycle.h"
#include "shell/run/batch_file.h"
#include "shell/run/driver_fixture.h"
#include "support/test_support.h"

namespace kovalin {
namespace {

namespace fs = std::filesystem;
using test::ScratchDir;
using test::slurp;
using test::write_text;

class StatusHost : public RunHost {
 public:
  RunSettings set;
  std::vector<std::string> status, messages;
  RunSettings settings() const override { return set; }
  void screen_status(const std::string& t) override { status.push_back(t); }
  void message(const std::string& t) override { messages.push_back(t); }
};

class SeriesRun : public test::ShortExampleRun<StatusHost> {
 protected:
  SeriesRun() : ShortExampleRun("seriesrun") {}
  void SetUp() override {
    ShortExampleRun::SetUp();
    host.set.keep_files = true;
  }
  // The year's soil and water file as the run wrote it.
  std::unique_ptr<ShellState> year_file(int year) const {
    auto y = std::make_unique<ShellState>(dir.path());
    READDATA(*y, year_file_name("LC", year));
    return y;
  }
  bool logged(const std::string& text) const {
    return std::find(host.messages.begin(), host.messages.end(), text) != host.messages.end();
  }
};

TEST_F(SeriesRun, ClimateVegetationFertilizationAndEventsOfEveryYear) {
  host.set.years = 3;
  const double P0 = st->DEFAULTP, PE0 = st->DEFAULTPE;
  // Year 1 open vegetation with the file's own rain and 1.2 times its
  // evaporation; years 2 and 3 deciduous wood, year 3 with twice the rain.
  write_text(dir / "Climate.txt",
             "YearBP P EP JanT JulT Plants Manure Vegetation Period\n"
             "3 " + fmt_real(P0) + " " + fmt_real(1.2 * PE0) + " 2 18 1.5 0 grassscrub open\n"
             "2 " + fmt_real(P0) + " " + fmt_real(PE0) + " 2 18 3.5 0 deciduouswood forest\n"
             "1 " + fmt_real(2 * P0) + " " + fmt_real(PE0) + " 2 18 3.5 0 deciduouswood wet\n");
  write_text(dir / "fertilization.txt", "h\n2 0.05 0 0 0.1 0.1 0.05 0 0 potash\n");
  write_text(dir / "Events.txt", "h\n2 Plowing 8 0.5\n");
  const RunOutcome out = BTTNRUNCLICK(*st, host);
  ASSERT_TRUE(out.ok) << out.detail;

  const DATAREC& init = *st->DATAINIT;
  const auto y1 = year_file(1), y3 = year_file(3);
  // The slope of the example exposes the site; the factors of the run
  // multiply the series' totals.
  const double facp = st->driver.SLOPEWINDFACP, facpe = st->driver.SLOPEWINDFACPE;
  for (int d : {1, 100, 200})
    EXPECT_NEAR(y1->DATAINIT->IRRIGA[d], init.IRRIGA[d] * facp, 1e-3) << d;
  EXPECT_NEAR(y1->DATAINIT->PAN[30], init.PAN[30] * 1.2 * facpe, 1e-3);
  // Forest: interception, evaporation free of exposure.
  const double corp3 = (1 - st->soft.FRPINT_DECIDUOUSWOOD) * 2 * facp;
  for (int d : {1, 100, 200})
    EXPECT_NEAR(y3->DATAINIT->IRRIGA[d], init.IRRIGA[d] * corp3, 1e-3) << d;
  EXPECT_NEAR(y3->DATAINIT->PAN[30], init.PAN[30], 1e-3);

  ASSERT_EQ(host.status.size(), 3u);
  EXPECT_NE(host.status[0].find("| Veg=grassscrub"), std::string::npos) << host.status[0];
  EXPECT_NE(host.status[1].find("| Veg=deciduouswood"), std::string::npos) << host.status[1];
  // The event lines count simulated years.
  EXPECT_EQ(host.status[0].find("| Event:"), std::string::npos) << host.status[0];
  EXPECT_NE(host.status[1].find("| Event: Plowing"), std::string::npos) << host.status[1];
  // The fertilization line at 2 years before present acts in year 1 (one
  // year after the climate line of the same age) on 1 October.
  const DATAREC& f1 = *y1->DATAINIT;
  int at = 0;
  for (int f = 1; f <= f1.IFR; ++f)
    if (f1.DFER[f] == 274) at = f;
  ASSERT_GT(at, 0);
  EXPECT_NEAR(f1.FER[4][at], 0.1, 1e-9);
  // Years without a line carry no fertilizer.
  const DATAREC& f3 = *y3->DATAINIT;
  for (int f = 1; f <= f3.IFR; ++f) {
    if (f3.DFER[f] == 274) {
      EXPECT_EQ(f3.FER[4][f], 0);
    }
  }
  EXPECT_FALSE(logged("Year Simulation year 1; Not fatal: No climate file: Setting vegetation "
                      "type to deciduouswood with annual litter input of 18 ton C/ha,yr"));
  // The year files go at the end of the run.
  for (const char* f : {"climateINT.txt", "fertilINT.txt", "EventsINT.txt"})
    EXPECT_FALSE(fs::exists(dir / f)) << f;
  const std::string monitor = slurp(dir / "Kovalin.txt");
  EXPECT_NE(monitor.find("Scenario series in use: climate, fertilization, events."),
            std::string::npos);
  // The events are applied: the monitor file no longer says otherwise.
  EXPECT_EQ(monitor.find("not applied"), std::string::npos);
  EXPECT_EQ(monitor.find("radiocarbon decay"), std::string::npos);
  EXPECT_EQ(monitor.find("scenario series ("), std::string::npos);
}

TEST_F(SeriesRun, LinesOutOfStepAreLoggedAndUsed) {
  host.set.years = 2;
  // Two lines for year 1: the year file holds year 1 twice, the second
  // year reads the second line of year 1.
  write_text(dir / "Climate.txt", "h\n2 800 550 2 18 3 0 grassscrub a\n2 800 550 2 18 3 0 oakwood b\n");
  write_text(dir / "bioturbSET.txt", "1 0 50 100 10 10 0\n1 0 50 100 10 10 0\n");
  const RunOutcome out = BTTNRUNCLICK(*st, host);
  ASSERT_TRUE(out.ok) << out.detail;
  EXPECT_TRUE(logged("Year Simulation year 2; Fatal error: synchronisation error climate file"));
  EXPECT_TRUE(logged("Year Simulation year 2; Fatal error: synchronisation error bioturbation file"));
  EXPECT_TRUE(logged("Year Simulation year 2; Fatal error: unknown type of vegetation [oakwood] in "
                     "climate file"));
  // The bioturbation year file stays after the run.
  EXPECT_TRUE(fs::exists(dir / "bioturbINT.txt"));
}

TEST_F(SeriesRun, AtmosphericSeriesReachTheProcessModelAndRadiocarbonDecays) {
  host.set.years = 2;
  write_text(dir / "d14c.txt", "YearBP d14C\n2 100\n1 50\n");
  write_text(dir / "co2.txt", "YearBP pCO2\n2 0.00026\n1 0.00031\n");
  import_d14c(dir / "d14c.txt", st->driver);
  import_co2(dir / "co2.txt", st->driver);
  const RunOutcome out = BTTNRUNCLICK(*st, host);
  ASSERT_TRUE(out.ok) << out.detail;
  // The last year lies 1 year before present.
  EXPECT_DOUBLE_EQ(st->pm->link.D14CVALUE, 1.05);
  EXPECT_DOUBLE_EQ(st->pm->link.PCO2ATM, 0.00031);
  // After the year's decay the radiocarbon ratio of every pool holding
  // carbon lies below the level of the plant carbon of the years (a pool
  // that started at 1.1 and took carbon at 1.1 and 1.05, then decayed).
  for (int i = 1; i <= st->DATAYEARIN->NOLAYERS; ++i) {
    const double fk = st->driver.FK.FK_HUM[i];
    if (fk == -999) continue;
    EXPECT_LT(fk, 1.1 * DECFAC) << i;
    EXPECT_GT(fk, 1.0) << i;
  }
}

TEST_F(SeriesRun, MissingYearLineIsAnInputFailure) {
  host.set.years = 2;
  write_text(dir / "bioturbINT.txt", "1 0 50 100 0.010 0.010 0.000  SET data\n");
  const RunOutcome out = BTTNRUNCLICK(*st, host);
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.kind, FaultKind::InOut);
  EXPECT_EQ(out.years_done, 1);
  EXPECT_NE(out.detail.find("bioturbINT.txt"), std::string::npos) << out.detail;
}

// A run through the events of the holocene example's kinds, early: measured
// hydraulic parameters in year 1, an erosion in year 2, a deposition of a
// clayey material in year 3; bioturbation every year. The events are applied,
// the measured parameters move with their soil, the particle counts follow
// the mixed deposit, the driver's profiles stay finite, and the monitor file
// names none of these processes as not simulated.
TEST_F(SeriesRun, EventsBioturbationSaltLossAndIndicesOverTheYears) {
  host.set.years = 4;
  const int layers0 = st->DATAINIT->NOLAYERS;
  write_text(dir / "vgn.txt", "ThetaS ThetaR alpha n gamma Ks\n"
                              "0.40 0.05 0.021 1.40 0.5 120\n"
                              "0.42 0.06 0.034 1.30 0.5 90\n"
                              "0.43 0.07 0.047 1.20 0.5 60\n");
  std::string deposition = "3 Deposition 1 45 20 0.1 1.40 0.298 0.12 0 0.005";
  for (int i = 0; i < 41; ++i) deposition += i < 12 ? " 0.5" : i < 18 ? " 5" : i == 18 ? " 100" : " 0.05";
  write_text(dir / "Events.txt", "h\n1 VGNChange 3 vgn.txt\n2 Erosion 2\n" + deposition + "\n");
  write_text(dir / "bioturbSET.txt", "1 0 100 300 600 800 300\n");  // per mille a year
  const RunOutcome out = BTTNRUNCLICK(*st, host);
  ASSERT_TRUE(out.ok) << out.detail;
  const DATAREC& end = *st->DATAYEAROUT;
  EXPECT_EQ(end.NOLAYERS, layers0 - 2 + 1);
  // Eroded, then buried: compartment 2 is what was compartment 3 in year 1.
  EXPECT_FALSE(end.VGNMEASURED[1]);
  EXPECT_TRUE(end.VGNMEASURED[2]);
  EXPECT_FALSE(end.VGNMEASURED[3]);
  const std::string vgn = slurp(dir / "FinalVGNparam.txt");
  size_t at = 0;
  for (int line = 0; line < 2; ++line) at = vgn.find('\n', at) + 1;
  const std::string row2 = vgn.substr(at, vgn.find('\n', at) - at);
  EXPECT_NE(row2.find(" 0.04700 "), std::string::npos) << vgn;
  // The clayey deposit was mixed into the loess below it.
  EXPECT_LT(st->DATAYEARIN->CLAY[1], 40);
  EXPECT_GT(st->DATAYEARIN->CLAYM[4], 1.1 * st->DATAINIT->CLAYM[5]);
  // Indices of every compartment in their ranges.
  const WeatheringIndices& wi = st->driver.INDICES;
  for (int j = 1; j <= end.NOLAYERS; ++j) {
    EXPECT_GT(wi.CIA[j], 0) << j;
    EXPECT_LE(wi.CIA[j], 100) << j;
    EXPECT_GE(wi.INDEXB[j], 0) << j;
    EXPECT_LE(wi.INDEXB[j], 1) << j;
    EXPECT_TRUE(std::isfinite(wi.WI[j]) && wi.WI[j] > 0) << j;
    EXPECT_TRUE(std::isfinite(wi.TRB[j]) && wi.TRB[j] >= 0) << j;
  }
  // Physical-weathering counts stand for the silt of every compartment.
  const ParticleClasses& pw = st->driver.PW;
  for (int j = 1; j <= end.NOLAYERS; ++j) {
    double silt = 0;
    for (int c = 6; c <= 10; ++c) silt += static_cast<double>(pw.PW_K[c][j]) * pw_particle_mass(pw, c);
    EXPECT_NEAR(silt, st->DATAYEARIN->SILTM[j], 1e-3 * st->DATAYEARIN->SILTM[j]) << j;
  }
  const std::string monitor = slurp(dir / "Kovalin.txt");
  EXPECT_EQ(monitor.find("Not simulated in this version"), std::string::npos) << monitor;
  EXPECT_EQ(monitor.find("not imposed"), std::string::npos) << monitor;
  EXPECT_FALSE(logged("Year Simulation year 1; Not fatal: vgn.txt not found; VGNChange ignored."));
}

}  // namespace
}  // namespace kovalin
