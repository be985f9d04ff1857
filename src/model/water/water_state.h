// Water of the profile: contents and potentials of each node, boundaries,
// the year's water applications and the water balance.
#pragma once

#include <array>

#include "core/constants.h"

namespace kovalin {

struct WaterState {
  // Water per node [node 1..KK]
  RLL W{};              // volumetric water content at the end of the step (-)
  RLL Y{};              // volumetric water content at the start of the step (-)
  RLL H{};              // matric potential at the end of the step (iterate) (mm, negative when unsaturated)
  RLL G{};              // matric potential at the start of the step (mm)
  RLL TG{};             // air-filled porosity TS - W, at least 0.01 (-)
  RLL TS{};             // saturated water content (porosity) (-)
  RLL FC{};             // water content at field capacity (-; read as a potential in kPa)
  RLL WP{};             // water content at -1500 kPa (wilting point) (-)
  RLL D{};              // water content at the second reference potential of the capacity model (-; read in kPa)
  RLL MICROPOROSITY{};  // water content at the macro/micropore potential MACROMICROHPA (-)
  RLL AEV{};            // air-entry value a of the retention curve (mm, negative)
  RLL BCAM{};           // exponent b of the retention curve (-)
  RLL KS{};             // saturated conductivity in use (mm/d)
  RLL RP{};             // pore-interaction exponent p of the conductivity function (-)
  RLL TM{};             // water content at the match potential HM (-)
  RLL HM{};             // match potential of the retention curve, -2 mm (mm)
  RLL L{};              // water content at the inflection point of the retention curve (-)
  RLL RG{};             // potential at the inflection point of the retention curve (mm)
  RLL B{};              // conductivity; after the coefficient pass the internode mean of i and i+1 (mm/d)
  RLL FLUX{};           // water that passed from node i to i+1 in the step (mm, positive downward)
  RLL FLXDEN{};         // Darcy flux density from node i to i+1 (mm/d, positive downward)
  RLL WATER{};          // water stored in the node, W x DLZ (mm)
  RLL A{};              // root water-uptake sink (volume of water per volume of soil per day, 1/d)
  RLL TRAN{};           // root uptake of the step (mm)
  RLL WTRAN{};          // root uptake since the last print of the main report (mm)
  RLL CTRAN{};          // root uptake since the last balance restart (mm)
  RLL WFW{};            // water that entered the node through its top since the last print (mm)
  // Boundaries and water applications
  double BBPOT = 0;   // potential at the bottom boundary (mm)
  double HEAD = 0;    // water ponding on the surface (mm)
  double WBBPOT = 0;  // bottom potential at the start of the week (varying bottom head, BBC 5) (mm)
  double BBINC = 0;   // change of the bottom potential over the week (BBC 5) (mm)
  int NODEWT = 0;     // node of the water table (BBC 1 and 5)
  int IHEAD = 0;      // 1 while water of an application is ponding or infiltrating, else 0
  int NIRRIG = 0;       // number of water applications (rain and irrigation) of the year
  int CH_IRR_FLAG = 0;  // 1: automatic irrigation driven by the criteria file "FILE0.SCH"; 0: none
  int IRRNO = 0;        // index of the current water application (1..NIRRIG)
  double IRRBEG = 0;    // start time of the current application (d since the start of the period)
  double IRRIG = 0;     // amount of the current application (mm)
  double IRATE = 0;     // rate of the current application (mm/d; 0: all at once)
  double IRREND = 0;    // duration of the current application (d)
  double SUMIRRIG = 0;  // total of the year's listed applications (mm)
  // Per water application [application 1..NIRRIG, NIRRIG+1 a sentinel]:
  std::array<int, MAXNOIRRIG + 2> IRRFLG{};  // kind: 1 rain, 0 irrigation, 3 automatic irrigation
  std::array<double, MAXNOIRRIG + 2> AIRRBG{};  // start time (d since the start of the period, with the fraction)
  std::array<double, MAXNOIRRIG + 2> IRRIGA{};  // amount (mm)
  std::array<double, MAXNOIRRIG + 2> IRATEA{};  // rate (mm/d; 0: all at once)
  std::array<double, MAXNOIRRIG + 2> FRAC1{};   // fraction of the start day passed at the start (-)
  std::array<RMM, MAXNOIRRIG + 2> ARSE{};       // solute concentrations [application][species] (mmol/L)
  RMM RSE{};    // solute concentrations of the current rain [species] (mmol/L)
  RMM ISE{};    // solute concentrations of the current irrigation [species] (mmol/L)
  RMM BBSE{};   // concentrations in the water below the mixing cell [species] (mmol/L)
  RMM SEIRR{};  // concentrations of automatic-irrigation water, equilibrated [species] (mmol/L)
  double CHECKDEP = 0;       // depth of the node whose potential triggers automatic irrigation (mm)
  double CRITIRRIG = 0;      // potential that triggers automatic irrigation (mm)
  double REPLENISH_DEP = 0;  // depth refilled to field capacity by automatic irrigation (mm; 999: rooting depth)
  double RNOFF = 0;          // curve-number runoff of the current application (capacity model) (mm)
  // Water balance (mm), cumulated since the last balance restart unless said
  double CRAIN = 0;     // rain infiltrated
  double CIRRIG = 0;    // irrigation infiltrated
  double CEVAPA = 0;    // actual evaporation
  double CEVAPP = 0;    // potential evaporation
  double CTRANA = 0;    // actual transpiration
  double CTRANP = 0;    // potential transpiration
  double CLW = 0;       // drainage through the profile bottom
  double EXCESS = 0;    // water that could not infiltrate (runoff)
  double AWATER = 0;    // water in the profile at the restart
  double PWATER = 0;    // water in the profile now
  double DELWAT = 0;    // change of the profile water, PWATER - AWATER
  double WATBAL = 0;    // water-balance error
  double POROSITY = 0;  // pore volume of the profile at the restart
  double WTRANA = 0;    // transpiration since the last print of the main report
  double FW0 = 0;       // flux through the surface since the last summary line
  double CFW0 = 0;      // flux through the surface since the last balance restart
  double FWBTCI = 0;    // drainage since the last line of the breakthrough file
  std::array<double, 5> FW{};   // flux through the top of summary segment j = 1..4 since the last summary line
  std::array<double, 5> CFW{};  // the same since the last balance restart
};

}  // namespace kovalin
