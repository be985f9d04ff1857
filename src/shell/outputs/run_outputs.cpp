/*
 * Gathers the facts the monitor file reports about a run and drives the output files through its
 * years. The annual files are opened once before the first year, while daily files are opened and
 * closed within a year. In between, the process model holds a raw pointer to the daily writer
 * owned here. The line writers read the shell state at the moment of the call, so their place in
 * the annual cycle decides which stage of the year a line shows.
 */
#include "shell/outputs/run_outputs.h"

#include "shell/outputs/litter_and_particle_files.h"

#ifndef KOVALIN_VERSION
// A build that sets this must supply a quoted string, because run_record_line joins it to its
// neighbours as adjacent literals.
#define KOVALIN_VERSION "unknown"
#endif
#ifndef KOVALIN_BUILD_TYPE
#define KOVALIN_BUILD_TYPE "unknown"
#endif

namespace kovalin {

RunDescription describe_run(const ShellState& st, const RunSettings& set, bool continuation) {
  const DriverState& dv = st.driver;
  const DATAREC& init = *st.DATAINIT;
  RunDescription d;
  d.years = set.years;
  d.soil_file = st.FIRSTSOILFILENAME;
  d.equil_file = st.FIRSTEQFILENAME;
  d.weathering_file = st.FIRSTWEATHERFILENAME;
  d.carbon_file = st.FIRSTCARBONFILENAME;
  d.continuation = continuation;
  d.bioturbation = dv.BIOTURBFILE;
  d.climate = dv.CLIMATEFILE;
  d.fertilization = dv.FERTILFILE;
  d.events = dv.EVENTSFILE;
  d.batch_mode = set.batch_mode;
  d.IFLOW = init.IFLOW;
  d.DLZ = init.DLZ;
  d.RHO = st.DATAYEARIN->RHO;
  // There is no default branch: a choice added to BBCChoice without a case here would leave
  // bbc_item empty.
  switch (set.bbc) {
    case BBCChoice::AlwaysFree: d.bbc_item = "Always free "; break;
    case BBCChoice::AlwaysZero: d.bbc_item = "Always zero "; break;
    case BBCChoice::FreeIfSurplus: d.bbc_item = "Only free if precip surplus"; break;
    case BBCChoice::None: d.bbc_item = "as in the soil & water file"; break;
  }
  // Relies on the enumerators having the codes that RunDescription documents for salt_loss (0, 1
  // and 2).
  d.salt_loss = static_cast<int>(set.salt_loss);
  d.clay_migration = set.clay_migration;
  d.phys_weathering = set.phys_weathering;
  d.special_climate = set.special_climate;
  d.monthly_temperature = set.monthly_temperature;
  d.monthly_precipitation = set.monthly_precipitation;
  d.monthly_evaporation = set.monthly_evaporation;
  // The site values the run is made with: in batch mode those of the
  // initial record, otherwise the settings, which the run then stores.
  d.slope = set.batch_mode ? init.SLOPE : set.slope_angle;
  d.upslope_bearing = set.batch_mode ? init.UPSLOPEBEARING : set.slope_bearing;
  d.downwind_bearing = set.batch_mode ? init.DOWNWINDBEARING : set.wind_bearing;
  d.latitude = set.batch_mode ? init.LATITUDE : set.latitude;
  return d;
}

// Without build macros and without a host record the line is "Run record: Kovalin unknown (unknown
// build)".
std::string run_record_line(const RunSettings& set) {
  std::string line = "Run record: Kovalin " KOVALIN_VERSION " (" KOVALIN_BUILD_TYPE " build)";
  if (!set.run_record.empty()) line += "; " + set.run_record;
  return line;
}

RunOutputs::~RunOutputs() {
  // A year that ends in an exception skips close_daily_year. The process model belongs to the
  // shell state and outlives this object, so its pointer must not survive daily_.
  if (linked_) linked_->DAILY = nullptr;
}

void RunOutputs::open(ShellState& st, int years) {
  open_psd(psd_, st.dir);
  open_ectorganic(ectorganic_, st.dir);
  // The row count is fixed here for the whole run, so MAXPLUSCOMPARTMENTS must be settled before
  // this call.
  time_depth_.open(st.dir, st.driver.MAXPLUSCOMPARTMENTS, years, st.DATAINIT->DLZ);
}

void RunOutputs::open_daily_year(ShellState& st, int year,
                                 const std::vector<std::string>& selected) {
  st.log.SINGLETRACEWRITELN("Entering AssignDailyTDD (header of file with daily diagrams)");
  daily_.open_year(st.dir, year, selected, st.driver.MAXPLUSCOMPARTMENTS, st.DATAINIT->DLZ);
  st.pm->link.DAILY = &daily_;
  // Remembered so that the destructor can undo the link without access to the shell state.
  linked_ = &st.pm->link;
  st.log.SINGLETRACEWRITELN("Leaving AssignDailyTDD (header of file with daily diagrams)");
}

void RunOutputs::close_daily_year(ShellState& st) {
  st.log.SINGLETRACEWRITELN("Entering CloseDailyTDD (close file with daily diagrams)");
  // Unlinked before the files close, so the process model does not point at a closed writer.
  st.pm->link.DAILY = nullptr;
  linked_ = nullptr;
  daily_.close_year();
  st.log.SINGLETRACEWRITELN("Leaving CloseDailyTDD (close file with daily diagrams)");
}

void RunOutputs::psd_line(ShellState& st, int year, bool physweath) {
  write_psd_line(psd_, year, st.driver.PW, st.DATAYEAROUT->NOLAYERS, physweath);
}

void RunOutputs::ectorganic_line(ShellState& st, int year) {
  write_ectorganic_line(ectorganic_, year, *st.DATAYEAROUT, st.driver.PCO2ATM, st.driver.CINPUT);
}

void RunOutputs::time_depth_line(ShellState& st) {
  st.log.SINGLETRACEWRITELN("Entering WriteTimeDepth");
  // Holds pointers into the live state, not copies, so it serves this one call only.
  YearEndSources s;
  s.out = st.DATAYEAROUT.get();
  s.PHLAB = &st.PHLAB;
  s.FK = &st.driver.FK;
  s.vgn = &st.pm->hyd;
  s.YEARAD = st.driver.YEARAD;
  const WeatheringIndices& wi = st.driver.INDICES;
  s.CIA = &wi.CIA;
  s.INDEXB = &wi.INDEXB;
  s.CIW = &wi.CIW;
  s.PIA = &wi.PIA;
  s.WI = &wi.WI;
  s.CPA = &wi.CPA;
  s.TRB = &wi.TRB;
  time_depth_.write_year(s);
  st.log.SINGLETRACEWRITELN("Leaving WriteTimeDepth");
}

void RunOutputs::close() {
  // Does not clear the process model's pointer; close_daily_year or the destructor does that.
  daily_.close_year();
  time_depth_.close();
  if (ectorganic_.is_open()) ectorganic_.close();
  if (psd_.is_open()) psd_.close();
}

}  // namespace kovalin
