#include "shell/inputs/cec_split.h"

#include <algorithm>

namespace kovalin {

void split_cec(DATAREC& d) {
  const int n = std::min(d.NOLAYERS, MAXLAYERS);
  for (int j = 1; j <= n; ++j) {
    d.CEC_EMPIRICAL[j] = 36.7 * d.OC[j] + 32 + 1.96 * d.CLAY[j];
    d.FACCEC[j] = d.CEC_EMPIRICAL[j] != 0 ? d.ACEC[j] / d.CEC_EMPIRICAL[j] : 0.0;
    d.FACCEC_OC[j] = 36.7 * d.FACCEC[j];
    d.ACEC_CLAY[j] = d.ACEC[j] - d.FACCEC_OC[j] * d.OC[j];
    d.ACEC_OC[j] = d.ACEC[j] - d.ACEC_CLAY[j];
    if (d.ACEC[j] != 0) {
      d.CLAYFRCEC[j] = d.ACEC_CLAY[j] / d.ACEC[j];
      d.OCFRCEC[j] = d.ACEC_OC[j] / d.ACEC[j];
    } else {
      // No capacity to split: whatever is exchangeable sits on clay.
      d.CLAYFRCEC[j] = 1;
      d.OCFRCEC[j] = 0;
    }
    for (int s = 1; s <= MAXCHEM; ++s) {
      d.AXSE_OC[s][j] = d.AXSE[s][j] * d.OCFRCEC[j];
      d.AXSE_CLAY[s][j] = d.AXSE[s][j] * d.CLAYFRCEC[j];
    }
  }
}

void SPLITCEC(ShellState& s) {
  s.log.SINGLETRACEWRITELN("Entering SplitCEC");
  split_cec(*s.DATAINIT);
  s.log.SINGLETRACEWRITELN("Leaving SplitCEC");
}

}  // namespace kovalin
