// State of the annual cycle that lives between years and between the start
// of the program and the run: year counters, the atmospheric series, the
// climate factors of the year, the series flags and the message prefix.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/constants.h"
#include "model/minerals/physical_weathering.h"
#include "shell/between_years/radiocarbon_decay.h"
#include "shell/between_years/weathering_indices.h"
#include "shell/run/carried_state.h"
#include "shell/run/trace_ring.h"

namespace kovalin {

struct DriverState {
  int IYEAR = 0;        // current simulated year, 1-based
  int GLOBALTIME = 0;   // copy of IYEAR
  int YEARBP = 0;       // years before present of the current year
  int YEARAD = 0;       // calendar year, 1950 - YEARBP
  bool CHEMSTARTED = false;  // a run is in progress
  int GUITRACE = 0;     // tracing of the shell: 1 on
  TraceRing GUILAST100;  // the shell's last 30 trace texts (stored while tracing is on)
  std::string CRASHREPORT;  // the crash message of the last failure (dump), for the host

  // Carried over by a continuation.
  MeasuredVanGenuchten VGN;

  // Atmospheric CO2 partial pressure (bar) of the year and per year before
  // present (1..35000), and the radiocarbon level per year before present
  // (-35000..35000). Start values until a series is imported.
  double PCO2ATM = DEFAULT_PCO2ATM;
  std::vector<double> SERIESPCO2 = std::vector<double>(MAXNOYEARS + 1, DEFAULT_PCO2ATM);
  std::vector<double> D14C_BY_YEAR = std::vector<double>(2 * MAXNOYEARS + 1, 1.0);
  // Radiocarbon ratio of the five carbon pools per compartment after the
  // year's decay (-999 where a pool is empty).
  RadiocarbonRatios FK;
  double& D14C(int yearbp) { return D14C_BY_YEAR.at(yearbp + MAXNOYEARS); }
  double D14C(int yearbp) const { return D14C_BY_YEAR.at(yearbp + MAXNOYEARS); }
  // Names of the last imported radiocarbon and CO2 files.
  std::string D14CFILENAME, CO2FILENAME;

  // Climate of the year and the factors derived from it.
  double YEAR = 0;                  // year number of the climate line
  double PTOT = 0, PETOT = 0;       // annual precipitation and potential evaporation (mm)
  double JANT = 0, JULT = 0;        // January and July mean temperature (degrees C)
  MONTHLY PTOTMONTHLY{}, PETOTMONTHLY{}, AVTEMPMONTHLY{};  // with monthly weather files
  double CORP = 1, CORPE = 1;       // precipitation and evaporation factors
  std::array<double, MAXNOWEEKS + 1> CORT{};  // weekly temperature offsets 1..53
  double FRPINT = 0;                // intercepted fraction of precipitation
  // Slope and wind exposure factors of precipitation and evaporation (1 on
  // a flat, unexposed site).
  double SLOPEWINDFACP = 1, SLOPEWINDFACPE = 1;

  // Events and bioturbation of the year.
  double CURRENTPLOWMIXFRACTION = 0.5;  // mixing fraction of ploughing
  double DTOP = 0, DMAX = 0, DBOT = 0, FRACTOP = 0, FRACMAX = 0, FRACBOT = 0;
  std::string EVENTKEYWORD = "none";    // event of the year
  int NEWCOMPARTMENTS = 0;              // running count of compartments
  int MAXPLUSCOMPARTMENTS = 0;          // most compartments the events give the profile
  double CINPUT = 0;                    // cumulative litter and manure input (ton C/ha)

  bool TURNINGPLOW = false;
  // Series in use after their preparation.
  bool CLIMATEFILE = false, BIOTURBFILE = false, FERTILFILE = false, EVENTSFILE = false;
  // Rate modifiers of the four carbon pools ("FORCED.txt").
  double MINERALFACTORDPM = 1, MINERALFACTORRPM = 1, MINERALFACTORBIO = 1,
         MINERALFACTORHUM = 1;

  // Particle counts of physical weathering per size class and compartment.
  ParticleClasses PW;

  // Weathering indices and reserve in bases of every compartment at the end
  // of the last completed year.
  WeatheringIndices INDICES;
};

}  // namespace kovalin
