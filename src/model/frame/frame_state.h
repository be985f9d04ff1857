// State of the process-model frame: its files, the calendar and time step,
// the settings of the year, the frame's control flags and report
// accumulators, and the soil of each node.
#pragma once

#include <array>
#include <string>

#include "core/constants.h"
#include "core/textio.h"

namespace kovalin {

// Report files, their names and the ring of the last log lines.
struct FrameIO {
  // Report files of the year (names from FILE0)
  TextWriter F11;  // main report ".OUT"
  TextWriter F12;  // summary file ".SUM"
  TextWriter F13;  // breakthrough file ".BTC"
  TextWriter F45;  // record of automatic irrigations ".IRR"
  TextWriter F15;  // salt profiles ".sal"
  TextWriter F16;  // water profiles ".wat"
  TextWriter F17;  // matric-potential profiles ".mat"
  TextWriter FLOG;  // log of the process model "PERCOL.log"
  TextWriter FTMP;  // diagnostic dump "tmpdmp.txt" (appended to)
  // True while the file of the same number is open (BF40: the irrigation
  // criteria file F40 of the plants; BFLOG: FLOG)
  bool BF11 = false, BF12 = false, BF13 = false, BF45 = false, BF15 = false,
       BF16 = false, BF17 = false, BF40 = false, BFLOG = false;
  // Names of the report files and of the irrigation criteria file
  std::string OUTNAME, SUMNAME, BTCNAME, IRRNAME, SCHNAME, SALNAME, WATNAME, MATNAME;
  std::array<std::string, 31> LAST100{};  // ring of the last 30 trace lines, 1..30
  int COUNT10 = 1;  // count of ring writes modulo 900; its remainder mod 30 picks the next slot
};

// Calendar and time step.
struct Clock {
  int DAY1 = 1;   // first day of the period (1 after loading)
  int CUMT = 0;   // number of days of the period
  int DAY = 0;    // current day, 1..CUMT
  int ADAY = 0, AMONTH = 0, AYEAR = 0;  // calendar date of the first day (day, month, two-digit year)
  int DAYM = 0, MONTH = 0, YEAR = 0;    // calendar date of the current day (day of month, month, two-digit year)
  int WEEK = 0;   // week of the current day (1..53)
  int WEEKO = 0;  // week of the last bottom-potential update (BBC 5)
  int IM = 0, IY = 0;  // month and year of the last monthly print or summary line
  int OLDMONTH = 1;    // month whose carbon-turnover temperature sums get the heat steps (stays 1)
  int NYC = 0;    // number of cycles: times the period is repeated
  int CYCNO = 0;  // current cycle, 1..NYC
  int IDATE = 0;  // date format: 1 MMDDYY, 2 DDMMYY
  // Time step
  double TIME = 0;       // elapsed time: day number minus 1 plus the fraction of the day done (d)
  double TIMDAY = 0;     // fraction of the current day done (d)
  double TIMDAYOLD = 0;  // TIMDAY at the start of the step (d)
  double DELT = 0;       // current step (d)
  double DELM = 0;       // largest step (d)
  double CONQ = 0.01;    // largest water flux of a step as a fraction of DLZ (-)
  double FMAX = 0;       // largest absolute internode flux density of the last step (mm/d)
  int ITERCH = 0;  // water-flow steps between chemical equilibrations
  int FLAGC = 0;   // steps since the last equilibration (counts up to ITERCH)
};

// Flags and settings of the year, frame control and report accumulators.
struct FrameState {
  // Flags of the year
  bool EXTERNALCALL = false;  // true: no lines to "PERCOL.log" (set by the driver before the run; each year clears it)
  int TYPECHEM = 2;  // chemistry option: 2 equilibrium chemistry with exchange (the only one in use)
  bool DIMOK = true;  // false after a failed dimension check of the loader
  bool OK14C = true;  // radiocarbon is followed in the carbon pools
  int IAUTOIRRG = 0;  // 1 once the header of the automatic-irrigation record is written
  int IFGTEM = 1;     // 1: heat flow runs, once each time a step crosses a tenth of the day
  // Settings of the year (loaded from DATAYEARIN)
  double PDEPTH = 0;   // profile depth (mm)
  double DLZ = 0;      // thickness of each compartment (mm)
  double ABBPOT = 0;   // water-table depth as given (BBC 1) (mm)
  double THETA1 = 0;   // water content of steady-state flow (-; 999: saturated)
  double FWBTC = 0;    // drainage between two lines of the breakthrough file (mm)
  double NSUM = 0;     // interval between summary lines (d; 999: one a calendar month)
  int BBC = 0;         // bottom condition: 1 water table, 2 free drainage, 3 zero flux, 4 lysimeter, 5 varying head
  int IFLOW = 0;       // water flow: 1 Richards equation, 2 capacity model, 3 steady state
  int IFILE = 0;       // report files: 2 adds .SUM, 3 .BTC, 4 .sal/.wat/.mat
  int UNITS = 0;       // unit option of the profile tables of the main report (1 or 2)
  int R54 = 0;         // carried through the record; no process reads it
  int PRNTOP = 0;      // print option: 1 every step, 2 at an interval, 3 at listed times
  int PRINT = 0;       // print interval (d; 999: each calendar month) for option 2
  int NPRINT = 0;      // number of listed print times (option 3)
  int PRNTAB = 0;      // detail of the main report: 1 adds the profile table, 2 the crop and exchange table
  int INITFLG = 0;     // 1: restart the balances after every print; 0: keep them for the year
  int IFOURTH_LAYER = 0;  // fourth summary segment: 1 root zone, 2 profile, 3 depth 3 to bottom, 4 to the first wet node
  int PRIOR = 0;       // start water profile given as 1 water contents or 2 potentials
  std::array<int, 5> ND{};  // 1..4, summary segment bottom nodes
  double DEP1 = 0, DEP2 = 0, DEP3 = 0;  // depths of the summary segment bottoms 1..3 (mm)
  std::array<double, MAXNOPRINTS + 1> PRTIME{};      // listed print times, 1..NPRINT (day of the period)
  std::array<double, MAXNOPRINTS + 1> FRAC1PRINT{};  // fraction of the day of each listed print (-; not used)
  double RHOS1 = 0;  // particle density of silt and sand (kg/dm3)
  double RHOS2 = 0;  // particle density of clay (kg/dm3)
  double RHOS3 = 0;  // particle density of organic matter (kg/dm3)
  double WATERTABLEDEPTH = 0;  // water-table depth from the events (mm; 999: very deep)
  double ROCN2 = 0;    // runoff curve number CN2 (-)
  double ROSLOPE = 0;  // slope that adjusts CN2 (%)
  double CELLW = 0;    // water depth of the mixing cell below the profile (mm; 0: no cell)
  int ICULT = 0;       // number of cultivations
  // Frame control
  int IINITIALIZE = 0;     // 1: restart the cumulative balances at the next step
  int ITIME_TO_PRINT = 0;  // 1: print the main report in this step
  int IEND_OF_DAY = 0;     // 1: the current step ends the day
  int N1PRT = 0;           // 0 until the first step of the year is done
  int NPRIN = 0;           // index of the next listed print time (option 3)
  int IFGSUM = 0;          // 1 when the summary file is written
  int IFLG2 = 0;           // steps since the last restart with tiny steps (they grow by 20 % each)
  int IFLG3 = 0;           // 1 while steps grow after an application or seepage start
  int FGS = 0;             // cleared at the start of a cycle; not read
  double IFGBTC = 0;  // 1 when the breakthrough file is written, else 0
  double R24 = 0;     // day of the last interval print (option 2) (d)
  double RSUME = 0;   // time since the last summary line (d)
  double R9 = 0;      // bottom condition of the step: 1 fixed head, 2 free drainage, 3 zero flux, else as BBC
  double R20 = 0;     // time since the last whole DELM interval of the day (d)
  double R30 = 0;     // 1 when the last step was a whole DELM, else 2 (not read by the model)
  std::array<double, 25> RR{};  // summary accumulators RR1..RR24 (RR[1]..RR[24])
  // Summary-file interval accumulators (segments 1..4)
  std::array<double, 5> TH{};        // time-integrated water of segment j (mm d)
  std::array<double, 5> TCALCITE{};  // time-integrated calcite of segment j (mmol/m2 d)
  std::array<double, 5> TGYPSUM{};   // time-integrated gypsum of segment j (mmol/m2 d)
  std::array<std::array<double, 5>, 10> TSE{};  // [species 1..9][segment] time-integrated totals (mmol/m2 d)
  RMM FSE{};    // leaching of each species since the last summary line (mmol/m2; not read)
  RMM WSFER{};  // cleared with the summary accumulators; not read
  bool SUMHEADER = false, BTCHEADER = false;  // header lines written
};

// Soil of each node: texture, organic carbon, density and retention
// parameters [node 1..KK; node k+1 holds compartment k].
struct SoilState {
  RLL CLAY{}, SILT{}, SAND{};  // texture, mass % of the fine earth
  RLL OC{};                    // organic carbon, mass %
  // Masses in the compartment over 1 m2 (kg/m2)
  RLL CLAYM{}, SILTM{}, SANDM{}, FINESANDM{}, OCM{};
  IPROFILE MODRET{};  // nonzero: hydraulic parameters predicted by the pedotransfer function
  RLL AW{};   // water content at the start of the year (-)
  RLL AH{};   // matric potential at the start of the year (kPa)
  RLL ATEM{};  // soil temperature at the start of the year (degC)
  RLL MM21{};  // clay-mineral indicator of clay migration (-)
  RLL SUM21{};  // clay-mineral indicator of clay migration (-)
  RLL STONEPERC{};  // stone content (volume %)
  RLL AAEV{};    // air-entry value as read or predicted (kPa, negative)
  RLL ABCAM{};   // retention exponent b as read or predicted (-)
  RLL RHO{};     // bulk density (kg/dm3)
  RLL CMATCH{};  // conductivity at the matching potential (mm/d)
  RLL HMATCH{};  // matching potential (kPa)
  RLL LAMBDA{};  // dispersivity (mm)
  RLL AKS{};     // saturated conductivity as read or predicted (mm/d)
  RLL PARDEN{};  // particle density (kg/dm3)
  RLL DOCPERC{};  // dissolved organic carbon relative to the soil mass
  double CLAYCOUNT = 0;  // time summed into CLAYDISPIND this year (d)
  RLL CLAYDISPIND{};     // clay-dispersion index summed over time (d); the yearly mean when handed back
};

}  // namespace kovalin
