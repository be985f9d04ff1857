// Calcite and gypsum lost or gained in a year are taken up by the fine earth
// by the chosen rule; a compartment left with too little pore space hands its
// change upward; texture, density, particle counts and water follow.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "model/minerals/physical_weathering.h"
#include "shell/between_years/salt_loss.h"
#include "shell/run/shell_state.h"
#include "support/test_support.h"

namespace kovalin {
namespace {

constexpr int kLayers = 4;
constexpr double kDlz = 50;

class SaltLossTest : public ::testing::Test {
 protected:
  void SetUp() override {
    st = std::make_unique<ShellState>(dir.path());
    DATAREC& d = in();
    d.NOLAYERS = kLayers;
    d.DLZ = kDlz;
    d.RHOS1 = 2.65, d.RHOS2 = 2.75, d.RHOS3 = 1.3;
    for (int j = 1; j <= kLayers; ++j) {
      d.CLAYM[j] = 15 + j, d.SILTM[j] = 30, d.SANDM[j] = 20 - j, d.OCM[j] = 1.0 / j;
      const double mass = d.CLAYM[j] + d.SILTM[j] + d.SANDM[j] + 1.7 * d.OCM[j];
      d.RHO[j] = mass / kDlz;
      d.CLAY[j] = 100 * d.CLAYM[j] / mass, d.SILT[j] = 100 * d.SILTM[j] / mass;
      d.OC[j] = 100 * d.OCM[j] / mass;
      d.AW[j] = 0.3;
      d.OLDCALCITEA[j] = d.CALCITEA[j] = 10;
      d.OLDGYPA[j] = d.GYPA[j] = 1;
    }
  }
  DATAREC& in() { return *st->DATAYEARIN; }
  double fine(const DATAREC& d, int j) const { return d.CLAYM[j] + d.SILTM[j] + d.SANDM[j]; }
  double salts(const DATAREC& d) const {
    double s = 0;
    for (int j = 1; j <= kLayers; ++j) s += d.CALCITEA[j] + d.GYPA[j];
    return s;
  }
  std::string messages() const { return test::slurp(dir / "Messages.txt"); }

  test::ScratchDir dir{"kovalin-saltloss"};
  std::unique_ptr<ShellState> st;
};

TEST_F(SaltLossTest, EachRuleMovesTheLostMassAsChosen) {
  struct Case { SaltLossRule rule; double clay, silt, sand; };  // share of the loss taken by each
  const DATAREC base = in();
  const int j = 2;
  const double c = base.CLAYM[j], s = base.SILTM[j], a = base.SANDM[j];
  const Case cases[] = {
      {SaltLossRule::ClayOnly, 1, 0, 0},
      {SaltLossRule::Proportional, c / (c + s + a), s / (c + s + a), a / (c + s + a)},
      {SaltLossRule::SiltSand, 0, s / (s + a), a / (s + a)},
  };
  for (const Case& k : cases) {
    in() = base;
    in().CALCITEA[j] = 6;  // 4 kg/m2 of calcite dissolved
    in().GYPA[j] = 0;      // and 1 kg/m2 of gypsum
    EXPECT_EQ(EFFECTSALTLOSS(*st, k.rule, nullptr), 0);
    const DATAREC& d = in();
    const double D = 5;
    EXPECT_NEAR(d.CLAYM[j], c - D * k.clay, 1e-12);
    EXPECT_NEAR(d.SILTM[j], s - D * k.silt, 1e-12);
    EXPECT_NEAR(d.SANDM[j], a - D * k.sand, 1e-12);
    EXPECT_NEAR(d.RHO[j], base.RHO[j] - D / kDlz, 1e-12);
    const double mass = d.RHO[j] * kDlz;
    EXPECT_NEAR(d.CLAY[j], 100 * d.CLAYM[j] / mass, 1e-12);
    EXPECT_NEAR(d.SILT[j], 100 * d.SILTM[j] / mass, 1e-12);
    EXPECT_NEAR(d.OC[j], 100 * base.OCM[j] / mass, 1e-12);
    EXPECT_EQ(d.OCM[j], base.OCM[j]);
    // Proportional loss keeps the ratios of the three fractions.
    if (k.rule == SaltLossRule::Proportional) {
      EXPECT_NEAR(d.CLAYM[j] / d.SILTM[j], c / s, 1e-12);
      EXPECT_NEAR(d.SANDM[j] / d.SILTM[j], a / s, 1e-12);
    }
    // Compartments without any change keep texture and density.
    for (int i : {1, 3, 4}) {
      EXPECT_NEAR(d.RHO[i], base.RHO[i], 1e-12) << i;
      EXPECT_NEAR(d.CLAY[i], base.CLAY[i], 1e-12) << i;
      EXPECT_NEAR(d.OC[i], base.OC[i], 1e-12) << i;
    }
    // Water stays where it was: the pore space only grew.
    EXPECT_EQ(d.AW, base.AW);
  }
  // A gain under the silt-and-sand rule adds to silt and sand alike.
  in() = base;
  in().CALCITEA[j] = 13;
  EFFECTSALTLOSS(*st, SaltLossRule::SiltSand, nullptr);
  EXPECT_NEAR(in().SILTM[j] + in().SANDM[j], s + a + 3, 1e-12);
  EXPECT_EQ(in().CLAYM[j], c);
}

TEST_F(SaltLossTest, RulesThatCannotTakeTheChangeSpreadIt) {
  struct Case { SaltLossRule rule; double clay, silt, sand, D; SaltLossShares want; };
  const Case cases[] = {
      // No silt and sand: the clay takes it.
      {SaltLossRule::SiltSand, 10, 0, 0, 2, {1, 0, 0}},
      // More lost than the clay holds: all three fractions in proportion.
      {SaltLossRule::ClayOnly, 2, 4, 4, 3, {0.2, 0.4, 0.4}},
      // More lost than silt and sand hold: all three in proportion.
      {SaltLossRule::SiltSand, 8, 1, 1, 3, {0.8, 0.1, 0.1}},
      // No fine earth at all: nothing can take it.
      {SaltLossRule::Proportional, 0, 0, 0, 1, {0, 0, 0}},
  };
  for (const Case& k : cases) {
    const SaltLossShares s = salt_loss_shares(k.rule, k.clay, k.silt, k.sand, k.D);
    EXPECT_NEAR(s.clay, k.want.clay, 1e-15);
    EXPECT_NEAR(s.silt, k.want.silt, 1e-15);
    EXPECT_NEAR(s.sand, k.want.sand, 1e-15);
  }
}

TEST_F(SaltLossTest, ATooDenseCompartmentHandsItsChangeAndSaltsUpward) {
  const DATAREC base = in();
  // 70 kg/m2 of calcite precipitated in compartment 3 would leave it with
  // less than 5 % pore space.
  in().CALCITEA[3] = 80;
  EXPECT_EQ(EFFECTSALTLOSS(*st, SaltLossRule::SiltSand, nullptr), 3);
  const DATAREC& d = in();
  EXPECT_NEAR(fine(d, 3), fine(base, 3), 1e-12);
  EXPECT_NEAR(d.SILTM[2] + d.SANDM[2], base.SILTM[2] + base.SANDM[2] + 70, 1e-12);
  // Compartment 2 took compartment 3's silt-to-sand proportion.
  EXPECT_NEAR(d.SILTM[2] - base.SILTM[2], 70 * base.SILTM[3] / (base.SILTM[3] + base.SANDM[3]), 1e-12);
  EXPECT_EQ(d.CALCITEA[3], 10);
  EXPECT_EQ(d.CALCITEA[2], 80);
  // Solids close their balance: the fine earth grew by what the salts gained.
  double fine0 = 0, fine1 = 0;
  for (int j = 1; j <= kLayers; ++j) fine0 += fine(base, j), fine1 += fine(d, j);
  EXPECT_NEAR(fine1 - fine0, salts(d) - salts(base), 1e-12);
  EXPECT_NE(messages().find("Corrected for too high bulk density in compartment 3"), std::string::npos);
}

TEST_F(SaltLossTest, ACompartmentDenseWithoutAnyChangeMovesClayUpInSteps) {
  DATAREC& d = in();
  d.CLAYM[3] = 60, d.SILTM[3] = 40, d.SANDM[3] = 30, d.OCM[3] = 0.01;  // 2.6 kg/dm3
  const DATAREC base = d;
  EXPECT_EQ(EFFECTSALTLOSS(*st, SaltLossRule::ClayOnly, nullptr), 3);
  // Less than 5 % pore space with these masses.
  auto dense = [&](double c, double s, double a, double o) {
    const double m = c + s + a + 1.7 * o;
    const double clay = 100 * c / m, oc = 100 * o / m;
    const double parden = 100 / ((100 - clay - 1.7 * oc) / d.RHOS1 + clay / d.RHOS2 + 1.7 * oc / d.RHOS3);
    return m / kDlz >= 0.95 * parden;
  };
  EXPECT_FALSE(dense(d.CLAYM[3], d.SILTM[3], d.SANDM[3], d.OCM[3]));
  const double moved = base.CLAYM[3] - d.CLAYM[3];
  EXPECT_GT(moved, 0);
  EXPECT_NEAR(d.CLAYM[2], base.CLAYM[2] + moved, 1e-12);
  // In whole steps of 1 % of the clay, and one step fewer would still be too dense.
  EXPECT_NEAR(std::remainder(moved, 0.6), 0, 1e-9);
  EXPECT_TRUE(dense(d.CLAYM[3] + 0.6, d.SILTM[3], d.SANDM[3], d.OCM[3]));
}

TEST_F(SaltLossTest, TheFirstCompartmentHasNowhereToHandItsChange) {
  const DATAREC base = in();
  in().CALCITEA[1] = 70;
  EXPECT_EQ(EFFECTSALTLOSS(*st, SaltLossRule::SiltSand, nullptr), 0);
  EXPECT_NEAR(fine(in(), 1), fine(base, 1) + 60, 1e-12);
  EXPECT_EQ(in().CALCITEA[1], 70);
  EXPECT_NE(messages().find("compartment 1 not corrected"), std::string::npos);
  for (int j = 1; j <= kLayers; ++j) EXPECT_GE(in().AW[j], 0.0) << j;
}

TEST_F(SaltLossTest, WaterBeyondTheNewPoreSpaceIsSpreadOrLost) {
  const DATAREC base = in();
  // Compartment 2 gains so much that its water no longer fits, the profile has room.
  in().CALCITEA[2] = 50;
  in().AW[2] = 0.45;
  EFFECTSALTLOSS(*st, SaltLossRule::Proportional, nullptr);
  auto porosity = [&](int j) {
    const DATAREC& d = in();
    return 1 - d.RHO[j] / (100 / ((100 - d.CLAY[j] - 1.7 * d.OC[j]) / d.RHOS1 + d.CLAY[j] / d.RHOS2 +
                                  1.7 * d.OC[j] / d.RHOS3));
  };
  double w0 = 0, w1 = 0;
  for (int j = 1; j <= kLayers; ++j) w0 += (j == 2 ? 0.45 : base.AW[j]), w1 += in().AW[j];
  EXPECT_NEAR(w1, w0, 1e-12);
  for (int j = 2; j <= kLayers; ++j) EXPECT_NEAR(in().AW[j] / porosity(j), in().AW[1] / porosity(1), 1e-12);
  // Water beyond the whole profile's pore space: saturated, with a message.
  in() = base;
  for (int j = 1; j <= kLayers; ++j) in().AW[j] = 0.9;
  EFFECTSALTLOSS(*st, SaltLossRule::Proportional, nullptr);
  for (int j = 1; j <= kLayers; ++j) EXPECT_NEAR(in().AW[j], porosity(j), 1e-12);
  EXPECT_NE(messages().find("Cannot redistribute water; porosity too low!"), std::string::npos);
}

TEST_F(SaltLossTest, ParticleCountsFollowTheirFraction) {
  ParticleClasses& pw = st->driver.PW;
  DATAREC init = in();
  init_particle_classes(pw, init);
  const ParticleClasses before = pw;
  in().CALCITEA[2] = 5;  // 5 kg/m2 lost
  EFFECTSALTLOSS(*st, SaltLossRule::Proportional, &pw);
  const DATAREC& d = in();
  const double rc = d.CLAYM[2] / init.CLAYM[2], rs = d.SILTM[2] / init.SILTM[2],
               ra = d.SANDM[2] / init.SANDM[2];
  auto near = [](std::int64_t k, double want) { return std::fabs(static_cast<double>(k) - want) <= 0.5 + 1e-6 * std::fabs(want); };
  for (int c = 1; c <= 11; ++c) {
    const double r = c == 11 ? rc : c >= 6 ? rs : ra;
    EXPECT_TRUE(near(pw.PW_K[c][2], static_cast<double>(before.PW_K[c][2]) * r)) << c;
    EXPECT_EQ(pw.PW_K[c][1], before.PW_K[c][1]) << c;
  }
  EXPECT_NEAR(d.FINESANDM[2],
              static_cast<double>(pw.PW_K[4][2]) * pw_particle_mass(pw, 4) +
                  static_cast<double>(pw.PW_K[5][2]) * pw_particle_mass(pw, 5),
              1e-9);
  // Without counts the fine-sand mass stays.
  in().FINESANDM[3] = 7;
  in().CALCITEA[3] = 5;
  EFFECTSALTLOSS(*st, SaltLossRule::Proportional, nullptr);
  EXPECT_EQ(in().FINESANDM[3], 7);
}

}  // namespace
}  // namespace kovalin
