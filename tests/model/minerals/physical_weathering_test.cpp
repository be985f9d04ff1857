// Physical weathering: the start counts stand for the record's masses,
// splitting conserves mass (eight particles of half the size per split),
// and the split probability grows linearly with the rate of temperature
// change up to its maximum.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "model/datarec.h"
#include "model/minerals/physical_weathering.h"
#include "model/process_model.h"

namespace kovalin {
namespace {

struct Fixture {
  std::unique_ptr<DATAREC> init = std::make_unique<DATAREC>();
  std::unique_ptr<ProcessModel> pm = std::make_unique<ProcessModel>();
  ParticleClasses pc;
  SoftConstants soft;

  // One compartment of a silt loam (20 % clay, 50 % silt, 1 % OC).
  Fixture() {
    DATAREC& d = *init;
    d.NOLAYERS = 1;
    d.DLZ = 10;
    d.RHOS1 = 2.65;
    d.RHOS2 = 2.75;
    d.CLAY[1] = 20;
    d.SILT[1] = 50;
    d.OC[1] = 1;
    d.RHO[1] = 1.4;
    init_particle_classes(pc, d);
    soft.PW_DTDTPMAX = 24 * 1.95;  // per day, as the driver sets it
    ProcessModel& m = *pm;
    m.KK = 3;
    m.link.PW = &pc;
    m.link.soft = &soft;
    const double sand = 100 - 20 - 50 - 1.7;
    m.soil.CLAYM[2] = 20 * d.DLZ * d.RHO[1] / 100;
    m.soil.SILTM[2] = 50 * d.DLZ * d.RHO[1] / 100;
    m.soil.SANDM[2] = sand * d.DLZ * d.RHO[1] / 100;
    m.soil.FINESANDM[2] = 0.4 * m.soil.SANDM[2];
  }
  // A heat step of 0.1 d in which the compartment warmed by dT.
  void heat_step(double dT) {
    pm->heat.TEM_OLD[2] = 10.0;
    pm->heat.TEM[2] = 10.0 + dT;
    PHYSICAL_WEATHERING(*pm, 0.1);
  }
  double mineral_mass() const { return pm->soil.CLAYM[2] + pm->soil.SILTM[2] + pm->soil.SANDM[2]; }
};

double class_mass(const ParticleClasses& pc, int c, int from, int to) {
  double m = 0;
  for (int k = from; k <= to; ++k) m += static_cast<double>(pc.PW_K[k][c]) * pw_particle_mass(pc, k);
  return m;
}

TEST(PhysicalWeathering, StartCountsStandForTheTextureMasses) {
  Fixture f;
  const ProcessModel& m = *f.pm;
  EXPECT_NEAR(class_mass(f.pc, 1, 1, 5), m.soil.SANDM[2], 1e-6 * m.soil.SANDM[2]);
  EXPECT_NEAR(class_mass(f.pc, 1, 4, 5), m.soil.FINESANDM[2], 1e-6 * m.soil.FINESANDM[2]);
  EXPECT_NEAR(class_mass(f.pc, 1, 6, 10), m.soil.SILTM[2], 1e-6 * m.soil.SILTM[2]);
  EXPECT_NEAR(class_mass(f.pc, 1, 11, 11), m.soil.CLAYM[2], 1e-6 * m.soil.CLAYM[2]);
  // Sizes halve from class to class down to silt: eight particles of a
  // class weigh what one particle of the class above weighs.
  for (int c = 1; c <= 9; ++c)
    EXPECT_DOUBLE_EQ(8 * pw_particle_mass(f.pc, c + 1), pw_particle_mass(f.pc, c)) << c;
}

TEST(PhysicalWeathering, SplittingConservesMass) {
  Fixture f;
  f.soft.PW_PMAX = 0.07;  // a hundredth of every class splits per step
  f.heat_step(0.0);       // textures from the (rounded) start counts
  const double before = f.mineral_mass();
  for (int step = 0; step < 5; ++step) {
    const ParticleClasses old = f.pc;
    const double clay = f.pm->soil.CLAYM[2];
    f.heat_step(10.0);
    for (int c = 1; c <= 10; ++c) {
      const std::int64_t S = f.pc.PW_S[c][1];
      EXPECT_GT(S, 0) << c;
      const std::int64_t gained = c == 1 ? 0 : 8 * f.pc.PW_S[c - 1][1];
      EXPECT_EQ(f.pc.PW_K[c][1], old.PW_K[c][1] - S + gained) << c;
    }
    // The clay class gains the mass of the split silt particles (eight
    // particles of half their size each).
    const double from_silt = static_cast<double>(f.pc.PW_S[10][1]) * pw_particle_mass(f.pc, 10);
    EXPECT_NEAR(f.pm->soil.CLAYM[2] - clay, from_silt, 1e-9 * from_silt);
    EXPECT_GT(f.pm->soil.CLAYM[2], clay);
    EXPECT_NEAR(class_mass(f.pc, 1, 11, 11), f.pm->soil.CLAYM[2], 1e-9 * f.pm->soil.CLAYM[2]);
  }
  EXPECT_NEAR(f.mineral_mass(), before, 1e-9 * before);
}

TEST(PhysicalWeathering, SplitProbabilityLinearUpToTheMaximumRate) {
  const double pmax = 1.338e-6, dmax = 24 * 1.95;
  struct Case { double rate, p; };
  const Case cases[] = {{0, 0}, {0.25 * dmax, 0.25 * pmax}, {0.5 * dmax, 0.5 * pmax},
                        {dmax, pmax}, {3 * dmax, pmax}};
  for (const Case& c : cases) EXPECT_NEAR(split_probability(c.rate, pmax, dmax), c.p, 1e-12 * pmax);

  // In a compartment: the splits of the plentiful silt class double when the
  // rate of temperature change doubles below the maximum, and stop growing
  // beyond it.
  auto splits_at = [&](double rate) {
    Fixture f;
    f.heat_step(rate * 0.1);
    return static_cast<double>(f.pc.PW_S[10][1]);
  };
  const double low = splits_at(0.25 * dmax), mid = splits_at(0.5 * dmax);
  EXPECT_GT(low, 1000.0);
  EXPECT_NEAR(mid / low, 2.0, 1e-3);
  EXPECT_EQ(splits_at(2 * dmax), splits_at(dmax));
}

TEST(PhysicalWeathering, NoTemperatureChangeNoSplitsButTexturesFromCounts) {
  Fixture f;
  f.pm->soil.SILTM[2] = 0;  // textures follow the counts whenever the process runs
  const ParticleClasses old = f.pc;
  f.heat_step(0.0);
  for (int c = 1; c <= PW_NCLASSES; ++c) {
    EXPECT_EQ(f.pc.PW_S[c][1], 0) << c;
    if (c < PW_CLAYCLASS) {
      EXPECT_EQ(f.pc.PW_K[c][1], old.PW_K[c][1]) << c;
    }
  }
  EXPECT_NEAR(f.pm->soil.SILTM[2], class_mass(f.pc, 1, 6, 10), 1e-12);
  // A class too small for a whole split never splits.
  Fixture g;
  g.pc.PW_K[1][1] = 3;
  g.heat_step(10.0);
  EXPECT_EQ(g.pc.PW_S[1][1], 0);
  EXPECT_EQ(g.pc.PW_K[1][1], 3);
}

}  // namespace
}  // namespace kovalin
