#include "model/soft_constants.h"

#include <cmath>
#include "core/dmath.h"

namespace kovalin {

const std::array<const char*, NRMINERALS + 1> MINERAL_NAMES = {
    "",          "Albite",    "K-Feldspar", "Muscovite",  "Biotite",
    "Quartz",    "Chlorite",  "Anorthite",  "Forsterite", "Augite",
    "Kaolinite", "Illite",    "Montmorillonite", "Hornblende", "Fayalite",
    "Amorphite", "Otherite"};

std::array<std::array<double, NRMINERALS + 1>, NRPARAMS + 1> SoftConstants::default_mindispar() {
  // Rows per mineral: log10 kH25, EaH, n, log10 kOH25, EaOH, m.
  static const double table[NRMINERALS][NRPARAMS] = {
      {-9.7, 66.944, 0.5, -9.95, 60, 0.5},      // Albite
      {-9.9, 50.208, 0.4, -10.7, 50, 0.3},      // K-Feldspar
      {-11.8, 54.392, 0.14, -11.7, 22, 0.16},   // Muscovite
      {-10.88, 35, 0.32, -999, 0, 0},           // Biotite
      {-999, 0, 0, -11, 85, 0.25},              // Quartz
      {-10.02, 40, 0.5, -11.8, 40, 0.2},        // Chlorite
      {-5.9, 79.496, 0.9, -999, 0, 0},          // Anorthite
      {-7, 41.84, 0.49, -999, 0, 0},            // Forsterite
      {-6.7, 78, 0.85, -999, 0, 0},             // Augite
      {-12.45, 50, 0.28, -10.74, 40, 0.73},     // Kaolinite
      {-11.47, 46, 0.6, -12.3, 67, 0.6},        // Illite
      {-9.8, 48, 0.38, -999, 0, 0},             // Montmorillonite
      {-10.2, 50, 0.55, -999, 0, 0},            // Hornblende
      {-6, 94.4, 0.69, -999, 0, 0},             // Fayalite
      {-10, 38.75, 0.32, -10.8, 65.05, 0.16},   // Amorphite
      {-9.85, 42, 0.14, -999, 0, 0},            // Otherite
  };
  std::array<std::array<double, NRMINERALS + 1>, NRPARAMS + 1> out{};
  for (int m = 1; m <= NRMINERALS; ++m)
    for (int p = 1; p <= NRPARAMS; ++p) out[p][m] = table[m - 1][p - 1];
  return out;
}

std::array<std::array<double, NRMINERALS + 1>, NRPARAMS + 1> mindispar_in_use(
    const std::array<std::array<double, NRMINERALS + 1>, NRPARAMS + 1>& given) {
  auto out = given;
  for (int m = 1; m <= NRMINERALS; ++m) {
    for (int p = 1; p <= NRPARAMS; ++p) {
      const double v = given[p][m];
      if (p == 1 || p == 4)
        out[p][m] = v >= -998.99 ? dm::pow(10.0, v) : 0.0;
      else
        out[p][m] = v < -998.99 ? 0.0 : v;
    }
  }
  return out;
}

}  // namespace kovalin
