#include "shell/between_years/oc_cec.h"

#include <algorithm>

#include "core/numerics.h"
#include "core/textio.h"
#include "model/datarec.h"
#include "shell/run/shell_state.h"

namespace kovalin {
namespace {

// Species of the exchange complex and their valences.
constexpr int kExchange[] = {1, 2, 3, 4, 10, 12};
constexpr double valence(int s) {
  return (s == 1 || s == 2 || s == 6 || s == 8 || s == 14) ? 2 : (s == 12 || s == 13) ? 3 : 1;
}

}  // namespace

void ADJUSTCECAXSE2OC(ShellState& st) {
  st.log.SINGLETRACEWRITELN("Entering AdjustCECAXSE2OC");
  DATAREC& r = *st.DATAYEAROUT;
  const DATAREC& init = *st.DATAINIT;
  for (int j = 1; j <= r.NOLAYERS; ++j) {
    const int t = static_cast<int>(std::clamp<long long>(round_even(r.TEM[j]), -10, 40));
    for (int b = 1; b <= MAXK; ++b) r.KVALUE[b] = init.KVALUETABLE[b][t + 10];

    // A compartment without an organic complex has nothing to resize: its
    // share of the capacity is zero whatever its organic carbon.
    if (r.ACEC_OC[j] > 0) {
      const double newcec_oc = r.FACCEC_OC[j] * r.OC[j];
      const double M = r.RHO[j] * r.DLZ;  // kg/m2
      const double Wv = r.AW[j] * r.DLZ;  // L/m2
      for (int s : kExchange) {
        const double v = valence(s);
        const double tempaxse = r.AXSE_OC[s][j] * newcec_oc / r.ACEC_OC[j];
        const double delta = tempaxse - r.AXSE_OC[s][j];
        if (delta < 0) {
          // A dry compartment has no solution to take the released cations:
          // the complex keeps them.
          if (Wv <= 0) continue;
          r.AXSE_OC[s][j] = tempaxse;
          r.SEA[s][j] = (r.SEA[s][j] * Wv - delta * M / v) / Wv;
        } else if (delta > 0) {
          if (Wv <= 0) continue;
          const double needed = delta * M / v;
          const double available = r.SEA[s][j] * Wv;
          const double taken = 1.05 * needed > available ? std::min(0.95 * available, needed) : needed;
          r.AXSE_OC[s][j] = (r.AXSE_OC[s][j] * M / v + taken) * v / M;
          r.SEA[s][j] = (available - taken) / Wv;
        }
      }
    }
    double cec_oc = 0, cec = 0;
    for (int s : kExchange) cec_oc += r.AXSE_OC[s][j];
    r.ACEC_OC[j] = cec_oc;
    for (int s = 1; s <= MAXCHEM; ++s) r.AXSE[s][j] = r.AXSE_OC[s][j] + r.AXSE_CLAY[s][j];
    for (int s : kExchange) cec += r.AXSE[s][j];
    r.ACEC[j] = cec;
  }
  st.log.SINGLETRACEWRITELN("Leaving AdjustCECAXSE2OC");
}

}  // namespace kovalin
