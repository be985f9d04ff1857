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
  // Files and logging (frame)
  TextWriter F11, F12, F13, F45, F15, F16, F17;  // .OUT .SUM .BTC .IRR .sal .wat .mat
  TextWriter FLOG, FTMP;                         // "PERCOL.log", "tmpdmp.txt"
  bool BF11 = false, BF12 = false, BF13 = false, BF45 = false, BF15 = false,
       BF16 = false, BF17 = false, BF40 = false, BFLOG = false;
  std::string OUTNAME, SUMNAME, BTCNAME, IRRNAME, SCHNAME, SALNAME, WATNAME, MATNAME;
  std::array<std::string, 31> LAST100{};  // ring of the last 30 trace lines, 1..30
  int COUNT10 = 1;
};

// Calendar and time step.
struct Clock {
  int DAY1 = 1, CUMT = 0, DAY = 0;
  int ADAY = 0, AMONTH = 0, AYEAR = 0;
  int DAYM = 0, MONTH = 0, YEAR = 0, WEEK = 0, WEEKO = 0;
  int IM = 0, IY = 0, OLDMONTH = 1;
  int NYC = 0, CYCNO = 0, IDATE = 0;
  // Time step
  double TIME = 0, TIMDAY = 0, TIMDAYOLD = 0, DELT = 0, DELM = 0, CONQ = 0.01, FMAX = 0;
  int ITERCH = 0, FLAGC = 0;
};

// Flags and settings of the year, frame control and report accumulators.
struct FrameState {
  // Flags of the year
  bool EXTERNALCALL = false;
  int TYPECHEM = 2;
  bool DIMOK = true;  // false after a failed dimension check of the loader
  bool OK14C = true;
  int IAUTOIRRG = 0, IFGTEM = 1;
  // Settings of the year (loaded from DATAYEARIN)
  double PDEPTH = 0, DLZ = 0, ABBPOT = 0, THETA1 = 0, FWBTC = 0, NSUM = 0;
  int BBC = 0, IFLOW = 0, IFILE = 0, UNITS = 0, R54 = 0, PRNTOP = 0, PRINT = 0,
      NPRINT = 0, PRNTAB = 0, INITFLG = 0, IFOURTH_LAYER = 0, PRIOR = 0;
  std::array<int, 5> ND{};  // 1..4, summary segment bottom nodes
  double DEP1 = 0, DEP2 = 0, DEP3 = 0;
  std::array<double, MAXNOPRINTS + 1> PRTIME{}, FRAC1PRINT{};
  double RHOS1 = 0, RHOS2 = 0, RHOS3 = 0;
  double WATERTABLEDEPTH = 0, ROCN2 = 0, ROSLOPE = 0, CELLW = 0;
  int ICULT = 0;
  // Frame control
  int IINITIALIZE = 0, ITIME_TO_PRINT = 0, IEND_OF_DAY = 0, N1PRT = 0, NPRIN = 0, IFGSUM = 0,
      IFLG2 = 0, IFLG3 = 0, FGS = 0;
  double IFGBTC = 0, R24 = 0, RSUME = 0, R9 = 0, R20 = 0, R30 = 0;
  std::array<double, 25> RR{};  // summary accumulators RR1..RR24 (RR[1]..RR[24])
  // Summary-file interval accumulators (segments 1..4)
  std::array<double, 5> TH{}, TCALCITE{}, TGYPSUM{};   // time-integrated segment water (mm d), calcite, gypsum
  std::array<std::array<double, 5>, 10> TSE{};         // [species 1..9][segment] time-integrated totals
  RMM FSE{}, WSFER{};
  bool SUMHEADER = false, BTCHEADER = false;          // header lines written
};

// Soil of each node: texture, organic carbon, density and retention parameters.
struct SoilState {
  // Soil per node
  RLL CLAY{}, SILT{}, SAND{}, OC{}, CLAYM{}, SILTM{}, SANDM{}, FINESANDM{}, OCM{};
  IPROFILE MODRET{};
  RLL AW{}, AH{}, ATEM{}, MM21{}, SUM21{}, STONEPERC{};
  RLL AAEV{}, ABCAM{}, RHO{}, CMATCH{}, HMATCH{}, LAMBDA{}, AKS{}, PARDEN{};
  RLL DOCPERC{};
  double CLAYCOUNT = 0;
  RLL CLAYDISPIND{};
};

}  // namespace kovalin
