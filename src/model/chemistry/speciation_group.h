// The speciation passes of a group of compartments as plain arrays, one
// array per quantity and one element per compartment, so that one kernel
// per instruction set can work on it (see speciation_kernel.h). Each
// compartment's results are those of the scalar formulas on that
// compartment alone, whatever the instruction set.
#pragma once

#include "core/simd_level.h"
#include "model/chemistry/exchange_group.h"

namespace kovalin {

struct SpeciationGroup {
  static constexpr int kMax = ExchangeGroup::kMax;  // compartments in a group
  // Elements per array: the largest group rounded up to whole blocks of the
  // widest lane type (kBlock doubles). The kernels read a group of n up to
  // padded(n); elements n .. padded(n)-1 hold copies of element n-1.
  static constexpr int kBlock = 16;
  static constexpr int kPad = (kMax + kBlock - 1) / kBlock * kBlock;
  static constexpr int padded(int n) { return (n + kBlock - 1) / kBlock * kBlock; }
  enum Field {
    // Per compartment, set before the passes: constants at its temperature
    // (ion-pair constants as inverses), H+ activity, dissolved CO2, open
    // system (1: CO2 in the soil air, else 0), exchange step (1 or 0).
    cKA1, cKA2, cKW, cSP1, cSP2, cKSP, cKAL1, cKAL2, cKAL4,
    inv1, inv2, inv3, inv4, inv5, inv6, inv7, inv8, inv9, inv10, inv11,
    hact, h2co3, open, exch,
    // Totals and solids (mol/L), in and out.
    TCA, TMG, TNA, TK, TAL, TSO4, TCL, BALION, CACO, CASO, ALOX, dic,
    // Species (mol/L) and activity coefficients, out (CA .. CO3 also in).
    CA, MG, NA, K, AL, H, SO4, HCO3, CO3, OH,
    CACO3, CAHCO3, CAOH, CASO4, MGCO3, MGHCO3, MGOH, MGSO4, NASO4, NACO3, KSO4,
    ALOH, ALOH2, ALOH4, G1, G2, G3,
    ISS,  // ionic strength, in and out
    // Working state of a pass: conditional constants, powers of H, aluminium
    // hydrolysis and saturation, the Ca pair factor, gypsum's product.
    KA1, KA2, KW, iKD1, iKD2, iKD3, iKD4, iKD5, iKD6, iKD7, iKD8, iKD9, iKD10, iKD11,
    SP1, SP2, KSP, KAL1, KAL2, KAL4, H2, H4, hyd, alsat, fca, gspc,
    // Free cations after the exchange (compartments with exch = 1).
    xCA, xMG, xNA, xK, xAL,
    // 1 where a compartment needs the scalar solids step (closed system:
    // calcite, then gypsum), else 0.
    slow,
    kFields
  };
  int n = 0;  // compartments in use
  // Set by the stage Solids: some block has an element left to the scalar
  // solids step (a padding element included; its block then waits for Free).
  bool any_slow = false;
  alignas(64) double v[kFields][kPad];

  double* operator[](Field f) { return v[f]; }
  const double* operator[](Field f) const { return v[f]; }
};

// Stages of a speciation pass, in their order.
enum class SpeciationStage {
  // Activity coefficients, conditional constants, water, carbonate,
  // calcite and gypsum of the open system (a closed one sets slow); then
  // free ions and aluminium in the blocks of lanes without slow elements.
  Solids,
  // Free ions and aluminium in the other blocks (after the scalar solids
  // step of their slow elements).
  Free,
  // Totals after the exchange (exch = 1), free ions, aluminium, ion pairs,
  // hydroxo complexes and the ionic strength.
  Species,
};

using SpeciationKernel = void (*)(SpeciationGroup& g, SpeciationStage stage);

// The kernel of an instruction set the processor offers.
SpeciationKernel speciation_kernel(SimdLevel level);

namespace simd_kernels {
void speciation_portable(SpeciationGroup& g, SpeciationStage stage);
void speciation_sse2(SpeciationGroup& g, SpeciationStage stage);
void speciation_avx2(SpeciationGroup& g, SpeciationStage stage);
void speciation_avx512(SpeciationGroup& g, SpeciationStage stage);
}  // namespace simd_kernels

}  // namespace kovalin
