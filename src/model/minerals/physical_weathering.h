// Physical weathering: mineral particles in eleven size classes split into
// eight particles of the next smaller class under temperature change. The
// particle counts belong to the driver (they persist across years); the
// process model changes them in place after every heat step.
#pragma once

#include <array>
#include <cstdint>

#include "core/constants.h"

namespace kovalin {

struct DATAREC;
struct ProcessModel;

constexpr int PW_NCLASSES = 11;  // 1..5 sand (4, 5 fine sand), 6..10 silt, 11 clay
constexpr int PW_CLAYCLASS = 11;

// Particle counts per size class and compartment (class c = 1..11,
// compartment j = 1..202). A count K of class c stands for the mass
// K * x_c^3 * PW_PARDEN[c] / 100 (kg/m2), with x_c = PW_X[c] / 100000.
struct ParticleClasses {
  using Counts = std::array<std::array<std::int64_t, MAXLAYERS + 1>, PW_NCLASSES + 1>;
  using Reals = std::array<std::array<double, MAXLAYERS + 1>, PW_NCLASSES + 1>;
  std::array<std::int64_t, PW_NCLASSES + 1> PW_X{};  // class sizes (x 100000)
  std::array<double, PW_NCLASSES + 1> PW_PARDEN{};   // particle density of the class (kg/dm3)
  Counts PW_K{};  // particle count of class c in compartment j
  Counts PW_S{};  // particles of class c that split in compartment j in the last step
  Reals PW_G{};   // mass fraction of class c in the mineral part of compartment j (start state)
  Reals MASS{};   // mass of class c in compartment j x 100 (kg/m2; class 11 follows the clay mass)
  bool ready = false;  // start state set
};

// Size of class c as used in the formulas.
double pw_size(const ParticleClasses& pc, int c);
// Mass (kg/m2) that one particle of class c stands for.
double pw_particle_mass(const ParticleClasses& pc, int c);

// Start state of a run from the initial record: the class sizes, the
// particle densities and the counts of every compartment, so that the
// counts stand for the record's sand, silt and clay masses.
void init_particle_classes(ParticleClasses& pc, const DATAREC& init);
// The same for compartment j of `rec` alone (class sizes and densities must
// be set): used for compartments laid down by deposition.
void init_particle_compartment(ParticleClasses& pc, const DATAREC& rec, int j);

// Split probability per heat step for a rate of temperature change dtdt
// (degC/d): linear up to dtdt_pmax, pmax from there on.
double split_probability(double dtdt, double pmax, double dtdt_pmax);

// One heat step of length DELTHEAT (d): splits in every soil node, the clay
// produced, and the sand, fine-sand and silt masses from the counts.
void PHYSICAL_WEATHERING(ProcessModel& pm, double DELTHEAT);

}  // namespace kovalin
