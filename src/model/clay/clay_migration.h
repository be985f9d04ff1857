// Clay migration: dispersion of clay into the soil water below the critical
// electrolyte concentration, detachment by rain splash at the surface,
// transport of the suspension and the cations it carries with the solutes,
// filtering out of the moving water, and deposition at the end of the step.
//
// Behaviour chosen where the process leaves it open:
// - With the capacity water-flow option no transport of a suspension takes
//   place (the capacity model moves only dissolved species). Clay does not
//   migrate then: the step records the dispersion index but disperses,
//   detaches and moves nothing, so no clay is lost.
// - The exchangeable cations are split between the organic and the clay
//   fraction in proportion to their capacities; a compartment without any
//   capacity (CEC = 0) keeps all its exchangeable cations on the organic
//   fraction, and its dispersed clay carries no cations.
// - Cations move with the clay as amounts per m2 of the compartment
//   (exchangeable meq/kg times the soil mass the chemistry uses, RHO x DLZ),
//   so that the exchangeable amounts of the profile are conserved.
// - Filtered clay is deposited in the compartment where it is filtered;
//   splash-detached clay enters the soil with the infiltrating water of the
//   same step, whether rain or irrigation; the filtering rate is f v in the
//   time unit of the transport (per day).
#pragma once

#include "model/process_model.h"

namespace kovalin {

// Start of the year: dispersion index, clay volume indicator and the
// detachable clay of the surface.
void INIT_CLAY_MIGRATION(ProcessModel& pm);
// Before the transport step: dispersion, splash and the filtering sink.
void CLAY_MIGRATION1_PRECDE(ProcessModel& pm);
// After the transport step: deposition of the suspension and its cations.
void CLAY_MIGRATION2_POSTCDE(ProcessModel& pm);
// End of the year: clay, silt, sand and organic-carbon percentages from the
// masses, the exchangeable cations per kg of the new bulk density.
void EXIT_CLAY_MIGRATION(ProcessModel& pm);

// Concentration of a clay species (17..23) in the water entering at the
// surface: the detached amount lying on the surface spread over the
// infiltrating water WINFIL (mm); the surface amount is then carried in.
double surface_clay_inflow(ProcessModel& pm, int s, double WINFIL);

// ---- Kernels

// Critical electrolyte concentration (mmol(c)/L) of a compartment with the
// montmorillonite content mm21 (% of clay), laboratory pH, sodium
// adsorption ratio and 2:1 clay-mineral content sum21 (%).
double critical_electrolyte_concentration(double mm21, double phlab, double sar, double sum21);
// Electrolyte concentration (mmol(c)/L) of the soil solution at node i.
double electrolyte_concentration(const ProcessModel& pm, int i);
// Fraction of the clay that disperses: none with calcite or gypsum present
// (above 0.001) or at or above the critical concentration.
double dispersed_fraction(double calcite, double gypsum, double electrolyte, double csc);
// Filtering rate f v (1/d) at the pore-water velocity v (m/h), with the
// filter coefficient f = fref (v/vref)^-n (1/m).
double filter_rate(double v, double fref, double vref, double n);
// Kinetic energy of rain (J/m2 per mm) at the intensity r.
double rain_kinetic_energy(double r);

}  // namespace kovalin
