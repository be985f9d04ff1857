// Water of the profile: contents and potentials of each node, boundaries,
// the year's water applications and the water balance.
#pragma once

#include <array>

#include "core/constants.h"

namespace kovalin {

struct WaterState {
  // Water per node
  RLL W{}, Y{}, H{}, G{}, TG{};
  RLL TS{}, FC{}, WP{}, D{}, MICROPOROSITY{};
  RLL AEV{}, BCAM{}, KS{}, RP{}, TM{}, HM{}, L{}, RG{};
  RLL B{}, FLUX{}, FLXDEN{};
  RLL WATER{}, A{}, TRAN{}, WTRAN{}, CTRAN{}, WFW{};
  // Boundaries and water applications
  double BBPOT = 0, HEAD = 0, WBBPOT = 0, BBINC = 0;
  int NODEWT = 0, IHEAD = 0;
  int NIRRIG = 0, CH_IRR_FLAG = 0, IRRNO = 0;
  double IRRBEG = 0, IRRIG = 0, IRATE = 0, IRREND = 0, SUMIRRIG = 0;
  std::array<int, MAXNOIRRIG + 2> IRRFLG{};                // 1..367 (with sentinel)
  std::array<double, MAXNOIRRIG + 2> AIRRBG{}, IRRIGA{}, IRATEA{}, FRAC1{};
  std::array<RMM, MAXNOIRRIG + 2> ARSE{};                  // [application][species]
  RMM RSE{}, ISE{}, BBSE{}, SEIRR{};
  double CHECKDEP = 0, CRITIRRIG = 0, REPLENISH_DEP = 0;
  double RNOFF = 0;
  // Water balance (frame)
  double CRAIN = 0, CIRRIG = 0, CEVAPA = 0, CEVAPP = 0, CTRANA = 0, CTRANP = 0,
         CLW = 0, EXCESS = 0, AWATER = 0, PWATER = 0, DELWAT = 0, WATBAL = 0,
         POROSITY = 0, WTRANA = 0;
  double FW0 = 0, CFW0 = 0, FWBTCI = 0;
  std::array<double, 5> FW{}, CFW{};  // 1..4
};

}  // namespace kovalin
