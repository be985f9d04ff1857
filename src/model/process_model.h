// The module state of the daily process model: everything one process-model
// year works on, as one struct owned by the run and passed to every
// procedure. Arrays are 1-based by node (node 1 = surface / litter layer,
// node k+1 = compartment k, node KK = below the profile) and by species.
// The whole state except the links to the driver is reset at the start of
// every year (reset_module_state).
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "model/carbon/carbon_state.h"
#include "model/chemistry/chem_state.h"
#include "model/carbon/co2_state.h"
#include "core/constants.h"
#include "model/datarec.h"
#include "model/chemistry/equil_constants_state.h"
#include "model/heat/heat_state.h"
#include "model/water/hydraulics_state.h"
#include "core/messages.h"
#include "model/plants/plant_state.h"
#include "model/soft_constants.h"
#include "core/textio.h"
#include "model/minerals/weathering_state.h"

namespace kovalin {

// What the driver provides to the process model. Survives the yearly reset.
struct ModelLinks {
  std::filesystem::path dir = ".";      // working folder: every file lives here
  DATAREC* DATAYEARIN = nullptr;        // start state of the year (read by the loader)
  DATAREC* DATAYEAROUT = nullptr;       // end state (filled by the hand-back)
  const SoftConstants* soft = nullptr;  // adjustable constants
  MessageLog* log = nullptr;            // "Messages.txt" and the single trace text
  ModelHost* host = nullptr;            // progress and refresh; may be null
  std::string FILE0;                    // year's soil and water file name, e.g. "LC000001"
  std::string FILEWE;                   // year's weathering file name, e.g. "WE000001"
  bool PHYSWEATHALLOWED = true;         // run physical weathering
  bool CLAYMIGRATIONALLOWED = true;     // run clay migration
  bool WRITEDAILY = false;              // write daily time-depth data
  double PCO2ATM = 0.00028;             // atmospheric CO2 partial pressure of the year (bar)
  double MACROMICROHPA = -18.32;        // potential (hPa) separating macro- and micropores
  double D14CVALUE = 0;                 // atmospheric radiocarbon value of the year
  int YEARBP = 1;                       // years still to run, counting the current one
  bool FORCED = false;                  // forced carbon rate modifiers ("FORCED.txt")
  // Rate modifiers of the soil DPM, RPM, BIO and HUM pools (read from
  // "FORCED.txt" at run start when FORCED is set; 1 otherwise).
  double MINERALFACTORDPM = 1, MINERALFACTORRPM = 1, MINERALFACTORBIO = 1,
         MINERALFACTORHUM = 1;
  int IYEAR = 1;                        // driver's year counter (1 = first simulated year)
  bool BIOTURBFILE = false;             // a bioturbation series is in use
  double DBOT = 0;                      // bottom of bioturbation of the year (mm)
  // Driver's measured van Genuchten parameters by compartment, used where
  // DATAYEARIN->VGNMEASURED is set; null when the driver keeps none.
  const VanGenuchtenParams* MEASUREDVGN = nullptr;
  int TRACE = 0;                        // process-model tracing (1 = on)
  bool WATERTABLEINROOTINGZONE = false; // a "WaterTable" event put the water table in the root zone
  // Shell's user-defined mineral compositions (mol per mol of mineral:
  // O, Al, Ca, Mg, K, Na, Fe, Si, H, Cl, C, S) and molar masses.
  std::array<double, 13> AMORP{};       // 1..12
  std::array<double, 13> OTHER{};
  double RFMAMORPHITE = -999, RFMOTHERITE = -999;
  // Given mineral dissolution parameters converted to the values in use.
  std::array<std::array<double, NRMINERALS + 1>, NRPARAMS + 1> MINDISPAR_IN_USE{};
};

struct ProcessModel {
  ModelLinks link;

  // ---- Files and logging (frame)
  TextWriter F11, F12, F13, F45, F15, F16, F17;  // .OUT .SUM .BTC .IRR .sal .wat .mat
  TextWriter FLOG, FTMP;                         // "PERCOL.log", "tmpdmp.txt"
  bool BF11 = false, BF12 = false, BF13 = false, BF45 = false, BF15 = false,
       BF16 = false, BF17 = false, BF40 = false, BFLOG = false, BFTMP = false;
  std::string OUTNAME, SUMNAME, BTCNAME, IRRNAME, SCHNAME, SALNAME, WATNAME, MATNAME;
  std::array<std::string, 31> LAST100{};  // ring of the last 30 trace lines, 1..30

  // ---- Flags of the year
  bool EXTERNALCALL = false, VGNACTIVELOCAL = false, DEBUGPOINT = false;
  std::array<double, 11> FREQDELT{};  // 1..10
  int TYPECHEM = 2;
  int COUNT10 = 1;
  bool DIMOK = true;  // false after a failed dimension check of the loader
  bool OK14C = true;
  int IYRTOT = 0, IAUTOIRRG = 0, IFGTEM = 1;

  // ---- Node count and calendar
  int KK = 0;
  int DAY1 = 1, CUMT = 0, DAY = 0;
  int ADAY = 0, AMONTH = 0, AYEAR = 0;
  int DAYM = 0, MONTH = 0, YEAR = 0, WEEK = 0, WEEKO = 0;
  int IDAYM = 0, IM = 0, IY = 0, OLDDAY = 1, OLDMONTH = 1;
  int NYC = 0, CYCNO = 0, NP1 = 0, IDATE = 0;

  // ---- Time step
  double TIME = 0, TIMDAY = 0, TIMDAYOLD = 0, DELT = 0, DELM = 0, CONQ = 0.01, FMAX = 0;
  int ITERCH = 0, FLAGC = 0;

  // ---- Settings of the year (loaded from DATAYEARIN)
  double PDEPTH = 0, DLZ = 0, ABBPOT = 0, THETA1 = 0, FWBTC = 0, NSUM = 0;
  int BBC = 0, IFLOW = 0, IFILE = 0, UNITS = 0, R54 = 0, PRNTOP = 0, PRINT = 0,
      NPRINT = 0, PRNTAB = 0, INITFLG = 0, IFOURTH_LAYER = 0, PRIOR = 0;
  std::array<int, 5> ND{};  // 1..4, summary segment bottom nodes
  double DEP1 = 0, DEP2 = 0, DEP3 = 0;
  std::array<double, MAXNOPRINTS + 1> PRTIME{}, FRAC1PRINT{};
  double RHOS1 = 0, RHOS2 = 0, RHOS3 = 0;
  double WATERTABLEDEPTH = 0, ROCN2 = 0, ROSLOPE = 0, CELLW = 0;

  // ---- Soil per node
  RLL CLAY{}, SILT{}, SAND{}, OC{}, CLAYM{}, SILTM{}, SANDM{}, FINESANDM{}, OCM{};
  IPROFILE MODRET{};
  RLL AW{}, AH{}, ATEM{}, MM21{}, SUM21{}, STONEPERC{};
  RLL AAEV{}, ABCAM{}, RHO{}, OLDRHO{}, CMATCH{}, HMATCH{}, LAMBDA{}, AKS{}, PARDEN{};
  RLL DOCPERC{};

  // ---- Water per node
  RLL W{}, Y{}, H{}, G{}, TG{};
  RLL TS{}, FC{}, WP{}, D{}, MICROPOROSITY{};
  RLL AEV{}, BCAM{}, KS{}, RP{}, TM{}, HM{}, L{}, RG{};
  RLL B{}, FLUX{}, FLXDEN{};
  RLL WATER{}, A{}, TRAN{}, WTRAN{}, CTRAN{}, WFW{};
  RLL RDF{};
  double RDZ = 0, TRL = 0;

  // ---- Boundaries and water applications
  double BBPOT = 0, HEAD = 0, WBBPOT = 0, BBINC = 0;
  int NODEWT = 0, IHEAD = 0;
  int NIRRIG = 0, CH_IRR_FLAG = 0, IRRNO = 0;
  double IRRBEG = 0, IRRIG = 0, IRATE = 0, IRREND = 0, SUMIRRIG = 0;
  std::array<int, MAXNOIRRIG + 2> IRRFLG{};                // 1..367 (with sentinel)
  std::array<double, MAXNOIRRIG + 2> AIRRBG{}, IRRIGA{}, IRATEA{}, FRAC1{};
  std::array<RMM, MAXNOIRRIG + 2> ARSE{};                  // [application][species]
  RMM RSE{}, ISE{}, BBSE{}, SEIRR{};
  double CHECKDEP = 0, CRITIRRIG = 0, REPLENISH_DEP = 0;
  double RNOFF = 0, RUNOFF_MM = 0;
  int IFLGRUNOFF = 0;

  // ---- Broadcast applications and cultivations
  int IFR = 0, FERNO = 0, ICULT = 0, CULTNO = 0;
  std::array<int, MAXNOCHEMAPP + 2> DFER{}, INCOR{};
  std::array<RMM, MAXNOCHEMAPP + 2> FER{};                 // [application][species]
  std::array<int, MAXNOCULTIV + 1> DCULT{};
  std::array<double, MAXNOCULTIV + 1> CULTDEP{};
  RMM SFER{}, RUNOFF_LOAD{}, WRUNOFF_LOAD{}, CRUNOFF_LOAD{};

  // ---- Crops (the process model accepts up to NC)
  int KLPLT = 0, NCROP = 0, CROPNO = 0, KILPLT = 0;
  double HHIGH = 0, HDRY = 0, HLOW = 0, AK2 = 0, RRES = 0;
  std::array<int, NC + 1> IGROWTH{}, ICUT{}, RTYPE{}, PDAY{}, ESTART{}, RDFDAY{},
      ESTOP{}, DAYHAR{};
  std::array<double, NC + 1> RDEP{}, AK1{}, PANFAC{}, PD{};
  std::array<double, NC + 2> CRPCOV{};

  // ---- Weekly weather
  int NWEEK = 0, JK = 0;
  std::array<double, MAXNOWEEKS + 1> PAN{}, WTDEP{}, AVETEM{}, AMP{};
  std::array<double, MAXNOWEEKS + 1> ETIME_{};  // ETIME: day of each weekly value (a system macro takes the plain name)

  // ---- Daily potentials and rates (shared by the frame and the plant Part)
  double DLYEP = 0, DLYTP = 0, ER = 0, TRANP = 0, TRANA = 0, EFLDEN = 0, EFLUX = 0;
  double ERMAX = 0, WFDD = 0, HROOT = 0;

  // ---- Heat (loaded; used by the heat Part)
  RLL TEM{};
  std::array<RLL, 5> PART{};           // [1..4][node] volume fractions of the solids
  std::array<double, 6> ALAMO{};       // 1..5 thermal conductivities
  std::array<double, 4> GEOMQ{}, GEOMOS{}, GEOMOM{};  // 1..3 shape factors
  double DIFO = 0, DIFA = 0, DIFB = 0, GDIF = 0, BAROM = 0;

  // ---- Solutes [species][node]
  SPECIES_PROFILE SE{}, SS{}, XSE{}, XSE_OC{}, XSE_CLAY{};
  SPECIES_PROFILE SEA{}, AXSE{}, AXSE_OC{}, AXSE_CLAY{};
  SPECIES_PROFILE DUSE{};  // solute uptake of the day

  // ---- Chemistry per node
  RLL PH{}, PCO2{}, CEC{}, CEC_OC{}, CEC_CLAY{}, CALCITE{}, GYP{}, EC{}, SAR{}, ESP{}, SALT{};
  RLL SC1{}, SC2{}, SC3{}, SC4{}, SC5{}, SC6{}, SC7{}, SC8{}, SC9{}, SC10{}, SC11{},
      SC12{}, SC13{}, SC14{}, SC15{};
  RLL DELGYP{}, DECALCITE{}, DELGIBB{}, DELCO2{}, OSPOT{};
  RLL APH{}, APCO2{}, ACEC{}, ACEC_OC{}, ACEC_CLAY{}, CALCITEA{}, GYPA{};
  RLL ALKALINITY{}, BS{}, CO3{}, HCO3{}, DISSOLVEDCATEQ{}, PHLAB{};
  std::array<int, MAXCHEM + 1> VAL{};
  int NN1 = 0;
  double VOLUME = 0;
  double KSP = 0;  // gibbsite solubility product as last adapted to a temperature

  // ---- Mass balance per species
  RMM CRSE{}, CISE{}, CFER{}, CLSE{}, CUSE{}, DELSE{}, CMINER{}, BALSE{}, PDSE{},
      APDSE{}, LSE{};
  double PPTS1 = 0, PPTS6 = 0, PPTS8 = 0, PPTS12 = 0, SOLS1 = 0, SOLS6 = 0,
         SOLS8 = 0, SOLS12 = 0, CDCO2 = 0;

  // ---- Water balance (frame)
  double CRAIN = 0, CIRRIG = 0, CEVAPA = 0, CEVAPP = 0, CTRANA = 0, CTRANP = 0,
         CLW = 0, EXCESS = 0, AWATER = 0, PWATER = 0, DELWAT = 0, WATBAL = 0,
         POROSITY = 0, WTRANP = 0, WTRANA = 0, WEVAPP = 0, WEVAPA = 0, YIELDW = 0;
  double FW0 = 0, CFW0 = 0, FWBTCI = 0;
  std::array<double, 5> FW{}, CFW{};  // 1..4

  // ---- Frame control
  int IINITIALIZE = 0, ITIME_TO_PRINT = 0, IEND_OF_DAY = 0, IWRITE_SUM = 0,
      N1PRT = 0, NPRIN = 0, IFGSUM = 0, IFGRAT = 0, IFLG2 = 0, IFLG3 = 0, IFLAG = 0,
      FGS = 0;
  double IFGBTC = 0, R24 = 0, RSUME = 0, R9 = 0, R20 = 0, R30 = 0;
  std::array<double, 25> RR{};  // summary accumulators RR1..RR24 (RR[1]..RR[24])
  double RR1I = 0;

  // ---- Summary-file interval accumulators (segments 1..4)
  std::array<double, 5> TH{}, TCALCITE{}, TGYPSUM{};   // time-integrated segment water (mm d), calcite, gypsum
  std::array<std::array<double, 5>, 10> TSE{};         // [species 1..9][segment] time-integrated totals
  RMM FSE{}, WSFER{};
  bool SUMHEADER = false, BTCHEADER = false;          // header lines written

  // ---- Yearly means
  double TEMPCOUNT = 0, TEMPCOUNTMONTH = 0, CLAYCOUNT = 0;
  RLL TEMPGEM{}, CLAYDISPIND{};

  // ---- Carbon and minerals (process-model copies)
  ROTHCREC ROTHC;  // node numbering; PCO2 is the PCO2_R of the carbon Part
  SPECIES_PROFILE CHEMDPMPOOL{}, CHEMRPMPOOL{}, CHEMBIOPOOL{}, CHEMHUMPOOL{},
      CHEMIOMPOOL{}, CHEMCO2POOL{};
  int MAXROOTCOMP = 0;
  RLL DAILYCO2POOLINCREASE{}, DOC{};
  double RELCA = 0, RELMG = 0, RELNA = 0, RELK = 0, RELAL = 0;
  WEATHERINGREC WE;  // node numbering
  std::array<std::array<double, NRMINERALS + 1>, NRPARAMS + 1> MINDISPAR{};
  std::array<std::string, NRMINERALS + 1> MINNAMES{};
  double RFMAMORPHITE = -999, RFMOTHERITE = -999;

  // ---- Variables private to each process
  HydraulicState hyd;
  PlantState plant;
  HeatState heat;
  ChemState chem;
  EquilConstState eqc;
  CarbonState carbon;
  CO2State co2;
  WeatheringState weathering;
};

// Resets everything except the links (step A.3/A.6 of a year).
void reset_module_state(ProcessModel& pm);

// Process-model logging: a line to "PERCOL.log" and the ring of 30 lines.
void WWRITELN(ProcessModel& pm, std::string_view text);
void WWWRITELN(ProcessModel& pm, const std::string& text);
// The process model's single trace text.
void SINGLETRACEWRITELN(ProcessModel& pm, const std::string& text);

}  // namespace kovalin
