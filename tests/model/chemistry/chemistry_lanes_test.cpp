// The compartments of a profile are equilibrated several at a time (and the
// exchange of up to eight runs in the elements of SIMD operations). Each
// compartment must come out exactly as when it is equilibrated alone: same
// bits in every array, and the same log lines in the same order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <memory>
#include <string>
#include <vector>

#include "model/chemistry/chemistry.h"
#include "model/chemistry/chemistry_fixture.h"
#include "core/numerics.h"
#include "model/chemistry/equil_constants.h"
#include "model/chemistry/exchange.h"
#include "model/chemistry/speciation_group.h"
#include "support/test_support.h"

namespace kovalin {
namespace {

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A profile of `n` compartments with different solutions, exchangers,
// solids, CO2 pressures and temperatures; one compartment is dry.
std::unique_ptr<ProcessModel> varied_profile(int n) {
  auto pm = test::chemistry_model(50.0);
  // Constants that differ by temperature, so that each compartment's
  // constants must be its own.
  for (int t = 0; t < KTABLE_SIZE; ++t) {
    const double f = 1.0 + 0.01 * (t - 35);
    pm->eqc.KVALUETABLE[EQ_KA1][t] *= f;
    pm->eqc.KVALUETABLE[EQ_SP2][t] *= f * f;
    pm->eqc.KVALUETABLE[EQ_KSP][t] *= f;
  }
  pm->KK = n + 2;
  pm->chem.NN1 = 0;
  pm->frame.N1PRT = 1;
  for (int i = 2; i <= n + 1; ++i) {
    const double x = (i - 1.0) / n;  // 0..1 down the profile
    pm->water.W[i] = (i == 5) ? 0.0 : 0.15 + 0.25 * x;
    pm->soil.RHO[i] = 1.2 + 0.3 * x;
    pm->heat.TEM[i] = 2.0 + 20.0 * x;
    // Calcite without CO2 in the soil air (nodes 7 and n+1) and gypsum in a
    // solution without sulfate (nodes 9 and n+1) each log a line: early
    // ones that later lines push out of the ring of 30, and the last two.
    const bool closed = i == 7 || i == n + 1, sulfate_free = i % 4 == 1 || i == n + 1;
    pm->chem.PCO2[i] = closed ? 0.0 : 0.0005 + 0.03 * x;
    pm->chem.CALCITE[i] = (i % 3 == 0 || closed) ? 40.0 * x : 0.0;
    pm->chem.GYP[i] = (i % 4 == 0 || i == 9 || i == n + 1) ? 5.0 : 0.0;
    pm->weathering.WE.GIBBSITEPOOL[i] = (i % 2 == 0) ? 0.2 : 0.0;
    pm->sol.SE[SP_CA][i] = 1.0 + 3.0 * x;
    pm->sol.SE[SP_MG][i] = 0.5 + x;
    pm->sol.SE[SP_NA][i] = 2.0 - x;
    pm->sol.SE[SP_K][i] = 0.3;
    pm->sol.SE[SP_CL][i] = 2.5 + x;
    pm->sol.SE[SP_SO4][i] = sulfate_free ? 0.0 : 0.8 + x;
    pm->sol.SE[SP_HCO3][i] = 2.0;
    pm->sol.SE[SP_AL][i] = 1e-3 * (1.0 + 10.0 * (1.0 - x));
    pm->sol.SE[SP_BALION][i] = 0.1 * (x - 0.5);
    pm->sol.XSE[SP_CA][i] = 60.0 + 30.0 * x;
    pm->sol.XSE[SP_MG][i] = 15.0;
    pm->sol.XSE[SP_NA][i] = 3.0 + 4.0 * x;
    pm->sol.XSE[SP_K][i] = 2.0;
    pm->sol.XSE[SP_H][i] = 5.0 * (1.0 - x);
    pm->sol.XSE[SP_AL][i] = 10.0 * (1.0 - x);
    pm->chem.CEC[i] = 95.0 + 20.0 * x;
    pm->chem.ISS[i] = 0.005 + 0.01 * x;
    const double k[16] = {0, 1.0, 0.2, 1.5, 1.5, 0.2, 0.13, 0.5, 5.0, 1, 1, 2.5, 1, 1, 1, 1};
    pm->chem.SC1[i] = k[1];
    pm->chem.SC2[i] = k[2];
    pm->chem.SC3[i] = k[3];
    pm->chem.SC4[i] = k[4];
    pm->chem.SC5[i] = k[5];
    pm->chem.SC6[i] = k[6];
    pm->chem.SC7[i] = k[7];
    pm->chem.SC8[i] = k[8];
    pm->chem.SC9[i] = k[9];
    pm->chem.SC10[i] = k[10];
    pm->chem.SC11[i] = k[11] * (0.5 + x);
    pm->chem.SC12[i] = k[12];
    pm->chem.SC13[i] = k[13];
    pm->chem.SC14[i] = k[14];
    pm->chem.SC15[i] = k[15];
  }
  return pm;
}

void expect_same_profile(const ProcessModel& a, const ProcessModel& b, int first, int last) {
  for (int i = first; i <= last; ++i) {
    SCOPED_TRACE("node " + std::to_string(i));
    for (int s = 1; s <= 12; ++s) {
      EXPECT_TRUE(same_bits(a.sol.SE[s][i], b.sol.SE[s][i])) << "SE species " << s;
      EXPECT_TRUE(same_bits(a.sol.XSE[s][i], b.sol.XSE[s][i])) << "XSE species " << s;
    }
    for (auto f : {&ChemState::PH, &ChemState::EC, &ChemState::SAR, &ChemState::ESP,
                   &ChemState::CEC, &ChemState::CALCITE, &ChemState::GYP,
                   &ChemState::DELGYP, &ChemState::DECALCITE, &ChemState::DELGIBB,
                   &ChemState::DELCO2, &ChemState::SC11})
      EXPECT_TRUE(same_bits((a.chem.*f)[i], (b.chem.*f)[i]));
    EXPECT_TRUE(same_bits(a.weathering.WE.GIBBSITEPOOL[i], b.weathering.WE.GIBBSITEPOOL[i]));
    EXPECT_TRUE(same_bits(a.chem.ISS[i], b.chem.ISS[i]));
  }
  // The ring of log lines, its counter and the last flags.
  EXPECT_EQ(a.io.COUNT10, b.io.COUNT10);
  EXPECT_EQ(a.io.LAST100, b.io.LAST100);
  EXPECT_EQ(a.chem.CALCITEMSG, b.chem.CALCITEMSG);
  EXPECT_EQ(a.chem.GYPSUMMSG, b.chem.GYPSUMMSG);
  EXPECT_EQ(a.chem.RTBISLOGGED1, b.chem.RTBISLOGGED1);
  EXPECT_EQ(a.eqc.TCURRENT, b.eqc.TCURRENT);
}

TEST(SideBySide, ProfileEquilibratesAsEachCompartmentAlone) {
  // 27 compartments: full groups and a partial one, on one thread and on
  // several (more threads than groups included).
  const int n = 27;
  for (int threads : {1, 2, 3, 8}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    auto alone = varied_profile(n);
    auto together = varied_profile(n);
    together->link.THREADS = threads;
    for (int step = 0; step < 3; ++step) {  // later steps start from equilibrated states
      for (int i = 2; i <= n + 1; ++i) equilibrate_node(*alone, i);
      equilibrate_nodes(*together, 2, n + 1);
      if (step > 0) continue;
      // The solids' lines of the last node end the ring (its gypsum
      // dissolves in the first step).
      const auto& ring = together->io.LAST100;
      for (const char* line : {"The soil solution is equilibrated with calcite",
                               "The soil solution is equilibrated with gypsum"})
        EXPECT_NE(std::find(ring.begin(), ring.end(), line), ring.end()) << line;
      EXPECT_EQ(alone->io.LAST100, ring);
    }
    expect_same_profile(*alone, *together, 2, n + 1);
    // The profile did change (the comparison is not between two untouched states).
    EXPECT_NE(alone->chem.PH[3], 0.0);
    EXPECT_GT(alone->io.COUNT10, 1);

  }
}

TEST(InstructionSets, RandomProfilesEquilibrateToTheSameBitsOnEverySet) {
  // Random solutions, exchangers, solids, CO2 pressures, temperatures and
  // water contents; a profile of 37 compartments (groups of every width
  // filled and partial), three steps, on each set this processor has.
  // The portable set (plain doubles) is the reference.
  const int n = 37;
  auto random_profile = [n](unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    auto pm = varied_profile(n);
    for (int i = 2; i <= n + 1; ++i) {
      pm->water.W[i] = (u(rng) < 0.05) ? 0.0 : 0.05 + 0.4 * u(rng);
      pm->heat.TEM[i] = -5.0 + 35.0 * u(rng);
      pm->chem.PCO2[i] = (u(rng) < 0.15) ? 0.0 : std::pow(10.0, -3.5 + 2.5 * u(rng));
      pm->chem.CALCITE[i] = (u(rng) < 0.4) ? 100.0 * u(rng) : 0.0;
      pm->chem.GYP[i] = (u(rng) < 0.2) ? 10.0 * u(rng) : 0.0;
      for (int sp : {SP_CA, SP_MG, SP_NA, SP_K, SP_CL, SP_SO4, SP_HCO3})
        pm->sol.SE[sp][i] = std::pow(10.0, -1.0 + 2.0 * u(rng));
      pm->sol.SE[SP_AL][i] = std::pow(10.0, -6.0 + 4.0 * u(rng));
      for (int sp : {SP_CA, SP_MG, SP_NA, SP_K, SP_H, SP_AL})
        pm->sol.XSE[sp][i] = (u(rng) < 0.1) ? 0.0 : 60.0 * u(rng);
      pm->chem.CEC[i] = (u(rng) < 0.05) ? 0.0 : 10.0 + 200.0 * u(rng);
      pm->chem.SC11[i] = (u(rng) < 0.1) ? 1e-30 : 5.0 * u(rng);
      pm->chem.SC2[i] = 0.05 + u(rng);
    }
    return pm;
  };
  for (unsigned trial = 0; trial < 4; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    std::vector<std::unique_ptr<ProcessModel>> runs;
    for (SimdLevel level :
         {SimdLevel::Portable, SimdLevel::Sse2, SimdLevel::Avx2, SimdLevel::Avx512}) {
      if (!simd_supported(level)) continue;
      auto pm = random_profile(20261213 + trial);
      pm->link.SIMD = level;
      pm->link.THREADS = 1;
      for (int step = 0; step < 3; ++step) equilibrate_nodes(*pm, 2, n + 1);
      runs.push_back(std::move(pm));
    }
    ASSERT_GE(runs.size(), 2u);
    for (size_t r = 1; r < runs.size(); ++r) expect_same_profile(*runs[0], *runs[r], 2, n + 1);
  }
}

// Random numbers for the speciation groups: u() uniform on 0..1, and
// decades(lo, hi) from 10^lo to 10^hi evenly over the decades.
struct Draws {
  std::mt19937 rng;
  std::uniform_real_distribution<double> uniform{0.0, 1.0};
  explicit Draws(unsigned seed) : rng(seed) {}
  double u() { return uniform(rng); }
  double decades(double lo, double hi) { return std::pow(10.0, lo + (hi - lo) * u()); }
};

// A speciation group of n compartments: every field (the padding included)
// over eight decades below 1, the equilibrium constants, H+ activity and
// dissolved CO2 in their natural ranges; then more(v) sets what a test needs
// of each element (v(field) is its value).
template <class More>
std::unique_ptr<SpeciationGroup> random_group(Draws& d, int n, More more) {
  using SG = SpeciationGroup;
  auto g = std::make_unique<SG>();
  g->n = n;
  for (int f = 0; f < SG::kFields; ++f)
    for (int l = 0; l < SG::kPad; ++l) g->v[f][l] = d.decades(-8.0, 0.0);
  for (int l = 0; l < SG::kPad; ++l) {
    auto v = [&](SG::Field f) -> double& { return g->v[f][l]; };
    v(SG::cKA1) = d.decades(-7.0, -6.0);
    v(SG::cKA2) = d.decades(-11.0, -10.0);
    v(SG::cKW) = d.decades(-15.0, -13.5);
    v(SG::cSP1) = d.decades(-5.0, -4.0);
    v(SG::cSP2) = d.decades(-9.0, -8.0);
    v(SG::cKSP) = d.decades(7.0, 9.0);
    v(SG::hact) = d.decades(-9.0, -3.0);
    v(SG::h2co3) = d.decades(-6.0, -3.0);
    more(v);
  }
  return g;
}

TEST(InstructionSets, SpeciationKernelGivesTheSameBitsOnEverySet) {
  // The speciation stages on groups of every size up to the largest, with
  // amounts over many decades (single-precision rounding of the solids in
  // the normal and subnormal float range), open and closed systems and
  // compartments with and without an exchange step; every array of every
  // compartment against the portable kernel, after several passes.
  using SG = SpeciationGroup;
  Draws d(1213);
  for (int n = 1; n <= SG::kMax; ++n) {
    SCOPED_TRACE("group of " + std::to_string(n));
    auto ref = random_group(d, n, [&](auto v) {
      v(SG::open) = d.u() < 0.8 ? 1.0 : 0.0;
      v(SG::exch) = d.u() < 0.7 ? 1.0 : 0.0;
      v(SG::ISS) = d.decades(-7.0, 0.0);
      // Solids from nothing to far above the solution, in and below the
      // normal float range.
      for (SG::Field f : {SG::CACO, SG::CASO, SG::ALOX})
        v(f) = d.u() < 0.2 ? 0.0 : d.decades(-44.0, -1.0);
      v(SG::TAL) = d.decades(-45.0, -3.0);
      v(SG::BALION) = (d.u() - 0.5) * 1e-3;
    });
    std::vector<std::unique_ptr<SG>> runs;
    for (SimdLevel level :
         {SimdLevel::Portable, SimdLevel::Sse2, SimdLevel::Avx2, SimdLevel::Avx512}) {
      if (!simd_supported(level)) continue;
      auto g = std::make_unique<SG>(*ref);
      const SpeciationKernel kernel = speciation_kernel(level);
      for (int pass = 0; pass < 4; ++pass)
        for (SpeciationStage st :
             {SpeciationStage::Solids, SpeciationStage::Free, SpeciationStage::Species})
          kernel(*g, st);
      runs.push_back(std::move(g));
    }
    ASSERT_GE(runs.size(), 2u);
    for (size_t r = 1; r < runs.size(); ++r)
      for (int f = 0; f < SG::kFields; ++f)
        for (int l = 0; l < n; ++l)
          EXPECT_TRUE(same_bits(runs[0]->v[f][l], runs[r]->v[f][l]))
              << "set " << r << " field " << f << " compartment " << l;
    // The passes did move the state (solids and the ionic strength).
    EXPECT_FALSE(same_bits(runs[0]->v[SG::ISS][0], ref->v[SG::ISS][0]));
  }
}

TEST(InstructionSets, GypsumOfTheOpenSystemIsTheScalarPrecipitationAndDissolution) {
  // Gypsum precipitates or dissolves in the vector kernels; each element must
  // come out as the scalar solubility step (PRECIP above the corrected
  // product, SINK's root below it where there is gypsum, nothing otherwise).
  // Calcite is kept out of the way (no calcite, a solubility product far
  // above the solution), so the step starts from the totals given.
  using SG = SpeciationGroup;
  Draws d(2027);
  auto ref = random_group(d, SG::kMax, [&](auto v) {
    v(SG::cSP2) = 1e10;
    v(SG::open) = 1.0;
    v(SG::ISS) = d.decades(-4.0, -0.5);
    v(SG::CACO) = 0.0;
    v(SG::TCA) = d.decades(-4.0, -1.0);
    v(SG::TSO4) = d.decades(-4.0, -1.0);
    // No gypsum, a trace (in the subnormal float range), or up to more
    // than dissolves.
    const double r = d.u();
    v(SG::CASO) = r < 0.3 ? 0.0 : r < 0.4 ? d.decades(-44.0, -38.0) : d.decades(-4.0, 0.0);
  });
  int precipitated = 0, dissolved = 0, partly = 0, untouched = 0;
  for (SimdLevel level :
       {SimdLevel::Portable, SimdLevel::Sse2, SimdLevel::Avx2, SimdLevel::Avx512}) {
    if (!simd_supported(level)) continue;
    SCOPED_TRACE("set " + std::to_string(static_cast<int>(level)));
    auto g = std::make_unique<SG>(*ref);
    speciation_kernel(level)(*g, SpeciationStage::Solids);
    EXPECT_FALSE(g->any_slow);
    for (int l = 0; l < SG::kMax; ++l) {
      double TCA = ref->v[SG::TCA][l], TSO4 = ref->v[SG::TSO4][l], CASO = ref->v[SG::CASO][l];
      const double spc = g->v[SG::gspc][l];
      double cat = TCA, an = TSO4;
      if (cat * an > spc) {
        PRECIP(spc, CASO, cat, an, TCA, TSO4, 1);
        ++precipitated;
      } else if (CASO > 1e-50) {
        double x2 = 0.0, x3 = 0.0;
        SINK(cat, an, spc, x2, x3);
        const double y = std::min(CASO, std::max(-x2, 0.0));
        partly += y < CASO;
        CASO = single(CASO - y);
        TCA += y;
        TSO4 += y;
        ++dissolved;
      } else {
        ++untouched;
      }
      EXPECT_TRUE(same_bits(g->v[SG::TCA][l], TCA)) << "compartment " << l;
      EXPECT_TRUE(same_bits(g->v[SG::TSO4][l], TSO4)) << "compartment " << l;
      EXPECT_TRUE(same_bits(g->v[SG::CASO][l], CASO)) << "compartment " << l;
    }
  }
  // Every branch was taken.
  EXPECT_GT(precipitated, 0);
  EXPECT_GT(dissolved, partly);
  EXPECT_GT(partly, 0);
  EXPECT_GT(untouched, 0);
}

TEST(SideBySide, ExchangeStepsAsEachCompartmentAlone) {
  // Exchange steps from different states, alone and side by side, in groups
  // smaller and larger than the elements of a vector (so that elements take
  // single compartments and whole vectors of them, and groups are cut into
  // vectors of different widths), on every instruction set; some states
  // make the Al-Na bisection fail (reported in the log).
  for (int n : {5, 11, 40, 50}) {
    for (SimdLevel level :
         {SimdLevel::Portable, SimdLevel::Sse2, SimdLevel::Avx2, SimdLevel::Avx512}) {
      if (!simd_supported(level)) continue;
      SCOPED_TRACE(std::to_string(n) + " compartments, set " + simd_name(level));
      auto alone = test::chemistry_model();
      auto together = test::chemistry_model();
      together->link.SIMD = level;
      std::vector<FreeCations> sol(n);
      std::vector<Exchanger> ex(n), ex2(n);
      std::vector<Selectivity> kc(n);
      std::vector<ExchangeLane> lanes(n);
      std::vector<ExchangeMessages> logs(n);
      for (int l = 0; l < n; ++l) {
        const double x = l / (n - 1.0);
        sol[l] = FreeCations{1e-3 * (1 + x), 5e-4, 2e-3 * (1 - 0.5 * x), 3e-4,
                             1e-6 * (1 + 100 * x), 1e-6};
        ex[l] = Exchanger{0.06, 0.015, 0.004 * (1 + x), 0.002, 0.01 * (1 - x) + 1e-50, 0.003, 0.1};
        kc[l].fill(1.0);
        kc[l][1] = 1.0 + x;
        kc[l][2] = 0.2;
        kc[l][4] = 1.5;
        kc[l][6] = 0.13;
        kc[l][11] = (l % 4 == 3) ? 1e-30 : 2.5 * (1 + x);
        ex2[l] = ex[l];
        lanes[l].sol = sol[l];
        lanes[l].ex = &ex2[l];
        lanes[l].KC = &kc[l];
        lanes[l].BD = 1.3 + 0.02 * (l % 11);
        lanes[l].THETA = 0.3 - 0.01 * (l % 11);
        lanes[l].log = &logs[l];
      }
      for (int l = 0; l < n; ++l)
        XCHANG2(*alone, sol[l], ex[l], lanes[l].BD, lanes[l].THETA, kc[l], 0);
      XCHANG2_lanes(*together, lanes.data(), n);
      for (int l = 0; l < n; ++l) replay_exchange_messages(*together, logs[l]);
      for (int l = 0; l < n; ++l) {
        SCOPED_TRACE("lane " + std::to_string(l));
        for (auto f : {&FreeCations::CA, &FreeCations::MG, &FreeCations::NA, &FreeCations::K,
                       &FreeCations::AL, &FreeCations::H})
          EXPECT_TRUE(same_bits(sol[l].*f, lanes[l].sol.*f));
        for (auto f : {&Exchanger::XCA, &Exchanger::XMG, &Exchanger::XNA, &Exchanger::XK,
                       &Exchanger::XAL, &Exchanger::XH})
          EXPECT_TRUE(same_bits(ex[l].*f, ex2[l].*f));
      }
      EXPECT_EQ(alone->io.COUNT10, together->io.COUNT10);
      EXPECT_EQ(alone->io.LAST100, together->io.LAST100);
      EXPECT_GT(alone->io.COUNT10, 1);  // the bisection messages were exercised
    }
  }
}

}  // namespace
}  // namespace kovalin

namespace kovalin {
namespace {

// Logs messages one by one, as the exchange does when it is not side by side.
void log_directly(ProcessModel& pm, const std::vector<unsigned char>& ids) {
  ExchangeMessages one;
  for (unsigned char id : ids) {
    one.clear();
    one.record(id);
    replay_exchange_messages(pm, one);
  }
}

TEST(ExchangeMessageReplay, SameRingCounterAndLogAsLoggingEachMessage) {
  // Sequences of bisection messages (1 no root, 2 no convergence): shorter
  // and longer than the ring, the first of a kind early, late or inside the
  // last 30, with and without the kinds already logged this year, and a
  // counter near its wrap at 900.
  struct Case {
    const char* name;
    int count;
    int first2;  // index of the first kind-2 message (-1 none); all others kind 1
    bool logged1, logged2;
    int count10;
  };
  const Case cases[] = {
      {"none", 0, -1, false, false, 1},        {"short", 7, 3, false, false, 1},
      {"exactly the ring", 30, 0, false, false, 5}, {"one over", 31, 0, false, false, 5},
      {"kind 2 first", 100, 0, false, false, 899}, {"kind 2 late", 1000, 985, false, false, 17},
      {"kind 2 in prefix", 1000, 400, false, false, 900}, {"both logged", 1000, 12, true, true, 3},
      {"one logged", 2500, 700, true, false, 1},  {"counter at 0", 95, 40, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<unsigned char> ids(static_cast<size_t>(c.count), 1);
    if (c.first2 >= 0)
      for (int i = c.first2; i < c.count; i += 3) ids[static_cast<size_t>(i)] = 2;
    // Recorded one by one, or as runs of one kind in pieces of several
    // sizes (some longer than the 64 kinds kept) appended to each other.
    ExchangeMessages one_by_one, pieces, head, tail;
    for (unsigned char id : ids) one_by_one.record(id);
    // Split in two, the head replayed first, knowing the tail's lines follow.
    const size_t cut = ids.size() / 3;
    for (size_t i = 0; i < ids.size(); ++i) (i < cut ? head : tail).record(ids[i]);
    const int sizes[] = {1, 5, 70, 3, 64, 29};
    for (size_t i = 0, k = 0; i < ids.size(); ++k) {
      const size_t end = std::min(ids.size(), i + static_cast<size_t>(sizes[k % 6]));
      ExchangeMessages piece;
      while (i < end) {
        size_t j = i;
        while (j < end && ids[j] == ids[i]) ++j;
        piece.record_run(ids[i], static_cast<int>(j - i));
        i = j;
      }
      pieces.append(piece);
    }
    test::ScratchDir dir("replay");
    auto each = test::chemistry_model();
    auto kept = test::chemistry_model();
    auto joined = test::chemistry_model();
    auto split = test::chemistry_model();
    for (ProcessModel* pm : {each.get(), kept.get(), joined.get(), split.get()}) {
      pm->chem.RTBISLOGGED1 = c.logged1;
      pm->chem.RTBISLOGGED2 = c.logged2;
      pm->io.COUNT10 = c.count10;
    }
    each->io.FLOG.open(dir / "each.log");
    each->io.BFLOG = true;
    kept->io.FLOG.open(dir / "kept.log");
    kept->io.BFLOG = true;
    joined->io.FLOG.open(dir / "joined.log");
    joined->io.BFLOG = true;
    split->io.FLOG.open(dir / "split.log");
    split->io.BFLOG = true;
    log_directly(*each, ids);
    replay_exchange_messages(*kept, one_by_one);
    replay_exchange_messages(*joined, pieces);
    replay_exchange_messages(*split, head, tail.count);
    replay_exchange_messages(*split, tail);
    each->io.FLOG.close();
    kept->io.FLOG.close();
    joined->io.FLOG.close();
    split->io.FLOG.close();
    for (ProcessModel* pm : {kept.get(), joined.get(), split.get()}) {
      EXPECT_EQ(each->io.COUNT10, pm->io.COUNT10);
      EXPECT_EQ(each->io.LAST100, pm->io.LAST100);
      EXPECT_EQ(each->chem.RTBISLOGGED1, pm->chem.RTBISLOGGED1);
      EXPECT_EQ(each->chem.RTBISLOGGED2, pm->chem.RTBISLOGGED2);
    }
    EXPECT_EQ(test::slurp(dir / "each.log"), test::slurp(dir / "kept.log"));
    EXPECT_EQ(test::slurp(dir / "each.log"), test::slurp(dir / "joined.log"));
    EXPECT_EQ(test::slurp(dir / "each.log"), test::slurp(dir / "split.log"));
    if (c.count > 0) {
      EXPECT_NE(each->io.COUNT10, c.count10);  // the messages did reach the ring
    }
  }
}

TEST(ExchangeMessageReplay, GroupRecordsEachCompartmentsMessagesInItsOwnOrder) {
  // Every pattern of the two kinds over the passes, in every compartment,
  // over a series of steps into the same logs, the "no root" runs recorded
  // at once or held as pending counts until the end: each log must hold
  // what recording its messages one by one, pass by pass (no root before no
  // convergence), gives.
  constexpr int kPasses = ExchangeGroup::kPasses;
  constexpr int kPatterns = 1 << (2 * kPasses);
  constexpr int kSteps = 20;
  constexpr int kMax = ExchangeGroup::kMax;
  auto pm = test::chemistry_model();
  for (bool held : {false, true}) {
    for (int first = 0; first < kPatterns; first += kMax) {
      SCOPED_TRACE(std::string(held ? "held" : "at once") + ", patterns from " +
                   std::to_string(first));
      std::vector<ExchangeMessages> logs(kMax), want(kMax);
      ExchangeMessages* to[kMax];
      for (int c = 0; c < kMax; ++c) to[c] = &logs[c];
      PendingNoRoot pending;
      for (int step = 0; step < kSteps; ++step) {
        ExchangeGroup g;
        g.n = kMax;
        for (int pass = 0; pass < kPasses; ++pass) g.msg[pass][0] = g.msg[pass][1] = 0;
        for (int c = 0; c < kMax; ++c) {
          // Step 0 gives compartment c pattern first + c; later steps mostly
          // "no root" in one or two passes, sometimes other patterns.
          const int pattern = step == 0 ? first + c
                              : (c + step) % 5 == 0 ? (first + c * 37 + step * 101) % kPatterns
                                                    : (step % 2 ? 0x1 : 0x5);
          for (int pass = 0; pass < kPasses; ++pass)
            for (int m : {1, 2})
              if (pattern >> (2 * pass + m - 1) & 1) {
                g.msg[pass][m - 1] |= 1ull << c;
                want[c].record(static_cast<unsigned char>(m));
              }
        }
        record_exchange_messages(*pm, g, to, held ? &pending : nullptr);
      }
      flush_pending_messages(pending, to);
      EXPECT_EQ(pending.any(), 0u);
      for (int c = 0; c < kMax; ++c) {
        SCOPED_TRACE("compartment " + std::to_string(c));
        EXPECT_EQ(logs[c].count, want[c].count);
        EXPECT_EQ(logs[c].first, want[c].first);
        EXPECT_EQ(logs[c].recent, want[c].recent);
      }
    }
  }
}

}  // namespace
}  // namespace kovalin
