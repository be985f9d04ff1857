// Solute transport of one water-flow step: plant uptake and mineralisation
// release (SINKC), convection-dispersion of species 1..23 (SOLC) and the
// mixing cell below the profile (CELLC).
#pragma once

#include "model/process_model.h"

namespace kovalin {

// Plant uptake of solutes with the root water uptake A of the step and the
// release of the mineralised carbon pool CHEMCO2POOL. Fills pm.chem.USE and
// pm.chem.CSINK; cumulates DUSE, CUSE and CMINER. Species 1..16.
void SINKC(ProcessModel& pm);

// Convection and dispersion of species 1..23 over nodes 2..KK-1 with the
// time-centred tridiagonal scheme. Reads SS (start of step; SS[s][1] is the
// entering water, SS[s][KK] the water below), Y, W, FLXDEN, CSINK (the
// source over the step in concentration x water content, for every species:
// mineralisation and uptake of 1..16, filtering of the suspended clay
// 17..23); writes SE, LSE (mmol/m2 left through the bottom) and FSE
// (segment fluxes).
void SOLC(ProcessModel& pm);

// Mixing cell below the profile (CELLW mm of water): mixes the drainage of
// the step into the cell and sets the concentration below the profile SS[s][KK].
void CELLC(ProcessModel& pm);

}  // namespace kovalin
