// Clay migration over several years in a short, decalcified column made
// from the example loess: clay leaves the top compartments and accumulates
// below them (the start of an argic horizon), and the clay of the profile
// plus the clay carried out through its bottom stays the clay it started
// with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "model/frame/percol.h"
#include "shell/between_years/vegetation_of_year.h"
#include "shell/inputs/carbon_files.h"
#include "shell/inputs/equil_constants_file.h"
#include "shell/inputs/soft_constants_file.h"
#include "shell/inputs/soil_water_file.h"
#include "shell/inputs/weathering_files.h"
#include "shell/run/shell_state.h"
#include "support/test_support.h"

namespace kovalin {
namespace {

constexpr int kCompartments = 12;  // 300 mm of 25 mm compartments
constexpr int kYears = 4;

TEST(ClayColumn, DecalcifiedColumnFormsAClayBulgeAndKeepsItsClay) {
  test::ScratchDir dir{"kovalin-clay"};
  std::filesystem::copy(test::example_dir(), dir.path(),
                        std::filesystem::copy_options::recursive |
                            std::filesystem::copy_options::overwrite_existing);
  ShellState st(dir.path());
  CHECKSOFTCONSTANTS(st);
  READDATA(st, "LoessSoilWater.txt");
  READDATAEQ(st, "EquilibriumConstants.txt");
  READDATAC(st, "LoessCarbon.txt");
  READDATAWE(st, "LoessMineralogy.txt");
  DATAREC& in = *st.DATAYEARIN;
  in = *st.DATAINIT;
  in.FIRSTYEAR = true;
  in.NOLAYERS = kCompartments;
  in.PDEPTH = kCompartments * in.DLZ;
  // Decalcified: no calcite or gypsum left and a dilute soil solution, as
  // after the carbonates have been leached from the upper profile.
  for (int k = 1; k <= kCompartments; ++k) {
    in.CALCITEA[k] = 0;
    in.GYPA[k] = 0;
    for (int s = 1; s <= NCHEM; ++s) in.SEA[s][k] *= 0.05;
  }
  set_default_vegetation(st);
  set_crop_of_vegetation(in, *st.DATAINIT);

  ProcessModel& pm = *st.pm;
  pm.link.CLAYMIGRATIONALLOWED = true;
  pm.link.PHYSWEATHALLOWED = false;  // no clay produced from silt here
  pm.link.MACROMICROHPA = st.soft.CLAY_HTHETAMACRO;

  PROFILE start{};
  double clay0 = 0;
  for (int k = 1; k <= kCompartments; ++k) {
    start[k] = in.CLAYM[k];
    clay0 += start[k];
  }
  double leached = 0;
  for (int year = 1; year <= kYears; ++year) {
    char n[8];
    std::snprintf(n, sizeof n, "%06d", year);
    in.WATERTABLEDEPTH = 202 * in.DLZ;
    WRITEDATAC(st, std::string("RC") + n);
    WRITEDATAWE(st, std::string("WE") + n);
    WRITEDATA(st, std::string("LC") + n);
    pm.link.FILE0 = std::string("LC") + n;
    pm.link.FILEWE = std::string("WE") + n;
    pm.link.PCO2ATM = 0.00028;
    pm.link.IYEAR = year;
    PERCOL(pm);
    READOUTC(st, std::string("RC") + n + ".out");
    READOUTWE(st, std::string("WE") + n + ".out");
    leached += pm.clay.LEACHED;
    DATAREC& out = *st.DATAYEAROUT;
    if (year == 1) {
      out.NN1 = 0;
      out.PRIOR = 2;
    }
    in = out;
    in.FIRSTYEAR = false;
  }

  double clay = 0;
  int deepest_loss = 0, gain_below = 0;
  std::string profile;
  for (int k = 1; k <= kCompartments; ++k) {
    clay += in.CLAYM[k];
    profile += std::to_string(k) + ": " + std::to_string(in.CLAYM[k] / start[k]) + "\n";
  }
  // Clay leaves the top compartments ...
  EXPECT_LT(in.CLAYM[1], start[1] * 0.999) << profile;
  EXPECT_LT(in.CLAYM[2], start[2]) << profile;
  for (int k = 1; k <= kCompartments; ++k)
    if (in.CLAYM[k] < start[k]) deepest_loss = k;
  // ... and accumulates in a bulge beneath them.
  int peak = 0;
  double peak_gain = 0;
  for (int k = 2; k <= kCompartments; ++k)
    if (in.CLAYM[k] - start[k] > peak_gain) {
      peak_gain = in.CLAYM[k] - start[k];
      peak = k;
    }
  for (int k = 1; k <= kCompartments; ++k)
    if (in.CLAYM[k] > start[k]) ++gain_below;
  EXPECT_GT(peak, 2) << profile;
  EXPECT_GT(peak_gain, 0.0) << profile;
  EXPECT_GT(gain_below, 0) << profile;
  EXPECT_LT(in.CLAYM[1] / start[1], in.CLAYM[peak] / start[peak]) << profile;
  (void)deepest_loss;
  // The clay percentages of the hand-back follow the masses.
  for (int k = 1; k <= kCompartments; ++k)
    EXPECT_NEAR(in.CLAY[k], 100 * in.CLAYM[k] / (in.RHO[k] * in.DLZ), 1e-9) << k;
  // Clay balance of the column: profile + out through the bottom = start.
  EXPECT_NEAR(clay + leached, clay0, 1e-6 * clay0) << "leached " << leached;
  std::printf("clay column after %d years (end/start clay per compartment):\n%s", kYears,
              profile.c_str());
}

}  // namespace
}  // namespace kovalin
