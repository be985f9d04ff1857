// Driver state outside DATAREC that a continuation carries over: the
// measured van Genuchten parameters per compartment and the particle counts
// of physical weathering. Plain data, one instance per run.
#pragma once

#include <array>

#include "core/constants.h"

namespace kovalin {

constexpr int PW_CLASSES = 11;  // size classes of physical weathering

// Measured van Genuchten parameters per compartment 1..202: saturated and
// residual water content, alpha (1/cm), n, the pore-interaction exponent,
// saturated conductivity (mm/d) and m.
struct MeasuredVanGenuchten {
  PROFILE VGNTS{}, VGNTR{}, VGNAL{}, VGNEN{}, VGNEL{}, VGNKS{}, VGNEM{};
  bool operator==(const MeasuredVanGenuchten&) const = default;
};

// Particle counts of physical weathering, per class c = 1..11 and
// compartment j = 1..202.
struct PhysicalWeatheringCounts {
  double PW_E = 0;                                  // 7 / PW_P of the last step
  double PW_P = 0;                                  // split probability of the last step
  std::array<long long, PW_CLASSES + 1> PW_X{};     // class size x 100000
  std::array<double, PW_CLASSES + 1> PW_PARDEN{};   // particle density (kg/dm3)
  std::array<std::array<long long, MAXLAYERS + 1>, PW_CLASSES + 1> PW_S{};  // splits
  std::array<std::array<long long, MAXLAYERS + 1>, PW_CLASSES + 1> PW_K{};  // counts
  std::array<PROFILE, PW_CLASSES + 1> PW_G{};       // mass fraction of the class
  std::array<PROFILE, PW_CLASSES + 1> MASS{};       // mass of the class (x 100)
  bool operator==(const PhysicalWeatheringCounts&) const = default;
};

}  // namespace kovalin
