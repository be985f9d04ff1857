// Adjustable model constants with their built-in defaults. Reading and
// writing "SoftConstants.txt" lives in the shell.
#pragma once

#include <array>

#include "core/constants.h"

namespace kovalin {

struct SoftConstants {
  // Carbon input split and interception per vegetation type.
  double DPM2RPM_GRASSSCRUB = 0.67;
  double FRECTOLITTER_GRASSSCRUB = 0.58;
  double FRENDOLITTER_GRASSSCRUB = 0.42;
  double FRPINT_GRASSSCRUB = 0;
  double DPM2RPM_DECIDUOUSWOOD = 0.25;
  double FRECTOLITTER_DECIDUOUSWOOD = 0.85;
  double FRENDOLITTER_DECIDUOUSWOOD = 0.15;
  double FRPINT_DECIDUOUSWOOD = 0.08;
  double DPM2RPM_CONIFEROUSWOOD = 0.1;
  double FRECTOLITTER_CONIFEROUSWOOD = 0.95;
  double FRENDOLITTER_CONIFEROUSWOOD = 0.05;
  double FRPINT_CONIFEROUSWOOD = 0.12;
  double DPM2RPM_AGRICULTURE = 1.44;
  double FRECTOLITTER_AGRICULTURE = 0.41;
  double FRENDOLITTER_AGRICULTURE = 0.59;
  double FRPINT_AGRICULTURE = 0;
  // Carbon turnover rates (per year) and partition parameters.
  double K_DPM = 10;
  double K_RPM = 0.3;
  double K_BIO = 0.66;
  double K_HUM = 0.005;
  double FACSCALECO2BIOHUM = 1.67;
  double BIO2HUMRATIO = 0.851851851851852;
  // Clay migration.
  double CLAY_KD = 1.0;             // soil detachability (g/J)
  double CLAY_KR = 0.8;             // replenishment rate (g/m2/h)
  double CLAY_HTHETAMACRO = -18.32; // hPa at which macropores empty
  double CM_N = 0.509;              // filtering coefficient (-)
  double CM_FREF = 2.0;             // reference filter coefficient (1/m)
  double CM_VREF = 0.1;             // pore water velocity of fref (m/h)
  double CLAY_ECTOBD = 0.5;         // bulk density of ecto-organic layers (kg/dm3)
  double CLAY_ECTOTHICK = 20;       // mm of ecto-organic layer stopping splash
  double CLAY_MM21 = 20;            // montmorillonite % in clay
  double CLAY_SUM21 = 50;           // 2:1 clay mineral %
  // Physical weathering.
  double PW_PMAX = 1.338e-6;        // max. split probability
  double PW_DTDTPMAX = 1.95;        // temperature gradient (oC/h) of max. probability
  // Relative cation uptake per vegetation type.
  double RELCA_GRASSSCRUB = 0.271, RELMG_GRASSSCRUB = 0.164, RELNA_GRASSSCRUB = 0.004,
         RELK_GRASSSCRUB = 0.56, RELAL_GRASSSCRUB = 0.001;
  double RELCA_DECIDUOUSWOOD = 0.481, RELMG_DECIDUOUSWOOD = 0.226,
         RELNA_DECIDUOUSWOOD = 0.025, RELK_DECIDUOUSWOOD = 0.265,
         RELAL_DECIDUOUSWOOD = 0.004;
  double RELCA_CONIFEROUSWOOD = 0.752, RELMG_CONIFEROUSWOOD = 0.128,
         RELNA_CONIFEROUSWOOD = 0.004, RELK_CONIFEROUSWOOD = 0.093,
         RELAL_CONIFEROUSWOOD = 0.023;
  double RELCA_AGRICULTURE = 0.132, RELMG_AGRICULTURE = 0.075,
         RELNA_AGRICULTURE = 0.013, RELK_AGRICULTURE = 0.759,
         RELAL_AGRICULTURE = 0.021;
  // Mineral dissolution parameters as given (log10 rate constants, -999 =
  // absent), [p][m], p = 1..6, m = 1..16.
  std::array<std::array<double, NRMINERALS + 1>, NRPARAMS + 1> MINDISPAR_GIVEN =
      default_mindispar();

  static std::array<std::array<double, NRMINERALS + 1>, NRPARAMS + 1> default_mindispar();
};

// Converts given mineral parameters to the values in use: 10^x for the two
// rate constants (0 when below -998.99), 0 for the others below -998.99.
std::array<std::array<double, NRMINERALS + 1>, NRPARAMS + 1> mindispar_in_use(
    const std::array<std::array<double, NRMINERALS + 1>, NRPARAMS + 1>& given);

}  // namespace kovalin
