// Limits, index conventions and fixed constants shared by the whole system.
#pragma once

#include <array>

namespace kovalin {

// Array bounds. Arrays are 1-based: an array indexed 1..N has N+1 elements.
constexpr int MAXLAYERS = 202;    // compartments / nodes
constexpr int LL = 202;           // node bound as seen by the process model
constexpr int MAXCHEM = 25;       // chemical species
constexpr int MM = 25;
constexpr int NCHEM = 16;         // transported and equilibrated species
constexpr int NCHEM1 = 23;        // including the dispersed-clay species 17..23
constexpr int ACTCHEM = 8;        // species in the cation/anion sums
constexpr int NFR = 366;          // broadcast applications per year
constexpr int MAXNOCHEMAPP = 366;
constexpr int IPPT = 366;         // water applications per year
constexpr int MAXNOIRRIG = 366;
constexpr int NC = 100;           // crops accepted by the process model
constexpr int MAXNOCROPS = 5;     // crops stored in DATAREC
constexpr int IWEEK = 53;
constexpr int MAXNOWEEKS = 53;
constexpr int IPNT = 5;           // listed print times
constexpr int MAXNOPRINTS = 5;
constexpr int NCULT = 10;         // cultivations per year
constexpr int MAXNOCULTIV = 10;
constexpr int MAXNOYEARS = 35000;
constexpr int MAXTDD = 88;        // time-depth output variables
constexpr int MAXK = 33;          // equilibrium constants
constexpr int NRMINERALS = 16;
constexpr int NRPARAMS = 6;
constexpr int NTBLOCK = 133;      // explanatory lines of the soil and water file

constexpr double DETT = 1e-10;     // smallest non-zero quantity of the chemistry
constexpr double MAXPCO2 = 0.2;    // bar, upper bound of soil-air CO2
constexpr double DEFAULT_PCO2ATM = 0.0003; // bar, atmospheric CO2 until a series is imported
constexpr double T_CONST = 298.15; // K, reference temperature
constexpr double R = 0.008314;     // kJ/(mol K), weathering rate laws
constexpr double R_GAS = 8.314;    // J/(mol K), equilibrium constants
constexpr double KPA_TO_MM = 102.2; // mm of water per kPa, exactly
constexpr double HALFLIFE_14C = 5730.0;

// Formula weights (g/mol).
constexpr double FW_O = 16.0, FW_AL = 26.982, FW_CA = 40.08, FW_MG = 24.312,
                 FW_K = 39.102, FW_NA = 22.99, FW_FE = 55.847, FW_SI = 28.084,
                 FW_H = 1, FW_CL = 35.453, FW_C = 12.0107, FW_S = 32.065;

// Chemical species indices (first index of every species array).
enum Species : int {
  SP_CA = 1, SP_MG = 2, SP_NA = 3, SP_K = 4, SP_CL = 5, SP_SO4 = 6,
  SP_HCO3 = 7, SP_CO3 = 8, SP_BALION = 9, SP_H = 10, SP_OH = 11, SP_AL = 12,
  SP_ORG = 13, SP_HORG = 14, SP_H2ORG = 15, SP_DOC = 16, SP_DISPCLAY = 17,
  SP_XCA = 18, SP_XMG = 19, SP_XNA = 20, SP_XK = 21, SP_XH = 22, SP_XAL = 23
};

// Minerals, in their fixed order.
enum Mineral : int {
  MIN_ALBITE = 1, MIN_KFELDSPAR, MIN_MUSCOVITE, MIN_BIOTITE, MIN_QUARTZ,
  MIN_CHLORITE, MIN_ANORTHITE, MIN_FORSTERITE, MIN_AUGITE, MIN_KAOLINITE,
  MIN_ILLITE, MIN_MONTMORILLONITE, MIN_HORNBLENDE, MIN_FAYALITE,
  MIN_AMORPHITE, MIN_OTHERITE
};
extern const std::array<const char*, NRMINERALS + 1> MINERAL_NAMES; // 1..16

// Shared array shapes (index 0 unused except for the litter layer where noted).
using PROFILE = std::array<double, MAXLAYERS + 1>;  // 1..202 (0 = litter where used)
using RLL = PROFILE;
using BPROFILE = std::array<bool, MAXLAYERS + 1>;
using IPROFILE = std::array<int, MAXLAYERS + 1>;
using RMM = std::array<double, MAXCHEM + 1>;        // 1..25
using MONTHLY = std::array<double, 13>;             // 1..12
using SPECIES_PROFILE = std::array<PROFILE, MAXCHEM + 1>; // [species][node]

}  // namespace kovalin
