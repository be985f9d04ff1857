// Process-model variables used only by soil hydraulic functions and water flow.
#pragma once

#include <array>
#include <cstdint>

#include "core/constants.h"

namespace kovalin {

// Van Genuchten–Mualem parameters, one value per node (process model) or per
// compartment (the driver's measured values).
struct VanGenuchtenParams {
  RLL VGNAL{};  // alpha (1/cm)
  RLL VGNTR{};  // residual water content theta_r (-)
  RLL VGNTS{};  // saturated water content theta_s (-)
  RLL VGNKS{};  // saturated conductivity (mm/d)
  RLL VGNEN{};  // shape parameter n (> 1) (-)
  RLL VGNEM{};  // m = 1 - 1/n (-)
  RLL VGNEL{};  // tortuosity / pore-connectivity parameter l (-)
};

// Potentials of the six columns of the hydraulic tables of the year's report
// (mm): 0, -3, -10, -30, -100 and -1500 kPa.
inline constexpr std::array<double, 7> WATDAT_POTENTIALS = {0.0,     0.0,      -306.6,  -1022.0,
                                                            -3066.0, -10220.0, -153300.0};

// A power dm::pow(x, y) kept with the bits of its arguments; it is reused only
// for the same bits of both (see pow_memo in hydraulics.h).
struct PowMemo {
  std::uint64_t x = 0, y = 0;  // bits of the arguments
  double p = 0;                // dm::pow(x, y)
  bool set = false;
};
using POWMEMO_PROFILE = std::array<PowMemo, MAXLAYERS + 1>;

struct HydraulicState : VanGenuchtenParams {
  // Hydraulic tables of the year (WATDAT): [column 1..6][node].
  std::array<RLL, 7> TABTHETA{};  // water content at the column's potential (-)
  std::array<RLL, 7> TABK{};      // conductivity (mm/d) at the column's potential

  double DIFF = 0;  // sum of |potential change| of the last water-flow iteration (mm)

  // Work arrays of one water-flow step (kept here so that a step allocates nothing).
  RLL HO{};    // previous iterate of the potential (mm)
  RLL F1{}, G1{};  // coefficients of the recursion H[i] = F1[i] H[i+1] + G1[i]
  RLL SPC{};   // differential water capacity (1/mm)
  RLL STO{};   // storage change not carried by SPC (H - G) in the modified fixed-point form (-)
  RLL HE{};    // potential at the entry of the step (mm); a step solved again starts from it
  RLL KN{};    // conductivity of each node at its start-of-step potential (mm/d)
  RLL HM2{};   // time-centred potential of an iteration (mm), at most HM
  // The power term of each node's retention curve at the last potential the
  // flow evaluated it (the end-of-step water content; the next step's first
  // capacity is taken at the same potential), and at the uptake limit HDRY.
  POWMEMO_PROFILE CURVEPOW{}, DRYPOW{};

  // Work array of the capacity model: solute amount per species and node (mmol/m2).
  SPECIES_PROFILE AMOUNT{};
};

}  // namespace kovalin
