#include "model/minerals/physical_weathering.h"

#include <algorithm>
#include <cmath>

#include "model/datarec.h"
#include "model/process_model.h"

namespace kovalin {

namespace {

constexpr std::int64_t kSizes[PW_NCLASSES + 1] = {0, 1536, 768, 384, 192, 96, 48, 24, 12, 6, 3, 1};

std::int64_t round_count(double x) { return static_cast<std::int64_t>(std::nearbyint(x)); }

const SoftConstants& soft_of(const ProcessModel& pm) {
  static const SoftConstants defaults{};
  return pm.link.soft ? *pm.link.soft : defaults;
}

}  // namespace

double pw_size(const ParticleClasses& pc, int c) { return static_cast<double>(pc.PW_X[c]) / 100000.0; }

double pw_particle_mass(const ParticleClasses& pc, int c) {
  const double x = pw_size(pc, c);
  return x * x * x * pc.PW_PARDEN[c] / 100.0;
}

void init_particle_compartment(ParticleClasses& pc, const DATAREC& rec, int j) {
  for (int c = 1; c <= PW_NCLASSES; ++c) {
    pc.PW_K[c][j] = pc.PW_S[c][j] = 0;
    pc.PW_G[c][j] = pc.MASS[c][j] = 0.0;
  }
  // Shares of the mineral part (everything but the organic matter); the
  // counts stand for the mineral mass RHO * DLZ * D / 100, the same sand,
  // silt and clay masses the record holds.
  const double D = 100.0 - 1.7 * rec.OC[j];
  if (D <= 0) return;
  const double sand = 100.0 - rec.CLAY[j] - rec.SILT[j] - 1.7 * rec.OC[j];
  const double mineral_mass = rec.RHO[j] * rec.DLZ * D / 100.0;  // kg/m2
  for (int c = 1; c <= PW_NCLASSES; ++c) {
    double g;
    if (c <= 5)
      g = 0.2 * sand / D;
    else if (c <= 10)
      g = 0.2 * rec.SILT[j] / D;
    else
      g = rec.CLAY[j] / D;
    pc.PW_G[c][j] = g;
    pc.PW_K[c][j] = round_count(g * mineral_mass / pw_particle_mass(pc, c));
    pc.MASS[c][j] = 100.0 * g * mineral_mass;
  }
}

void init_particle_classes(ParticleClasses& pc, const DATAREC& init) {
  for (int c = 1; c <= PW_NCLASSES; ++c) {
    pc.PW_X[c] = kSizes[c];
    pc.PW_PARDEN[c] = c == PW_CLAYCLASS ? init.RHOS2 : init.RHOS1;
  }
  for (auto& row : pc.PW_K) row.fill(0);
  for (auto& row : pc.PW_S) row.fill(0);
  for (auto& row : pc.PW_G) row.fill(0.0);
  for (auto& row : pc.MASS) row.fill(0.0);
  for (int j = 1; j <= init.NOLAYERS && j <= MAXLAYERS; ++j) init_particle_compartment(pc, init, j);
  pc.ready = true;
}

double split_probability(double dtdt, double pmax, double dtdt_pmax) {
  if (dtdt < dtdt_pmax) return dtdt * pmax / dtdt_pmax;
  return pmax;
}

void PHYSICAL_WEATHERING(ProcessModel& pm, double DELTHEAT) {
  ParticleClasses* pcp = pm.link.PW;
  if (pcp == nullptr || !pcp->ready || DELTHEAT <= 0) return;
  SINGLETRACEWRITELN(pm, " Entering Physical_Weathering");
  ParticleClasses& pc = *pcp;
  const SoftConstants& sc = soft_of(pm);
  double unit[PW_NCLASSES + 1];
  for (int c = 1; c <= PW_NCLASSES; ++c) unit[c] = pw_particle_mass(pc, c);

  for (int i = 2; i <= pm.KK - 1; ++i) {
    const int j = i - 1;
    const double dtdt = std::fabs(pm.heat.TEM_OLD[i] - pm.heat.TEM[i]) / DELTHEAT;
    const double p = split_probability(dtdt, sc.PW_PMAX, sc.PW_DTDTPMAX);
    const double E = p > 0 ? 7.0 / p : 0.0;
    for (int c = 1; c <= PW_NCLASSES; ++c) {
      std::int64_t& K = pc.PW_K[c][j];
      std::int64_t& S = pc.PW_S[c][j];
      if (E > 0) {
        const float whole = static_cast<float>(K);
        const float part = static_cast<float>(static_cast<double>(K) / E);
        S = std::min(round_count(std::min(whole, part)), K);
      } else {
        S = 0;
      }
      if (c == 1) {
        K -= S;
      } else if (c < PW_CLAYCLASS) {
        K = K - S + 8 * pc.PW_S[c - 1][j];
      } else {
        // Each split silt particle becomes eight particles of half its size:
        // the clay class receives their mass, which is the mass of the split
        // particle. Clay particles do not split further; the clay count
        // follows the clay mass.
        S = 0;
        pm.soil.CLAYM[i] += static_cast<double>(pc.PW_S[10][j]) * unit[10];
        K = round_count(pm.soil.CLAYM[i] / unit[PW_CLAYCLASS]);
        pc.MASS[PW_CLAYCLASS][j] = 100.0 * pm.soil.CLAYM[i];
      }
    }
    double silt = 0, sand = 0, fine = 0;
    for (int c = 1; c <= 10; ++c) {
      const double m = static_cast<double>(pc.PW_K[c][j]) * unit[c];
      if (c <= 5) sand += m; else silt += m;
      if (c == 4 || c == 5) fine += m;
    }
    pm.soil.SILTM[i] = silt;
    pm.soil.SANDM[i] = sand;
    pm.soil.FINESANDM[i] = fine;
  }
  SINGLETRACEWRITELN(pm, " Leaving Physical_Weathering");
}

}  // namespace kovalin
