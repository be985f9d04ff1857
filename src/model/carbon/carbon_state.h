// Process-model variables used only by carbon turnover.
#pragma once

#include <string>

#include "core/constants.h"

namespace kovalin {

struct CarbonState {
  std::string RCNAME;  // the year's carbon-turnover file; the result file is RCNAME + ".out"
};

}  // namespace kovalin
