// One process-model year (PERCOL) of the example scenario, on the top N
// compartments of its profile (the argument). The full example has 80; a
// shorter profile keeps a run of the benchmark short. Wall time per year is
// the figure of merit: the driver repeats this year for every simulated year.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/bench_support.h"
#include "model/chemistry/chemistry.h"
#include "model/frame/percol.h"
#include "model/minerals/physical_weathering.h"
#include "shell/inputs/carbon_files.h"
#include "shell/inputs/equil_constants_file.h"
#include "shell/run/shell_state.h"
#include "shell/inputs/soft_constants_file.h"
#include "shell/inputs/soil_water_file.h"
#include "shell/between_years/vegetation_of_year.h"
#include "shell/inputs/weathering_files.h"

namespace kovalin {
namespace {

// The example's initial state as the first year of a run, with the year's
// process-model files written as the driver writes them.
std::unique_ptr<ShellState> first_year(const std::filesystem::path& dir, int compartments,
                                       int days = 0, bool clay_and_fragmentation = false) {
  auto st = std::make_unique<ShellState>(dir);
  CHECKSOFTCONSTANTS(*st);
  READDATA(*st, "LoessSoilWater.txt");
  READDATAEQ(*st, "EquilibriumConstants.txt");
  READDATAC(*st, "LoessCarbon.txt");
  READDATAWE(*st, "LoessMineralogy.txt");
  *st->DATAYEARIN = *st->DATAINIT;
  DATAREC& d = *st->DATAYEARIN;
  d.FIRSTYEAR = true;
  d.WATERTABLEDEPTH = 202 * d.DLZ;  // no water table unless an event sets one
  if (compartments > 0 && compartments < d.NOLAYERS) {
    d.NOLAYERS = compartments;
    d.PDEPTH = compartments * d.DLZ;
  }
  if (days > 0) d.CUMT1 = days;
  set_default_vegetation(*st);
  set_crop_of_vegetation(d, *st->DATAINIT);
  WRITEDATAC(*st, "RC000001");
  WRITEDATAWE(*st, "WE000001");
  WRITEDATA(*st, "LC000001");
  ProcessModel& pm = *st->pm;
  pm.link.FILE0 = "LC000001";
  pm.link.FILEWE = "WE000001";
  pm.link.PCO2ATM = 0.00028;
  // Clay migration and physical weathering as a run has them by default
  // (the soft constant's per-hour gradient converted as the driver does).
  st->soft.PW_DTDTPMAX *= 24;
  pm.link.soft = &st->soft;
  pm.link.MACROMICROHPA = st->soft.CLAY_HTHETAMACRO;
  pm.link.CLAYMIGRATIONALLOWED = clay_and_fragmentation;
  pm.link.PHYSWEATHALLOWED = clay_and_fragmentation;
  if (clay_and_fragmentation) {
    init_particle_classes(st->driver.PW, *st->DATAINIT);
    pm.link.PW = &st->driver.PW;
  }
  return st;
}

// Second argument: 1 with clay migration and physical weathering, 0 without.
void BM_ProcessModelYear(benchmark::State& state) {
  const int compartments = static_cast<int>(state.range(0));
  const bool both = state.range(1) != 0;
  bench::ScratchCopy dir("kovalin-bench-year");
  for (auto _ : state) {
    state.PauseTiming();
    auto st = first_year(dir.path(), compartments, 0, both);
    state.ResumeTiming();
    PERCOL(*st->pm);
    benchmark::DoNotOptimize(st->DATAYEAROUT->NOLAYERS);
    state.PauseTiming();
    st.reset();
    state.ResumeTiming();
  }
  state.counters["compartments"] = compartments;
}
BENCHMARK(BM_ProcessModelYear)
    ->Args({24, 0})
    ->Args({24, 1})
    ->Args({80, 0})
    ->Args({80, 1})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

// The chemical equilibration of the whole profile (all compartments), as the
// daily loop calls it every chemistry interval, on the state after the first
// days of the year. Each iteration equilibrates the state the previous one
// left, as the year does.
void BM_EquilibrateProfile(benchmark::State& state) {
  bench::ScratchCopy dir("kovalin-bench-chem");
  auto st = first_year(dir.path(), 0, 10);
  ProcessModel& pm = *st->pm;
  PERCOL(pm);
  pm.chem.NN1 = 0;
  for (auto _ : state) {
    equilibrate_nodes(pm, 2, pm.KK - 1);
    benchmark::DoNotOptimize(pm.chem.PH[2]);
  }
  state.counters["compartments"] = pm.KK - 2;
}
BENCHMARK(BM_EquilibrateProfile)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace kovalin

BENCHMARK_MAIN();
