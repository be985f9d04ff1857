/*
 * Turns the run's shell state into signals that carry their own copies of the data, so a receiver
 * can draw without touching the state. SCREENOUTPUT0 emits the panel set-up and SCREENOUTPUT1 one
 * year's values from fill_screen_data. Both cut the selection to its first six names, which keeps
 * values[n] matched to variables[n].
 */
#include "ui/run_worker.h"

#include <algorithm>

#include "ui/screen_variables.h"

namespace kovalin {

ScreenYear fill_screen_data(const ShellState& st, const std::vector<std::string>& variables,
                            int year) {
  ScreenYear y;
  y.year = year;
  const DATAREC& out = *st.DATAYEAROUT;
  // Same limits as in screen_rows, so rows[j] exists for every j used below.
  y.NOLAYERS = std::clamp(out.NOLAYERS, 0, MAXLAYERS);
  ScreenSource src;
  src.out = &out;
  src.PHLAB = &st.PHLAB;
  src.pm = st.pm.get();
  src.FK = &st.driver.FK;
  src.INDICES = &st.driver.INDICES;
  src.YEARAD = st.driver.YEARAD;
  const std::vector<RowValues> rows = screen_rows(src);
  for (const std::string& name : variables) {
    // An unknown name gives 0 and a column of zeros, so the later panels keep their places.
    const int k = screen_variable_number(name);
    std::vector<double> v(static_cast<size_t>(y.NOLAYERS));
    for (int j = 1; j <= y.NOLAYERS; ++j)
      v[static_cast<size_t>(j - 1)] = k ? rows[static_cast<size_t>(j)][static_cast<size_t>(k)] : 0;
    y.values.push_back(std::move(v));
  }
  return y;
}

QtRunHost::QtRunHost(ShellState& st, RunSettings settings)
    : st_(st), settings_(std::move(settings)) {
  daily_tdd_.store(settings_.daily_tdd);
  // Qt can queue these structures between threads only once their types are registered.
  qRegisterMetaType<kovalin::ScreenStart>();
  qRegisterMetaType<kovalin::ScreenYear>();
}

RunSettings QtRunHost::settings() const {
  RunSettings s = settings_;
  s.daily_tdd = daily_tdd_.load();
  return s;
}

void QtRunHost::SCREENOUTPUT0() {
  ScreenStart s;
  s.variables = settings_.screen_variables;
  if (s.variables.size() > 6) s.variables.resize(6);
  s.years = settings_.years;
  s.MAXPLUSCOMPARTMENTS = std::max(st_.driver.MAXPLUSCOMPARTMENTS, st_.DATAINIT->NOLAYERS);
  s.DLZ = st_.DATAINIT->DLZ;
  emit screenStart(s);
}

void QtRunHost::SCREENOUTPUT1(int year) {
  std::vector<std::string> v = settings_.screen_variables;
  if (v.size() > 6) v.resize(6);
  emit screenYear(fill_screen_data(st_, v, year));
}

void RunThread::run() { outcome_ = BTTNRUNCLICK(st_, host_); }

}  // namespace kovalin
