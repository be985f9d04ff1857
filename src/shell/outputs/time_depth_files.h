// The annual time-depth files: one file per output variable, one line per
// simulated year, one column per compartment row from the highest surface
// the run reaches (MAXPLUSCOMPARTMENTS rows) down to the bottom of the
// profile. A year's line is flushed when the year ends, so an interrupted
// run keeps every finished year.
#pragma once

#include <array>
#include <filesystem>

#include "core/constants.h"
#include "core/textio.h"
#include "model/datarec.h"
#include "model/water/hydraulics_state.h"
#include "shell/between_years/radiocarbon_decay.h"
#include "shell/outputs/output_variables.h"

namespace kovalin {

// Value written where a quantity is absent.
constexpr double ABSENT = -999;

// Where the values of a year's line come from.
struct YearEndSources {
  // End state of the year; the texture of the mineral fine earth
  // (KLEI2, SILT2, ZAND2), PARDEN, POROSITY and VOLPERCCLAY computed for
  // the line are stored into it.
  DATAREC* out = nullptr;
  const PROFILE* PHLAB = nullptr;          // laboratory pH by compartment
  const RadiocarbonRatios* FK = nullptr;   // radiocarbon ratio of every pool after the decay
  // Van Genuchten parameters of the year's process model by node
  // (compartment j is node j + 1); null when no process model ran.
  const VanGenuchtenParams* vgn = nullptr;
  int YEARAD = 1949;                       // calendar year of the simulated year
  // Weathering indices and the total reserve in bases by compartment; null
  // while they are not computed (their columns then hold -999).
  const PROFILE* CIA = nullptr;
  const PROFILE* INDEXB = nullptr;
  const PROFILE* CIW = nullptr;
  const PROFILE* PIA = nullptr;
  const PROFILE* WI = nullptr;
  const PROFILE* CPA = nullptr;
  const PROFILE* TRB = nullptr;
};

using RowValues = std::array<double, NOUTPUTVARIABLES + 1>;

// Water held between the suctions of 101.9744 cm and 16161.85781 cm
// (field capacity and wilting point) by a van Genuchten retention curve
// (alpha in 1/cm); ABSENT for parameters that describe no curve (n <= 1,
// alpha <= 0).
double available_water(double alpha, double n, double theta_s, double theta_r);

// The 88 values of compartment j in variable order; the computed texture,
// porosity and clay volume are stored into s.out and the plant-available
// water into `availablewater`.
RowValues annual_values(const YearEndSources& s, int j, PROFILE& availablewater);

class TimeDepthFiles {
 public:
  // Creates the 88 files in `dir` with their three header lines: the
  // number of rows (MAXPLUSCOMPARTMENTS), the number of years and the
  // compartment thickness (mm).
  void open(const std::filesystem::path& dir, int MAXPLUSCOMPARTMENTS, int years, double DLZ);
  bool is_open() const { return max_rows_ > 0; }
  // WRITETIMEDEPTH: the line of the year in every file; rows above the
  // surface hold "-999 ". The files are flushed.
  void write_year(const YearEndSources& s);
  void close();
  // Plant-available water of the last year by compartment.
  const PROFILE& AVAILABLEWATER() const { return availablewater_; }

 private:
  std::array<TextWriter, NOUTPUTVARIABLES + 1> files_;
  int max_rows_ = 0;
  PROFILE availablewater_{};
};

// The three header lines of a time-depth file: `rows` columns, `lines`
// lines (years; in a daily file days) and the compartment thickness.
void write_time_depth_header(TextWriter& f, int rows, const std::string& lines_text, double DLZ,
                             const std::string& units);

}  // namespace kovalin
