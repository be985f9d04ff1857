// Whole runs of the example scenario through the annual cycle driver, as
// the headless runner starts them from the scenario's batch file: the rate
// in simulated years per second ("years_per_second"), including what a run
// does between the years (writing and reading the year files, the monitor
// file). The argument is the number of years; each year runs the full
// process-model year.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/bench_support.h"
#include "shell/run/annual_cycle.h"
#include "shell/run/batch_file.h"
#include "shell/run/run_host.h"
#include "shell/run/run_settings.h"
#include "shell/run/shell_state.h"

namespace kovalin {
namespace {

class QuietHost : public RunHost {
 public:
  explicit QuietHost(RunSettings s) : settings_(std::move(s)) {}
  RunSettings settings() const override { return settings_; }

 private:
  RunSettings settings_;
};

void BM_WholeRun(benchmark::State& state) {
  const int years = static_cast<int>(state.range(0));
  int done = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto dir = std::make_unique<bench::ScratchCopy>("kovalin-bench-run");
    RunOutcome out;
    {
      ShellState st(dir->path());
      RunSettings settings;
      start_up(st);
      BATCHMODE(st, settings);
      settings.years = years;
      QuietHost host(settings);
      state.ResumeTiming();
      out = BTTNRUNCLICK(st, host);
      state.PauseTiming();
    }
    dir.reset();
    state.ResumeTiming();
    if (!out.ok) {
      state.SkipWithError(("run failed: " + out.message + " " + out.detail).c_str());
      break;
    }
    done += out.years_done;
  }
  state.counters["years_per_second"] =
      benchmark::Counter(static_cast<double>(done), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WholeRun)->Arg(2)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace kovalin

BENCHMARK_MAIN();
