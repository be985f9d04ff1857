// The speciation passes of a group, written once over the lane type and
// compiled once per instruction set (speciation_kernel_*.cpp, each in its
// own namespace so that no inline code is shared between sets). Formulas
// term for term as the scalar speciation; branches are per-element selects
// of both outcomes, single-precision values are rounded as a cast to float.
#pragma once

// Included once by each kernel's translation unit; it uses nothing from the
// standard library, so that no code compiled for one set is shared.

#include "core/detmath.h"
#include "core/lanes.h"
#include "model/chemistry/speciation_group.h"

namespace KOVALIN_KERNEL_NAMESPACE {
namespace {

using kovalin::SpeciationGroup;
using kovalin::SpeciationStage;
using namespace kovalin::simd;
using F = SpeciationGroup::Field;

template <class V>
KOVALIN_LANE_INLINE V c_(double x) {
  return splat<V>(x);
}

// Block of V::N compartments from element off.
template <class V>
struct At {
  SpeciationGroup& g;
  int off;
  KOVALIN_LANE_INLINE V operator()(F f) const { return load<V>(g.v[f] + off); }
  KOVALIN_LANE_INLINE void set(F f, V x) const { store(g.v[f] + off, x); }
};

constexpr double kLn10 = 2.30258509299404568402;  // std::numbers::ln10
constexpr double kTiny = 1e-50;
constexpr double kMinCa = 1e-13;

// Free ions of Ca, Mg, Na, K and SO4 from their totals and the ligands,
// where m is set.
template <class V>
KOVALIN_LANE_INLINE void free_ions(const At<V>& a, V m) {
  const V one = c_<V>(1.0);
  const V CO3 = a(F::CO3), HCO3 = a(F::HCO3), OH = a(F::OH), SO4 = a(F::SO4);
  const V iKD4 = a(F::iKD4), iKD8 = a(F::iKD8), iKD9 = a(F::iKD9), iKD11 = a(F::iKD11);
  const V CA = a(F::TCA) / (one + CO3 * a(F::iKD1) + HCO3 * a(F::iKD2) + OH * a(F::iKD3) +
                            SO4 * iKD4);
  const V MG = a(F::TMG) / (one + CO3 * a(F::iKD5) + HCO3 * a(F::iKD6) + OH * a(F::iKD7) +
                            SO4 * iKD8);
  const V NA = a(F::TNA) / (one + SO4 * iKD9 + CO3 * a(F::iKD10));
  const V K = a(F::TK) / (one + SO4 * iKD11);
  const V so4 = a(F::TSO4) / (one + CA * iKD4 + MG * iKD8 + NA * iKD9 + K * iKD11);
  a.set(F::CA, select(m, CA, a(F::CA)));
  a.set(F::MG, select(m, MG, a(F::MG)));
  a.set(F::NA, select(m, NA, a(F::NA)));
  a.set(F::K, select(m, K, a(F::K)));
  a.set(F::SO4, select(m, so4, SO4));
}

// Aluminium under gibbsite control, limited to the aluminium available in
// solution and gibbsite (hyd = 1 + hydroxo complexes per free Al), where m
// is set.
template <class V>
KOVALIN_LANE_INLINE void aluminium(const At<V>& a, V m) {
  const V avail = a(F::TAL) + a(F::ALOX);
  const V hyd = a(F::hyd);
  const V teq = a(F::alsat) * hyd;
  const V all = teq >= avail;
  const V alox = select(all, c_<V>(0.0), single(avail - teq));
  const V tal = select(all, avail, avail - alox);
  a.set(F::ALOX, select(m, alox, a(F::ALOX)));
  a.set(F::TAL, select(m, tal, a(F::TAL)));
  a.set(F::AL, select(m, tal / hyd, a(F::AL)));
}

// Returns the mask of the compartments left to the scalar solids step.
template <class V>
KOVALIN_LANE_INLINE V stage_solids(const At<V>& a) {
  const V one = c_<V>(1.0);
  // Davies coefficients of charge 1, 2 and 3.
  const V I = min(max(a(F::ISS), c_<V>(1e-6)), c_<V>(0.5));
  const V sI = sqrt(I);
  const V g1 = min(detmath::exp(c_<V>(-0.509) * (sI / (one + sI) - c_<V>(0.3) * I) *
                                c_<V>(kLn10)),
                   one);
  const V g1s = g1 * g1;
  const V g2 = g1s * g1s;
  const V g3 = g2 * g2 * g1;
  a.set(F::G1, g1);
  a.set(F::G2, g2);
  a.set(F::G3, g3);

  // Constants corrected for the activity coefficients (concentrations in
  // mol/L); the ion-pair constants as inverses, which multiply in the mass
  // balances. Pairs of a divalent with a monovalent ion: K' = K/g2; of two
  // divalent ions and the solubility products: K' = K/g2^2; gibbsite and
  // aluminium hydrolysis written with H+.
  const V g1c = g1s * g1, g2s = g2 * g2;
  const V ig1s = one / g1s, ig2s = one / g2s;
  const V KA1 = a(F::cKA1) * ig1s;
  const V KW = a(F::cKW) * ig1s;
  const V KA2 = a(F::cKA2) / g2;
  a.set(F::KA1, KA1);
  a.set(F::KW, KW);
  a.set(F::KA2, KA2);
  const V iKD2 = a(F::inv2) * g2;
  a.set(F::iKD2, iKD2);
  const V iKD3 = a(F::inv3) * g2;
  a.set(F::iKD3, iKD3);
  a.set(F::iKD6, a(F::inv6) * g2);
  a.set(F::iKD7, a(F::inv7) * g2);
  const V iKD9 = a(F::inv9) * g2;
  a.set(F::iKD9, iKD9);
  a.set(F::iKD10, a(F::inv10) * g2);
  const V iKD11 = a(F::inv11) * g2;
  a.set(F::iKD11, iKD11);
  const V iKD1 = a(F::inv1) * g2s;
  a.set(F::iKD1, iKD1);
  const V iKD4 = a(F::inv4) * g2s;
  a.set(F::iKD4, iKD4);
  a.set(F::iKD5, a(F::inv5) * g2s);
  const V iKD8 = a(F::inv8) * g2s;
  a.set(F::iKD8, iKD8);
  const V SP1 = a(F::cSP1) * ig2s;
  const V SP2 = a(F::cSP2) * ig2s;
  a.set(F::SP1, SP1);
  a.set(F::SP2, SP2);
  const V KSP = a(F::cKSP) * g1c / g3;
  const V KAL1 = a(F::cKAL1) * g3 / (g2 * g1);
  const V KAL2 = a(F::cKAL2) * g3 / g1c;
  const V KAL4 = a(F::cKAL4) * g3 / (g1c * g1s);
  a.set(F::KSP, KSP);
  a.set(F::KAL1, KAL1);
  a.set(F::KAL2, KAL2);
  a.set(F::KAL4, KAL4);

  // Water.
  const V H = a(F::hact) / g1;
  const V H2 = H * H, H3 = H2 * H, H4 = H2 * H2;
  a.set(F::H, H);
  a.set(F::H2, H2);
  a.set(F::H4, H4);
  const V OH = KW / H;
  a.set(F::OH, OH);
  a.set(F::hyd, one + KAL1 / H + KAL2 / H2 + KAL4 / H4);
  a.set(F::alsat, KSP * H3);

  // Carbonate and calcite with CO2 in the soil air (the closed system is
  // left to the scalar step: slow).
  const V open = a(F::open) == one;
  const V SO4 = a(F::SO4);
  const V HCO3 = KA1 * a(F::h2co3) / H;
  const V CO3 = HCO3 * KA2 / H;
  const V fca = one + CO3 * iKD1 + HCO3 * iKD2 + OH * iKD3 + SO4 * iKD4;
  const V casat = max(SP2 / CO3, c_<V>(kMinCa));
  const V teq = casat * fca;
  const V avail = a(F::TCA) + a(F::CACO);
  const V all = teq >= avail;
  const V caco = select(all, c_<V>(0.0), single(avail - teq));
  const V tca = select(all, avail, avail - caco);
  a.set(F::HCO3, select(open, HCO3, a(F::HCO3)));
  a.set(F::CO3, select(open, CO3, a(F::CO3)));
  a.set(F::fca, fca);
  a.set(F::CACO, select(open, caco, a(F::CACO)));
  const V TCA = select(open, tca, a(F::TCA));
  a.set(F::TCA, TCA);

  // Gypsum: the product of the Ca and SO4 totals against the solubility
  // product corrected for the pairs each ion forms. Above it gypsum
  // precipitates, below it what there is dissolves, by the roots of
  // (Ca - x)(SO4 - x) = product (the closed system is left to the scalar
  // step, after its calcite).
  const V fso4 = one + a(F::CA) * iKD4 + a(F::MG) * iKD8 + a(F::NA) * iKD9 + a(F::K) * iKD11;
  const V spc = SP1 * fca * fso4;
  a.set(F::gspc, spc);
  const V TSO4 = a(F::TSO4), CASO = a(F::CASO);
  const V prod = tca * TSO4;
  const V above = prod > spc;
  const V closed = a(F::open) == c_<V>(0.0);
  const V gyp = andnot(closed, above | (CASO > c_<V>(kTiny)));
  if (bits(gyp)) {
    const V zero = c_<V>(0.0), two = c_<V>(2.0);
    const V sum = tca + TSO4, excess = prod - spc;
    const V root = sqrt(max(sum * sum - c_<V>(4.0) * excess, zero));
    const V x3 = (sum + root) / two;
    const V x2 = select(x3 == zero, (sum - root) / two, excess / x3);
    const V x = single(min(max(x3, zero), max(x2, zero)));  // precipitates
    const V y = min(CASO, max(-x2, zero));                  // dissolves
    a.set(F::TCA, select(gyp, select(above, TCA - x, TCA + y), TCA));
    a.set(F::TSO4, select(gyp, select(above, TSO4 - x, TSO4 + y), TSO4));
    a.set(F::CASO, select(gyp, select(above, CASO + x, single(CASO - y)), CASO));
  }
  a.set(F::slow, select(closed, one, c_<V>(0.0)));
  return closed;
}

template <class V>
KOVALIN_LANE_INLINE void stage_species(const At<V>& a) {
  // Totals after the exchange.
  const V zero = c_<V>(0.0);
  const V ex = a(F::exch) == c_<V>(1.0);
  a.set(F::TCA, select(ex, max(a(F::TCA) + (a(F::xCA) - a(F::CA)), zero), a(F::TCA)));
  a.set(F::TMG, select(ex, max(a(F::TMG) + (a(F::xMG) - a(F::MG)), zero), a(F::TMG)));
  a.set(F::TNA, select(ex, max(a(F::TNA) + (a(F::xNA) - a(F::NA)), zero), a(F::TNA)));
  a.set(F::TK, select(ex, max(a(F::TK) + (a(F::xK) - a(F::K)), zero), a(F::TK)));
  a.set(F::TAL, select(ex, max(a(F::TAL) + (a(F::xAL) - a(F::AL)), zero), a(F::TAL)));
  // Free ions and aluminium again where the exchange ran.
  free_ions(a, ex);
  aluminium(a, ex);

  // Ion pairs and hydroxo complexes.
  const V CA = a(F::CA), MG = a(F::MG), NA = a(F::NA), K = a(F::K), AL = a(F::AL);
  const V SO4 = a(F::SO4), CO3 = a(F::CO3), HCO3 = a(F::HCO3), OH = a(F::OH), H = a(F::H);
  const V CAHCO3 = CA * HCO3 * a(F::iKD2);
  const V CAOH = CA * OH * a(F::iKD3);
  const V MGHCO3 = MG * HCO3 * a(F::iKD6);
  const V MGOH = MG * OH * a(F::iKD7);
  const V NASO4 = NA * SO4 * a(F::iKD9);
  const V NACO3 = NA * CO3 * a(F::iKD10);
  const V KSO4 = K * SO4 * a(F::iKD11);
  const V ALOH = a(F::KAL1) * AL / H;
  const V ALOH2 = a(F::KAL2) * AL / a(F::H2);
  const V ALOH4 = a(F::KAL4) * AL / a(F::H4);
  a.set(F::CACO3, CA * CO3 * a(F::iKD1));
  a.set(F::CAHCO3, CAHCO3);
  a.set(F::CAOH, CAOH);
  a.set(F::CASO4, CA * SO4 * a(F::iKD4));
  a.set(F::MGCO3, MG * CO3 * a(F::iKD5));
  a.set(F::MGHCO3, MGHCO3);
  a.set(F::MGOH, MGOH);
  a.set(F::MGSO4, MG * SO4 * a(F::iKD8));
  a.set(F::NASO4, NASO4);
  a.set(F::NACO3, NACO3);
  a.set(F::KSO4, KSO4);
  a.set(F::ALOH, ALOH);
  a.set(F::ALOH2, ALOH2);
  a.set(F::ALOH4, ALOH4);

  a.set(F::ISS, c_<V>(0.5) * (fabs(a(F::BALION)) + NA + K + H + a(F::TCL) + HCO3 + CAHCO3 +
                              CAOH + MGHCO3 + MGOH + NASO4 + NACO3 + KSO4 + OH + ALOH2 +
                              ALOH4 + c_<V>(4.0) * (CA + MG + SO4 + CO3 + ALOH) +
                              c_<V>(9.0) * AL));
}

// A block without compartments for the scalar solids step goes on to the
// free ions and aluminium at once; the others do in the stage Free.
template <class V>
KOVALIN_KERNEL_PART void speciation_block(SpeciationGroup& g, SpeciationStage stage, int off) {
  const V all = c_<V>(0.0) == c_<V>(0.0);
  const At<V> a{g, off};
  switch (stage) {
    case SpeciationStage::Solids:
      if (bits(stage_solids(a)) == 0) {
        free_ions(a, all);
        aluminium(a, all);
      } else {
        g.any_slow = true;
      }
      break;
    case SpeciationStage::Free:
      if (bits(a(F::slow) == c_<V>(1.0)) != 0) {
        free_ions(a, all);
        aluminium(a, all);
      }
      break;
    case SpeciationStage::Species: stage_species(a); break;
  }
}

// Blocks of W (wider) while whole ones fit, then blocks of V, the last one
// into the padding.
template <class V, class W = V>
void speciation_group(SpeciationGroup& g, SpeciationStage stage) {
  // The last block ends within SpeciationGroup::padded(g.n).
  static_assert(SpeciationGroup::kBlock % V::N == 0 && SpeciationGroup::kBlock % W::N == 0,
                "blocks must tile the padding");
  if (stage == SpeciationStage::Solids) g.any_slow = false;
  int off = 0;
  if constexpr (W::N > V::N)
    for (; off + W::N <= g.n; off += W::N) speciation_block<W>(g, stage, off);
  for (; off < g.n; off += V::N) speciation_block<V>(g, stage, off);
}

}  // namespace
}  // namespace KOVALIN_KERNEL_NAMESPACE
