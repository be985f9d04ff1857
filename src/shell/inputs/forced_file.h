// The carbon rate modifiers file "FORCED.txt": four lines with one real
// each, the modifiers of the DPM, RPM, BIO and HUM pools.
#pragma once

#include <filesystem>

namespace kovalin {

// Rate modifiers of the four decomposing carbon pools (dimensionless
// factors on the decomposition rates; 1 leaves a rate unchanged).
struct CarbonRateModifiers {
  double DPM = 1;  // decomposable plant material
  double RPM = 1;  // resistant plant material
  double BIO = 1;  // microbial biomass
  double HUM = 1;  // humified organic matter
};

// Reads "FORCED.txt" in `dir`. Raises InOutError when the file is missing
// or one of the four numbers cannot be read.
CarbonRateModifiers read_forced_file(const std::filesystem::path& dir);

}  // namespace kovalin
