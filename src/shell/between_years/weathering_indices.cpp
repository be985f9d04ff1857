#include "shell/between_years/weathering_indices.h"

#include <algorithm>

#include "model/datarec.h"

namespace kovalin {

namespace {

// Oxide factors (g/mol), applied per mole of the element.
// Magnesium (MgO) enters no index.
constexpr double kAl2O3 = 101.96, kNa2O = 61.98, kK2O = 94.2, kCaO = 56.08;
// Molar masses of calcite and gypsum (g/mol): kg/m2 x 1000 / M = mol Ca/m2.
constexpr double kCalcite = 100.09, kGypsum = 136.15;

double nonzero(double x) { return x == 0 ? 1e-12 : x; }

}  // namespace

void WEATHERINGINDICES(const DATAREC& init, const DATAREC& now, WeatheringIndices& wi) {
  const int n = std::clamp(now.NOLAYERS, 0, MAXLAYERS);
  const double dlz = init.DLZ;
  const WEATHERINGREC& w0 = init.WE;
  const WEATHERINGREC& w = now.WE;
  for (int j = 1; j <= n; ++j) {
    wi.AL2O3INIT[j] = nonzero((w0.WE_ALPOOL[j] + w0.GIBBSITEPOOL[j]) * kAl2O3);
    const double AL2O3 = nonzero((w.WE_ALPOOL[j] + w.GIBBSITEPOOL[j]) * kAl2O3);
    wi.NA2OINIT[j] = nonzero(w0.WE_NAPOOL[j] * kNa2O);
    const double NA2O = nonzero(w.WE_NAPOOL[j] * kNa2O);
    wi.CAOINIT[j] = nonzero((init.CALCITEA[j] * 1000 / kCalcite + w0.WE_CAPOOL[j] +
                             init.GYPA[j] * 1000 / kGypsum) * kCaO);
    const double CAOSILICATE = nonzero(w.WE_CAPOOL[j] * kCaO);
    const double CAO = nonzero(CAOSILICATE + kCaO * now.CALCITEA[j] * 1000 / kCalcite +
                               kCaO * now.GYPA[j] * 1000 / kGypsum);
    const double K2O = nonzero(w.WE_KPOOL[j] * kK2O);

    // Reserve in bases: locked, exchangeable, dissolved and organically bound.
    auto bases = [&](double locked, int species, double valence) {
      double organic = 0;
      for (const SPECIES_PROFILE* p : {&now.CHEMDPMPOOL, &now.CHEMRPMPOOL, &now.CHEMBIOPOOL,
                                       &now.CHEMHUMPOOL, &now.CHEMIOMPOOL})
        organic += (*p)[species][j];
      const double lock = now.RHO[j] > 0 && dlz > 0 ? locked / dlz * 100 / now.RHO[j] * valence : 0;
      return lock + 0.1 * now.AXSE[species][j] + 0.1 * now.SEA[species][j] * now.AW[j] * valence +
             (dlz > 0 ? 0.1 * valence * organic / dlz : 0);
    };
    wi.TRB[j] = bases(CAO / kCaO, 1, 2) + bases(w.WE_NAPOOL[j], 3, 1) + bases(w.WE_KPOOL[j], 4, 1) +
                bases(w.WE_MGPOOL[j], 2, 2);

    wi.CIA[j] = 100 * AL2O3 / (AL2O3 + NA2O + CAO + K2O);
    wi.INDEXB[j] = (CAOSILICATE + NA2O + K2O) / (AL2O3 + CAOSILICATE + NA2O + K2O);
    wi.CIW[j] = 100 * AL2O3 / (AL2O3 + NA2O + CAO);
    wi.PIA[j] = 100 * (AL2O3 - K2O) / (AL2O3 + CAO + NA2O - K2O);
    wi.WI[j] = (AL2O3 / (CAO + NA2O)) / (wi.AL2O3INIT[j] / (wi.CAOINIT[j] + wi.NA2OINIT[j]));
    wi.CPA[j] = 100 * AL2O3 / (AL2O3 + NA2O);
  }
}

}  // namespace kovalin
