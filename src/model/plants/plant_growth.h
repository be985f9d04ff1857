// Daily growth of canopy cover and root system of a crop.
#pragma once

namespace kovalin {

struct ProcessModel;

// Grows crop `crop` (1..NCROP) on day pm.clock.DAY: root depth RDZ, root
// distribution RDF and total root length TRL while roots develop, and the
// canopy cover CRPCOV[crop].
void GROWTH(ProcessModel& pm, int crop);

}  // namespace kovalin
