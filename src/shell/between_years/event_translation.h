// The event of a year turned into changes of the profile before the year's
// input files are written: erosion, deposition, a water table, ploughing
// settings, slash-and-burn.
#pragma once

#include <string>

namespace kovalin {

struct ShellState;

// The 49 values of a deposition line.
struct DepositedMaterial {
  double clay = 0, silt = 0, oc = 0, rho = 0, moisture = 0, calcite = 0, gypsum = 0, pco2 = 0;
  double sol[12]{};     // solution species 1..7, 12..16
  double exch[6]{};     // exchangeable species 1..4, 10, 12
  double cec = 0;
  double sc[5]{};       // SC1, SC2, SC3, SC7, SC8
  double minerals[17]{};  // albite .. fayalite, gibbsite, amorphite, otherite (order of the line)
};
// Reads the 49 numbers; throws InOutError when fewer are given.
DepositedMaterial parse_deposition(const std::string& rest);

// Applies the event of year `year` (1 = first simulated year) with keyword
// and compartment count n and the line's own values. Returns false when the
// event cannot be applied (it then changes nothing and a message says why).
bool apply_event(ShellState& st, int year, const std::string& keyword, long long n,
                 const std::string& rest);

// Slash-and-burn over compartments 1..n with the shares of the burnt
// carbon lost to the air, turned into inert organic matter and into humus.
void slash_burn(ShellState& st, int n, double f_atm, double f_iom, double f_hum);

// Measured van Genuchten parameters of compartments 1..n from the file named
// in `rest` (first line skipped, then theta_s, theta_r, alpha (1/cm), n,
// gamma, Ks (mm/d) per compartment) into the driver's measured parameters;
// those compartments use them from this year on, the others the prediction
// from their texture. A missing file is a message and changes nothing
// (returns false); a short file or a value outside its range is an input
// failure. Parameters beyond the profile's compartments are not used.
bool vgn_change(ShellState& st, long long n, const std::string& rest);

// Deposits n compartments of the given material on top of the profile.
bool deposit(ShellState& st, int n, const DepositedMaterial& m);

}  // namespace kovalin
