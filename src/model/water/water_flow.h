// Water flow within a day: one step of the Richards equation (WATFLO), the
// daily capacity model (CALFC, WATEQ) and the curve-number runoff (RUNOFF).
// Potentials in mm, water contents volumetric, fluxes in mm/d, times in days.
#pragma once

#include "model/process_model.h"

namespace kovalin {

// One step of length DELT of the Richards equation (implicit, time-centred).
// Reads G, H, W, A, the boundary state (IHEAD, HEAD, IRRIG, IRATE, ER, R9,
// BBPOT); writes H, W, B, FLXDEN, FLUX, TRANA, FMAX, TG, WFDD and, when an
// event starts, IHEAD, RNOFF, HEAD, IRREND.
// pm.hyd.DIFF holds the convergence measure of the last iteration.
void WATFLO(ProcessModel& pm);

// Curve-number runoff (mm) of an event of IRRIG mm. POROSITY, WP, FC, SW are
// water contents of the surface layer, SLOPE in %, CN2 the curve number for
// average moisture, TEM the soil temperature (degrees C; below 0 frozen).
// Returns RO (also stored in RO); S is the retention parameter of the event
// and S1 the maximum retention (mm).
double RUNOFF(double POROSITY, double WP, double FC, double SW, double SLOPE, double CN2,
              double IRRIG, double& RO, double& S, double& S1, double TEM);

// One daily step of the capacity model; returns the evaporation of the
// surface compartment in EFLUX (mm). Species 1..16 move with the water.
void CALFC(ProcessModel& pm, double& EFLUX);

// Water contents of nodes I-1 (WE1) and I (WE2) at equal hydraulic head with
// their total water unchanged (bisection on the potential).
void WATEQ(const ProcessModel& pm, int I, double& WE1, double& WE2);

}  // namespace kovalin
