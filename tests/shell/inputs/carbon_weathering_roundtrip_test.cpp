// The user's initial carbon and mineralogy files of the example scenario,
// read by the driver and carried through one process-model start and end:
// what the driver writes for the year is what the process model starts
// from, and what the process model writes back is what the driver keeps.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "model/carbon/carbon_turnover.h"
#include "model/minerals/weathering.h"
#include "shell/inputs/carbon_files.h"
#include "shell/inputs/soil_water_file.h"
#include "shell/inputs/weathering_files.h"
#include "support/test_support.h"

namespace kovalin {
namespace {

using test::ScratchDir;

// Copies the example folder into dir and reads its soil, carbon and
// mineralogy files into DATAINIT. Returns false when the example is absent.
bool read_example(ShellState& s, const ScratchDir& dir) {
  const auto src = test::example_dir("loess");
  if (!std::filesystem::exists(src / "LoessCarbon.txt")) return false;
  for (const auto& e : std::filesystem::directory_iterator(src))
    std::filesystem::copy_file(e.path(), dir / e.path().filename().string());
  READDATA(s, "LoessSoilWater.txt");
  READDATAC(s, "LoessCarbon.txt");
  READDATAWE(s, "LoessMineralogy.txt");
  return true;
}

TEST(ExampleInitialFiles, CarbonAndMineralogyReadWithoutComplaint) {
  ScratchDir dir("cw-example");
  ShellState s(dir.path());
  ASSERT_TRUE(read_example(s, dir)) << "example scenario missing";
  const DATAREC& d = *s.DATAINIT;
  ASSERT_TRUE(s.READCARBONOK);
  ASSERT_TRUE(s.READWEATHEROK);
  ASSERT_GT(d.NOLAYERS, 0);
  if (std::filesystem::exists(dir / "Messages.txt")) {
    EXPECT_EQ(test::slurp(dir / "Messages.txt").find("C-turnoverfile"), std::string::npos);
  }

  double shares = 0;
  for (int p = 1; p <= 5; ++p) shares += d.ROTHCGEN.GENPOOLPERCS[p];
  EXPECT_NEAR(shares, 100, 1e-9);
  EXPECT_GT(s.pm->link.RFMAMORPHITE, 0);
  EXPECT_GT(s.pm->link.RFMOTHERITE, 0);

  // Mass conservation: the minerals and gibbsite of a compartment make up
  // its soil mass less calcite, gypsum and organic carbon.
  for (int j = 1; j <= d.NOLAYERS; ++j) {
    const double mineral_mass = d.RHO[j] * d.DLZ - d.CALCITEA[j] - d.GYPA[j] - d.OCM[j];
    double total = d.WE.GIBBSITEPOOL[j] * 77.982 / 1000;
    for (int m = 1; m <= NRMINERALS; ++m) total += d.WE.MINPOOLS[m][j];
    EXPECT_NEAR(total, mineral_mass, 1e-9 * mineral_mass) << "compartment " << j;
    EXPECT_GT(d.WE.WE_SIPOOL[j], 0);
    EXPECT_GT(d.WE.WE_ALPOOL[j], 0);
  }
}

TEST(ExampleInitialFiles, CarryThroughTheProcessModelYearFiles) {
  ScratchDir dir("cw-example-year");
  ShellState s(dir.path());
  ASSERT_TRUE(read_example(s, dir)) << "example scenario missing";
  *s.DATAYEARIN = *s.DATAINIT;
  DATAREC& in = *s.DATAYEARIN;
  in.ROTHC.VEGETATIE = "deciduouswood";
  in.ROTHC.PLANTRESSUM = 4.5;
  in.UNFROZEN = in.NOLAYERS * in.DLZ;

  WRITEDATAC(s, "RC000001");
  WRITEDATAWE(s, "WE000001");

  ProcessModel& pm = *s.pm;
  pm.KK = in.NOLAYERS + 2;
  pm.frame.DLZ = in.DLZ;
  pm.clock.YEAR = 1;
  for (int j = 1; j <= in.NOLAYERS; ++j) {
    pm.plant.RDF[j + 1] = in.RDF[j];
    pm.soil.CLAY[j + 1] = in.CLAY[j];
    pm.soil.OC[j + 1] = in.OC[j];
  }
  pm.link.FILEWE = "WE000001";
  ROTHC_INIT(pm, "RC000001");
  WE_INIT(pm);

  const ROTHCREC& rc = pm.carbon.ROTHC;
  EXPECT_EQ(rc.PLANTRESSUM, 4.5);
  for (int m = 1; m <= 12; ++m)
    EXPECT_EQ(rc.TOTALPLANTRESIDUESIN[m], in.ROTHCGEN.GENDECIPLANT[m]);
  for (int j = 1; j <= in.NOLAYERS; ++j) {
    EXPECT_EQ(rc.HUMPOOL[j + 1], in.ROTHC.HUMPOOL[j]);
    EXPECT_EQ(rc.IOMPOOL[j + 1], in.ROTHC.IOMPOOL[j]);
    for (int m = 1; m <= NRMINERALS; ++m) EXPECT_EQ(pm.weathering.WE.MINPOOLS[m][j + 1], in.WE.MINPOOLS[m][j]);
    EXPECT_EQ(pm.weathering.WE.WE_ALPOOL[j + 1], in.WE.WE_ALPOOL[j]);
    EXPECT_EQ(pm.weathering.WE.GIBBSITEPOOL[j + 1], in.WE.GIBBSITEPOOL[j]);
  }

  ROTHC_EXIT(pm);
  WE_EXIT(pm);
  DATAREC& out = *s.DATAYEAROUT;
  out.NOLAYERS = in.NOLAYERS;
  READOUTC(s, "RC000001.out");
  READOUTWE(s, "WE000001.out");
  for (int j = 1; j <= in.NOLAYERS; ++j) {
    // Pools go back in twelve decimals (ton C/ha).
    EXPECT_NEAR(out.ROTHC.HUMPOOL[j], in.ROTHC.HUMPOOL[j], 5e-13);
    EXPECT_NEAR(out.ROTHC.IOMPOOL[j], in.ROTHC.IOMPOOL[j], 5e-13);
    for (int m = 1; m <= NRMINERALS; ++m) EXPECT_EQ(out.WE.MINPOOLS[m][j], in.WE.MINPOOLS[m][j]);
    EXPECT_EQ(out.WE.WE_CAPOOL[j], in.WE.WE_CAPOOL[j]);
    EXPECT_EQ(out.WE.GIBBSITEPOOL[j], in.WE.GIBBSITEPOOL[j]);
  }
}

}  // namespace
}  // namespace kovalin
