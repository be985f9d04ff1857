#include "shell/between_years/salt_loss.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "model/datarec.h"
#include "model/minerals/physical_weathering.h"
#include "shell/run/shell_state.h"

namespace kovalin {

SaltLossShares salt_loss_shares(SaltLossRule rule, double clay, double silt, double sand,
                                double D) {
  const double total = clay + silt + sand;
  SaltLossShares s;
  if (!(total > 0)) return s;  // no fine earth to take anything
  if (rule == SaltLossRule::SiltSand) {
    const double ss = silt + sand;
    if (ss > 0 && D <= ss) {
      s.silt = silt / ss;
      s.sand = sand / ss;
      return s;
    }
    if (ss <= 0) rule = SaltLossRule::ClayOnly;
  }
  if (rule == SaltLossRule::ClayOnly && D <= clay) {
    s.clay = 1;
    return s;
  }
  s.clay = clay / total;
  s.silt = silt / total;
  s.sand = sand / total;
  return s;
}

namespace {

double particle_density(const DATAREC& r, double clay, double oc) {
  return 100 / ((100 - clay - 1.7 * oc) / r.RHOS1 + clay / r.RHOS2 + 1.7 * oc / r.RHOS3);
}

// Less than 5 % of the volume would be pore space with these masses.
bool too_dense(const DATAREC& r, double c, double s, double a, double o) {
  const double mass = c + s + a + 1.7 * o;
  if (!(mass > 0) || !(r.DLZ > 0)) return false;
  const double rho = mass / r.DLZ;
  const double clay = 100 * c / mass;
  const double oc = 100 * o / mass;
  return rho >= 0.95 * particle_density(r, clay, oc);
}

std::int64_t scaled_count(std::int64_t k, double ratio) {
  return static_cast<std::int64_t>(std::nearbyint(static_cast<long double>(k) * ratio));
}

// Counts of the classes first..last follow their fraction's mass from `old`
// to `now`. A fraction that had no mass gets its new mass in equal shares of
// its classes.
void scale_counts(ParticleClasses& pc, int j, int first, int last, double old, double now) {
  if (old > 0) {
    for (int c = first; c <= last; ++c) pc.PW_K[c][j] = scaled_count(pc.PW_K[c][j], now / old);
    return;
  }
  const double share = std::max(now, 0.0) / (last - first + 1);
  for (int c = first; c <= last; ++c)
    pc.PW_K[c][j] = static_cast<std::int64_t>(std::nearbyint(share / pw_particle_mass(pc, c)));
}

void EFFECTSALTLOSSTEXTURE(ShellState& st, SaltLossRule rule, ParticleClasses* pw, int& repaired) {
  st.log.SINGLETRACEWRITELN("Entering EffectSaltLossTexture");
  DATAREC& d = *st.DATAYEARIN;
  const int n = std::clamp(d.NOLAYERS, 0, MAXLAYERS);
  const double dlz = d.DLZ;

  PROFILE DELCACO3M{}, DELCASO4M{}, OLDCLAYM{}, OLDSILTM{}, OLDSANDM{}, OLDOCM{}, OLDWATERM{};
  PROFILE NEWCLAY{}, NEWSILT{}, NEWSAND{}, NEWOC{}, NEWWATER{};
  for (int i = 1; i <= n; ++i) {
    DELCACO3M[i] = d.OLDCALCITEA[i] - d.CALCITEA[i];
    DELCASO4M[i] = d.OLDGYPA[i] - d.GYPA[i];
    OLDCLAYM[i] = d.CLAYM[i];
    OLDSILTM[i] = d.SILTM[i];
    OLDSANDM[i] = d.SANDM[i];
    OLDOCM[i] = d.OCM[i];
    OLDWATERM[i] = d.AW[i] * dlz;
  }

  // Each compartment's fine earth takes up its own change.
  std::array<SaltLossShares, MAXLAYERS + 1> share{};
  for (int i = 1; i <= n; ++i) {
    const double D = DELCASO4M[i] + DELCACO3M[i];
    share[i] = salt_loss_shares(rule, OLDCLAYM[i], OLDSILTM[i], OLDSANDM[i], D);
    NEWCLAY[i] = OLDCLAYM[i] - D * share[i].clay;
    NEWSILT[i] = OLDSILTM[i] - D * share[i].silt;
    NEWSAND[i] = OLDSANDM[i] - D * share[i].sand;
    NEWOC[i] = OLDOCM[i];
    NEWWATER[i] = OLDWATERM[i];
  }

  // The deepest compartment left with too little pore space hands its change
  // and its salts to the compartment above.
  int k = 0;
  for (int i = 1; i <= n; ++i)
    if (too_dense(d, NEWCLAY[i], NEWSILT[i], NEWSAND[i], NEWOC[i])) k = i;
  if (k == 1) {
    // Nothing lies above the first compartment: the change stays there.
    st.log.DEBUGLOG("Too high bulk density in compartment 1 not corrected: no compartment above");
  } else if (k >= 2) {
    const double Dk = DELCASO4M[k] + DELCACO3M[k];
    NEWCLAY[k] = OLDCLAYM[k];
    NEWSILT[k] = OLDSILTM[k];
    NEWSAND[k] = OLDSANDM[k];
    NEWCLAY[k - 1] -= Dk * share[k].clay;
    NEWSILT[k - 1] -= Dk * share[k].silt;
    NEWSAND[k - 1] -= Dk * share[k].sand;
    d.CALCITEA[k] += DELCACO3M[k];
    d.CALCITEA[k - 1] -= DELCACO3M[k];
    d.GYPA[k] += DELCASO4M[k];
    d.GYPA[k - 1] -= DELCASO4M[k];
    // Still too dense with its own start masses: clay moves up in steps of
    // 1 % of its clay, at most all of it.
    const double step = 0.01 * NEWCLAY[k];
    for (int moved = 0; step > 0 && moved < 100 &&
                        too_dense(d, NEWCLAY[k], NEWSILT[k], NEWSAND[k], NEWOC[k]);
         ++moved) {
      NEWCLAY[k - 1] += step;
      NEWCLAY[k] -= step;
    }
    st.log.DEBUGLOG("Corrected for too high bulk density in compartment " + std::to_string(k));
    repaired = k;
  }

  // Texture, organic carbon and density from the new masses.
  const bool counts = pw != nullptr && pw->ready;
  for (int i = 1; i <= n; ++i) {
    const double mass = NEWCLAY[i] + NEWSILT[i] + NEWSAND[i] + 1.7 * NEWOC[i];
    if (mass > 0 && dlz > 0) {
      d.RHO[i] = mass / dlz;
      d.CLAY[i] = 100 * NEWCLAY[i] / mass;
      d.SILT[i] = 100 * NEWSILT[i] / mass;
      d.OC[i] = 100 * NEWOC[i] / mass;
    }
    d.CLAYM[i] = NEWCLAY[i];
    d.SILTM[i] = NEWSILT[i];
    d.SANDM[i] = NEWSAND[i];
    d.OCM[i] = NEWOC[i];
    if (counts) {
      scale_counts(*pw, i, PW_CLAYCLASS, PW_CLAYCLASS, OLDCLAYM[i], NEWCLAY[i]);
      scale_counts(*pw, i, 6, 10, OLDSILTM[i], NEWSILT[i]);
      scale_counts(*pw, i, 1, 5, OLDSANDM[i], NEWSAND[i]);
      d.FINESANDM[i] = static_cast<double>(pw->PW_K[4][i]) * pw_particle_mass(*pw, 4) +
                       static_cast<double>(pw->PW_K[5][i]) * pw_particle_mass(*pw, 5);
    }
  }

  // Water into the new pore space.
  PROFILE porosity{}, water{};
  bool overfull = false;
  double totwater = 0, totporosity = 0;
  for (int i = 1; i <= n; ++i) {
    porosity[i] = std::max(
        (100 - d.STONEPERC[i]) / 100 * (1 - d.RHO[i] / particle_density(d, d.CLAY[i], d.OC[i])),
        0.0);
    water[i] = dlz > 0 ? NEWWATER[i] / dlz : d.AW[i];
    overfull = overfull || water[i] > porosity[i];
    totwater += water[i];
    totporosity += porosity[i];
  }
  if (!overfull) {
    for (int i = 1; i <= n; ++i) d.AW[i] = water[i];
  } else if (totwater <= totporosity && totporosity > 0) {
    for (int i = 1; i <= n; ++i) d.AW[i] = porosity[i] * totwater / totporosity;
  } else {
    st.log.DSHOWMESSAGE("Year " + st.CURRENTYEAR +
                        "; Not fatal: Cannot redistribute water; porosity too low!");
    for (int i = 1; i <= n; ++i) d.AW[i] = porosity[i];
  }
  st.log.SINGLETRACEWRITELN("Leaving EffectSaltLossTexture");
}

}  // namespace

int EFFECTSALTLOSS(ShellState& st, SaltLossRule rule, ParticleClasses* pw) {
  st.log.SINGLETRACEWRITELN("Entering EffectSaltLoss");
  int repaired = 0;
  EFFECTSALTLOSSTEXTURE(st, rule, pw, repaired);
  st.log.SINGLETRACEWRITELN("Leaving EffectSaltLoss");
  return repaired;
}

}  // namespace kovalin
