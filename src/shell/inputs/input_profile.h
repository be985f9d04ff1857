// Precondition of the readers that fill per-compartment data of the profile.
#pragma once

#include <string>

#include "core/errors.h"
#include "model/datarec.h"

namespace kovalin {

// The carbon and mineralogy files are read onto the profile of the soil and
// water file: without a profile of 1..MAXLAYERS compartments of a positive
// thickness there is nothing to read them onto.
inline void require_profile(const DATAREC& d, const std::string& file) {
  if (d.NOLAYERS < 1 || d.NOLAYERS > MAXLAYERS || !(d.DLZ > 0))
    throw InOutError("no profile to read onto: the soil & water file must be read first", file);
}

}  // namespace kovalin
