#include "shell/between_years/mixing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/numerics.h"
#include "core/textio.h"
#include "model/datarec.h"
#include "model/minerals/physical_weathering.h"
#include "shell/between_years/oc_cec.h"
#include "shell/run/shell_state.h"

namespace kovalin {

MixingZone mixing_zone(int nolayers, double dlz, double DTOP, double DMAX, double DBOT,
                       double FRACTOP, double FRACMAX, double FRACBOT) {
  MixingZone z;
  auto comp = [&](double depth) {
    return static_cast<int>(std::min<long long>(round_even(depth / dlz) + 1, nolayers));
  };
  z.TOPCOMP = comp(DTOP);
  z.MAXCOMP = comp(DMAX);
  z.BOTCOMP = comp(DBOT);
  z.FRACMIXED.fill(0.0);
  for (int i = std::max(z.TOPCOMP, 1); i <= z.BOTCOMP; ++i) {
    double f;
    if (i < z.MAXCOMP)
      f = FRACTOP + (i - z.TOPCOMP) * (FRACMAX - FRACTOP) / (z.MAXCOMP - z.TOPCOMP);
    else if (z.MAXCOMP == z.BOTCOMP)
      f = (FRACMAX + FRACBOT) / 2;
    else
      f = FRACBOT + (i - z.BOTCOMP) * (FRACMAX - FRACBOT) / (z.MAXCOMP - z.BOTCOMP);
    z.FRACMIXED[i] = f;
    z.SUMFRAC += f;
  }
  return z;
}

void MIXCHEM(const MixingZone& z, PROFILE& X) {
  if (z.empty()) return;
  double pool = 0;
  for (int i = z.TOPCOMP; i <= z.BOTCOMP; ++i) pool += z.FRACMIXED[i] * X[i];
  const double share = pool / z.SUMFRAC;
  for (int i = z.TOPCOMP; i <= z.BOTCOMP; ++i)
    X[i] = (1 - z.FRACMIXED[i]) * X[i] + z.FRACMIXED[i] * share;
}

namespace {

double particle_density(const DATAREC& r, double clay, double oc) {
  return 100 / ((100 - clay - 1.7 * oc) / r.RHOS1 + clay / r.RHOS2 + 1.7 * oc / r.RHOS3);
}

}  // namespace

void MIXTEXTURE(ShellState& st, DATAREC& r, const MixingZone& z) {
  st.log.SINGLETRACEWRITELN("Entering MixTexture");
  if (!z.empty()) {
    const double dlz = r.DLZ;
    PROFILE water{};
    for (int i = z.TOPCOMP; i <= z.BOTCOMP; ++i) water[i] = r.AW[i] * dlz;
    MIXCHEM(z, r.CLAYM);
    MIXCHEM(z, r.SILTM);
    MIXCHEM(z, r.SANDM);
    MIXCHEM(z, r.OCM);
    MIXCHEM(z, water);
    for (int i = z.TOPCOMP; i <= z.BOTCOMP; ++i) {
      r.RHO[i] = (r.CLAYM[i] + r.SILTM[i] + r.SANDM[i] + 1.7 * r.OCM[i]) / dlz;
      r.CLAY[i] = 100 * r.CLAYM[i] / (r.RHO[i] * dlz);
      r.SILT[i] = 100 * r.SILTM[i] / (r.RHO[i] * dlz);
      r.OC[i] = 100 * r.OCM[i] / (r.RHO[i] * dlz);
    }
    // Fit the water into the pore space of the zone.
    PROFILE porosity{}, wat{};
    bool overfull = false;
    double totwater = 0, totporosity = 0;
    for (int i = z.TOPCOMP; i <= z.BOTCOMP; ++i) {
      porosity[i] = (100 - r.STONEPERC[i]) / 100 *
                    (1 - r.RHO[i] / particle_density(r, r.CLAY[i], r.OC[i]));
      wat[i] = water[i] / dlz;
      overfull = overfull || wat[i] > porosity[i];
      totwater += wat[i];
      totporosity += porosity[i];
    }
    if (!overfull) {
      for (int i = z.TOPCOMP; i <= z.BOTCOMP; ++i) r.AW[i] = wat[i];
    } else if (totwater <= totporosity) {
      for (int i = z.TOPCOMP; i <= z.BOTCOMP; ++i) r.AW[i] = porosity[i] * totwater / totporosity;
    } else {
      st.log.DSHOWMESSAGE("Year " + st.CURRENTYEAR +
                          "; Not fatal: Cannot redistribute water; porosity too low!");
      for (int i = z.TOPCOMP; i <= z.BOTCOMP; ++i) r.AW[i] = porosity[i];
    }
  }
  st.log.SINGLETRACEWRITELN("Leaving MixTexture");
}

namespace {

// Mixes a profile given per unit of some carrier (water, soil): converted to
// amounts with the old carrier, mixed, and back with the new carrier. Only
// the zone is converted, so that compartments outside it keep their values
// to the last bit; a compartment left without carrier keeps its former value.
void mix_per_carrier(const MixingZone& z, double dlz, PROFILE& x, const PROFILE& oldc,
                     const PROFILE& newc) {
  if (z.empty()) return;
  PROFILE amount{};
  for (int i = z.TOPCOMP; i <= z.BOTCOMP; ++i) amount[i] = x[i] * oldc[i] * dlz;
  MIXCHEM(z, amount);
  for (int i = z.TOPCOMP; i <= z.BOTCOMP; ++i)
    if (newc[i] > 0) x[i] = amount[i] / (newc[i] * dlz);
}

}  // namespace

void MIXCOUNTS(const MixingZone& z, std::array<std::int64_t, MAXLAYERS + 1>& K) {
  if (z.empty()) return;
  __extension__ using Wide = __int128;  // a zone's total count may exceed 64 bits
  Wide total = 0;
  long double pool = 0;
  for (int i = z.TOPCOMP; i <= z.BOTCOMP; ++i) {
    total += K[i];
    pool += static_cast<long double>(z.FRACMIXED[i]) * static_cast<long double>(K[i]);
  }
  const long double share = pool / z.SUMFRAC;
  // Whole particles first; the particles the rounding left over go one by one
  // to the mixed compartments with the largest remainders (the earlier one
  // first on a tie), so that the zone keeps its count exactly.
  std::array<long double, MAXLAYERS + 1> rest{};
  std::vector<int> mixed;
  Wide placed = 0;
  for (int i = z.TOPCOMP; i <= z.BOTCOMP; ++i) {
    const long double f = z.FRACMIXED[i];
    if (f == 0) {
      placed += K[i];
      continue;
    }
    const long double v = std::max((1 - f) * static_cast<long double>(K[i]) + f * share, 0.0L);
    const long double whole = std::floor(v);
    K[i] = static_cast<std::int64_t>(whole);
    rest[i] = v - whole;
    placed += K[i];
    mixed.push_back(i);
  }
  if (mixed.empty()) return;
  std::stable_sort(mixed.begin(), mixed.end(), [&](int a, int b) { return rest[a] > rest[b]; });
  Wide left = total - placed;
  for (size_t n = 0; left > 0; ++n, --left) ++K[mixed[n % mixed.size()]];
  while (left < 0) {  // too many placed: taken back from the smallest remainders
    bool taken = false;
    for (auto it = mixed.rbegin(); it != mixed.rend() && left < 0; ++it)
      if (K[*it] > 0) {
        --K[*it];
        ++left;
        taken = true;
      }
    if (!taken) break;
  }
}

void TURBATION(ShellState& st, double DTOP, double DMAX, double DBOT,
               double FRACTOP, double FRACMAX, double FRACBOT) {
  st.log.SINGLETRACEWRITELN("Entering Turbation");
  DATAREC& r = *st.DATAYEAROUT;
  const int n = r.NOLAYERS;
  const double dlz = r.DLZ;
  const MixingZone z = mixing_zone(n, dlz, DTOP, DMAX, DBOT, FRACTOP, FRACMAX, FRACBOT);

  const PROFILE OLDRHO = r.RHO;
  const PROFILE OLDAW = r.AW;
  MIXTEXTURE(st, r, z);

  // Particle counts of physical weathering move with the soil; the class
  // shares and masses follow the mixed counts.
  ParticleClasses& pw = st.driver.PW;
  if (pw.ready) {
    for (int c = 1; c <= PW_NCLASSES; ++c) MIXCOUNTS(z, pw.PW_K[c]);
    for (int i = 1; i <= std::min(n, MAXLAYERS); ++i) {
      const double mineral = r.RHO[i] * dlz * (100 - 1.7 * r.OC[i]) / 100;  // kg/m2
      for (int c = 1; c <= PW_NCLASSES; ++c) {
        const double mass = static_cast<double>(pw.PW_K[c][i]) * pw_particle_mass(pw, c);
        pw.PW_G[c][i] = mineral > 0 ? mass / mineral : 0;
        pw.MASS[c][i] = 100 * mass;
      }
      pw.MASS[PW_CLAYCLASS][i] = 100 * r.CLAYM[i];
    }
  }

  // Dissolved species, as amounts of solution.
  for (PROFILE* x : {&r.SEA[5], &r.SEA[6], &r.HCO3, &r.CO3, &r.SEA[1], &r.SEA[2], &r.SEA[3],
                     &r.SEA[4], &r.SEA[12]})
    mix_per_carrier(z, dlz, *x, OLDAW, r.AW);

  // Solids, as they stand.
  MIXCHEM(z, r.CALCITEA);
  MIXCHEM(z, r.GYPA);
  for (int m = 1; m <= NRMINERALS; ++m) MIXCHEM(z, r.WE.MINPOOLS[m]);
  for (PROFILE* x : {&r.WE.GIBBSITEPOOL, &r.WE.WE_CAPOOL, &r.WE.WE_MGPOOL, &r.WE.WE_KPOOL,
                     &r.WE.WE_NAPOOL, &r.WE.WE_SIPOOL, &r.WE.WE_FEPOOL, &r.WE.WE_ALPOOL,
                     &r.WE.WE_FEPEDOGENIC, &r.WE.WE_SIPEDOGENIC})
    MIXCHEM(z, *x);

  // Quantities per kg of soil, as amounts of soil.
  for (PROFILE* x : {&r.AXSE[1], &r.AXSE[2], &r.AXSE[3], &r.AXSE[4], &r.AXSE[10], &r.AXSE[12],
                     &r.ACEC, &r.AXSE_CLAY[1], &r.AXSE_CLAY[2], &r.AXSE_CLAY[3], &r.AXSE_CLAY[4],
                     &r.AXSE_CLAY[10], &r.AXSE_CLAY[12], &r.ACEC_CLAY, &r.FACCEC_OC})
    mix_per_carrier(z, dlz, *x, OLDRHO, r.RHO);

  ADJUSTCECAXSE2OC(st);

  // Litter into the first compartment.
  ROTHCREC& c = r.ROTHC;
  const double f = FRACTOP;
  for (auto [pool, litter] : {std::pair{&c.BIOPOOL, &c.ECTOBIOPOOL}, {&c.HUMPOOL, &c.ECTOHUMPOOL},
                              {&c.IOMPOOL, &c.ECTOIOMPOOL}, {&c.BIOXPOOL, &c.ECTOBIOXPOOL},
                              {&c.HUMXPOOL, &c.ECTOHUMXPOOL}, {&c.IOMXPOOL, &c.ECTOIOMXPOOL}}) {
    (*pool)[1] += f * *litter;
    *litter *= 1 - f;
  }
  for (int k = 1; k <= MAXCHEM; ++k)
    for (SPECIES_PROFILE* p : {&r.CHEMBIOPOOL, &r.CHEMHUMPOOL, &r.CHEMIOMPOOL, &r.CHEMCO2POOL}) {
      (*p)[k][1] += f * (*p)[k][0];
      (*p)[k][0] *= 1 - f;
    }

  // Carbon pools and their radiocarbon twins, as they stand.
  for (PROFILE* x : {&c.DPMPOOL, &c.RPMPOOL, &c.BIOPOOL, &c.HUMPOOL, &c.IOMPOOL, &c.DPMXPOOL,
                     &c.RPMXPOOL, &c.BIOXPOOL, &c.HUMXPOOL, &c.IOMXPOOL})
    MIXCHEM(z, *x);
  mix_per_carrier(z, dlz, r.DOC, OLDAW, r.AW);
  // Element pools of the organic matter (the litter element 0 is not mixed).
  for (int k = 1; k <= MAXCHEM; ++k)
    for (SPECIES_PROFILE* p : {&r.CHEMDPMPOOL, &r.CHEMRPMPOOL, &r.CHEMBIOPOOL, &r.CHEMHUMPOOL,
                               &r.CHEMIOMPOOL})
      MIXCHEM(z, (*p)[k]);
  st.log.SINGLETRACEWRITELN("Leaving Turbation");
}

}  // namespace kovalin
