// The phases of a process-model day and of its time steps, in the order
// run_day and run_step call them. Each phase works on the whole state; the
// comments say what it reads and what it leaves behind for the next one.
#pragma once

#include "model/process_model.h"

namespace kovalin {

// ------------------------------------------------------------- the day

// TIMDAY, R20 and TIME at the start of the day; the week of the weather
// table and, with a varying water table (BBC 5), the week's bottom head.
void start_day_clock(ProcessModel& pm);
// Week of the water-table table WTDEP for the current day: days 1-7 are
// week 1 (the weather week WEEK is rounded and starts half a week earlier).
int water_table_week(const ProcessModel& pm);
// The daily log line (unless the summary is monthly).
void log_day(ProcessModel& pm);
// Planting and harvest, plant growth and automatic irrigation.
void grow_plants(ProcessModel& pm);
// Carbon turnover, soil-air CO2 and mineral weathering of the day.
void turn_over_carbon_and_minerals(ProcessModel& pm);
// The root-zone segment and the day's potential evaporation and
// transpiration.
void potential_rates(ProcessModel& pm);
// A broadcast application due today enters the top compartments.
void apply_broadcast(ProcessModel& pm);
// Capacity option: the day's runoff, conductivities and potential rates.
void prepare_capacity_day(ProcessModel& pm);
// Raises a numerical failure (NumericError) naming the day, the compartment
// and the quantity when the state holds a value that is not finite: such a
// value would spread silently and be written into the year's files.
void check_state_finite(const ProcessModel& pm);
// End of the day: the check of the state, progress and window refresh, and
// the daily time-depth lines when they are written.
void end_day(ProcessModel& pm);

// ------------------------------------------------------------ the step

// DELT and TIMDAY of the step (TSTEP, or one step per day with the capacity
// option); RSUME.
void choose_step_length(ProcessModel& pm);
// Varying bottom head (BBC 5): the head below the profile for this step.
void move_bottom_boundary(ProcessModel& pm);
// Potential rates and root water uptake A of the step.
void take_up_water(ProcessModel& pm);
// Water flow of the step: FLUX, FLXDEN, W and H (Richards option), or the
// fluxes of steady-state flow.
void flow_water(ProcessModel& pm);
// Heat flow, once per tenth of a day, physical weathering after it, and the
// temperature sums.
void conduct_heat(ProcessModel& pm);
// Solute uptake, clay dispersion and splash, the concentration of the
// infiltrating water, transport, clay deposition and the mixing cell.
// Returns the water that entered through the surface (mm).
double transport_solutes(ProcessModel& pm);
// Chemical equilibrium every ITERCH steps (every step with the capacity
// option, which also runs CALFC here).
void equilibrate_chemistry(ProcessModel& pm);
// Booking of an application in progress against the ponded water; at its
// end the runoff and the next application.
void pond_and_run_off(ProcessModel& pm);
// TIME at the end of the step.
void advance_step_clock(ProcessModel& pm);
// The print decision and the main report.
void print_main_report(ProcessModel& pm);
// The main report when a print is due (ITIME_TO_PRINT): the profile in
// equilibrium (on a copy of the chemistry) and the balances.
void print_if_due(ProcessModel& pm);
// The end-of-step water contents and potentials become the start values of
// the next step.
void carry_over_step(ProcessModel& pm);
// Sets IEND_OF_DAY when the day is complete; then the next date, the frozen
// depth and the monthly print flag; on the period's last day a due print.
void end_day_if_complete(ProcessModel& pm);
// Summary and breakthrough accumulation and their lines.
void write_summary_files(ProcessModel& pm);

// Application rate (mm/d) that means a ponded surface taking the water as
// fast as the soil accepts it.
constexpr double PONDED_RATE = 999.9;

// Loads application IRRNO (start, rate, amount, concentrations); rate 0 (all
// at once) becomes a ponded application.
void load_application(ProcessModel& pm);

}  // namespace kovalin
