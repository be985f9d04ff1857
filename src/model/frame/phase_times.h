// Wall-clock time spent in each process of the daily model, summed over a
// run, for benchmarks (kovalin-run --phase-times). Measuring changes nothing
// in the simulation; without a PhaseTimes linked nothing is measured.
#pragma once

#include <array>
#include <chrono>

namespace kovalin {

struct PhaseTimes {
  enum Process {
    kPlants,        // plant growth, irrigation, potential rates
    kCarbon,        // carbon turnover, soil-air CO2, mineral weathering
    kUptake,        // step length, bottom boundary, root water uptake
    kWaterFlow,     // water flow
    kHeat,          // heat flow
    kSolutes,       // solute uptake and transport
    kChemistry,     // chemical equilibrium and exchange
    kBudgets,       // budgets, ponding, reports, summary files, step hand-over
    kCount
  };
  static constexpr const char* kNames[kCount] = {
      "plants", "carbon, CO2 and weathering", "water uptake", "water flow", "heat",
      "solute transport", "chemistry", "budgets and reports"};
  std::array<double, kCount> seconds{};  // summed wall-clock time
};

// Adds the time since the last lap to a process; does nothing without times.
class PhaseTimer {
 public:
  explicit PhaseTimer(PhaseTimes* t) : t_(t) {
    if (t_) last_ = std::chrono::steady_clock::now();
  }
  void lap(PhaseTimes::Process p) {
    if (!t_) return;
    const auto now = std::chrono::steady_clock::now();
    t_->seconds[p] += std::chrono::duration<double>(now - last_).count();
    last_ = now;
  }

 private:
  PhaseTimes* t_;
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace kovalin
