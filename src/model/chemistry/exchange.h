// Gapon cation exchange of Ca, Mg, Na, K, Al and H, and precipitation of a
// salt to its solubility product.
#pragma once

#include <array>
#include <cstdint>

#include "model/chemistry/exchange_group.h"
#include "model/process_model.h"

namespace kovalin {

// Free cation concentrations in solution (mol/L), or their totals.
struct FreeCations {
  double CA = 0, MG = 0, NA = 0, K = 0, AL = 0, H = 0;
};

// Exchangeable cations and the exchange capacity. Outside XCHANG2 in eq/kg
// of soil; inside its exchange step in mol per litre of solution.
struct Exchanger {
  double XCA = 0, XMG = 0, XNA = 0, XK = 0, XAL = 0, XH = 0, CEC = 0;
};

// Compartment i of group g takes exchanger X (eq/kg) at BD/THETA = fac: the
// exchanged amounts, fac and the capacity in solution units.
inline void put_exchanger(ExchangeGroup& g, int i, const Exchanger& X, double fac) {
  g.eXCA[i] = X.XCA;
  g.eXMG[i] = X.XMG;
  g.eXNA[i] = X.XNA;
  g.eXK[i] = X.XK;
  g.eXAL[i] = X.XAL;
  g.eXH[i] = X.XH;
  g.fac[i] = fac;
  g.cecadj[i] = X.CEC * fac;
}
// The exchanged amounts (eq/kg) of compartment i of group g back into X.
inline void get_exchanger(const ExchangeGroup& g, int i, Exchanger& X) {
  X.XCA = g.eXCA[i];
  X.XMG = g.eXMG[i];
  X.XNA = g.eXNA[i];
  X.XK = g.eXK[i];
  X.XAL = g.eXAL[i];
  X.XH = g.eXH[i];
}

// Gapon selectivity coefficients K1..K15 (index 1..15; index 0 unused).
// Each is the ratio of solution concentrations (or activities) raised to
// 1/charge times the inverse ratio of exchangeable equivalents:
//  1 Ca-Mg  2 Na-Ca  3 K-Ca  4 K-Mg  5 Na-Mg  6 Na-K  7 Al-Ca  8 H-Ca
//  9 Al-Mg 10 Al-K  11 Al-Na 12 H-Mg 13 H-K  14 H-Na 15 H-Al
using Selectivity = std::array<double, 16>;

// Exchange of one compartment. NN1 = 1: calibrate KC from the given solution
// and exchanger; NN1 = 2: exchanger composition from the solution and CEC;
// NN1 = 0: exchange step (at most 5 passes of six binary exchanges, each
// followed by the charge restoration). BD bulk density (kg/dm3), THETA water
// content.
void XCHANG2(ProcessModel& pm, FreeCations& sol, Exchanger& ex, double BD, double THETA,
             Selectivity& KC, int NN1);

// Moves an amount between solution amount S and exchanged amount X so that
// C^NVAL * (X - d)^NVAL = S + d; keeps S between 0.01 % and 99.99 % of S + X.
void XSOLVE(ProcessModel& pm, double CCONST, double& S, double& X, int NVAL);

// Root of FX in [X1, X2] by bisection (at most 40 halvings); -999 when the
// interval does not bracket a root.
double RTBIS(ProcessModel& pm, double X1, double X2, double XACC, double A, double B, double C,
             double D);

// D*X^3 + C*X^2 + B*X + A.
inline double FX(double X, double A, double B, double C, double D) {
  return ((D * X + C) * X + B) * X + A;
}

// Restores the charge balance after a binary exchange. sol/ex are the
// current amounts, tot the conserved totals (sol + ex), SOLN the target
// solution charge and CECADJ the exchange capacity, all in solution units.
void CHANGE2(FreeCations& sol, Exchanger& ex, const FreeCations& tot, double SOLN, double CECADJ);

// Messages of the exchange of one compartment, kept so that compartments
// equilibrated side by side log them afterwards in compartment order
// (replay_exchange_messages). Logging a message writes it to the log the
// first time of the year and to the ring of the last 30 lines; so only the
// number of messages, the first one of each kind and the last 30 decide what
// the log and the ring hold. Recording one, or a run of one kind, takes
// constant time.
struct ExchangeMessages {
  static constexpr int kRing = 30;  // lines the ring keeps
  long count = 0;                   // messages recorded
  // Index of the first message of kind 1 (no root in the interval) and 2
  // (no convergence); -1 when none.
  std::array<long, 3> first{-1, -1, -1};
  // Kinds of the latest messages, one bit each, the latest in bit 0: set
  // for kind 2, clear for kind 1 (64 bits hold more than the ring).
  std::uint64_t recent = 0;
  void clear() { *this = ExchangeMessages{}; }
  void record(unsigned char m) { record_run(m, 1); }
  // n messages of kind m in a row.
  void record_run(unsigned char m, int n) {
    if (n <= 0) return;
    if (first[m] < 0) first[m] = count;
    const std::uint64_t ones = n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
    push(n, m == 2 ? ones : 0);
  }
  // The messages of o after these.
  void append(const ExchangeMessages& o) {
    if (o.count == 0) return;
    for (size_t m : {1, 2})
      if (first[m] < 0 && o.first[m] >= 0) first[m] = count + o.first[m];
    push(o.count, o.recent);
  }
  // Kind of message i, one of the last 64.
  unsigned char kind(long i) const { return (recent >> (count - 1 - i) & 1) ? 2 : 1; }

 private:
  // n more messages, the kind bits of the latest of them in kinds.
  void push(long n, std::uint64_t kinds) {
    recent = (n >= 64 ? 0 : recent << n) | kinds;
    count += n;
  }
};

// "No root" messages of the compartments of a group not yet recorded in
// their logs, counted for all compartments at once: bit c of plane k is the
// 2^k of compartment c's count. Most compartments raise only these, so a
// group's passes add to the counts and the logs take each count as one run.
struct PendingNoRoot {
  static constexpr int kPlanes = 8;  // counts up to 255
  std::array<std::uint64_t, kPlanes> plane{};
  // One more for each compartment of the mask.
  void add(std::uint64_t mask) {
    for (int k = 0; k < kPlanes && mask; ++k) {
      const std::uint64_t carry = plane[static_cast<size_t>(k)] & mask;
      plane[static_cast<size_t>(k)] ^= mask;
      mask = carry;
    }
  }
  // Compartments with a count.
  std::uint64_t any() const {
    std::uint64_t a = 0;
    for (std::uint64_t p : plane) a |= p;
    return a;
  }
  // Compartment c's count, which is cleared.
  int take(int c) {
    int n = 0;
    for (int k = 0; k < kPlanes; ++k) {
      std::uint64_t& p = plane[static_cast<size_t>(k)];
      n |= static_cast<int>(p >> c & 1) << k;
      p &= ~(std::uint64_t{1} << c);
    }
    return n;
  }
};

// Logs the recorded messages as the exchange would have logged them.
// later: ring lines that follow before the ring is read (lines they
// overwrite only advance the ring's counter).
void replay_exchange_messages(ProcessModel& pm, const ExchangeMessages& m, long later = 0);

// One compartment's exchange step (XCHANG2 with NN1 = 0) when several run
// side by side: the caller fills the inputs; sol and ex are updated.
struct ExchangeLane {
  FreeCations sol;               // free cations (mol/L), in and out
  Exchanger* ex = nullptr;       // exchanger (eq/kg), in and out
  const Selectivity* KC = nullptr;
  double BD = 0, THETA = 0;
  ExchangeMessages* log = nullptr;  // null: log at once
};

// XCHANG2 exchange steps of n compartments at once, each exactly as XCHANG2
// computes it alone: the compartments run in the elements of vector
// operations (each element taking the next compartment when its own has
// finished), so that the long chains of divisions and roots of independent
// compartments overlap.
void XCHANG2_lanes(ProcessModel& pm, ExchangeLane* lanes, int n);

// The exchange steps of a group already in its arrays (inputs as
// ExchangeGroup describes them; g.n <= ExchangeGroup::kMax); the messages
// of compartment l go to logs[l] (null: logged at once); compartments do
// not share a log.
// With pending, the "no root" messages of compartments that raise no other
// wait there (see record_exchange_messages).
void XCHANG2_group(ProcessModel& pm, ExchangeGroup& g, ExchangeMessages* const* logs,
                   PendingNoRoot* pending = nullptr);

// The messages the exchange steps of a group raised (g.msg), in the order
// each compartment raised them: to logs[l], or logged at once where a
// compartment of the group has no log. Where every compartment has a log
// and pending is given, the messages of a compartment that raised only "no
// root" are added to its pending count instead; a compartment's pending
// count goes to its log before any other message of it, and
// flush_pending_messages hands over the rest (at most 255 a compartment).
void record_exchange_messages(ProcessModel& pm, const ExchangeGroup& g,
                              ExchangeMessages* const* logs, PendingNoRoot* pending = nullptr);
void flush_pending_messages(PendingNoRoot& pending, ExchangeMessages* const* logs);

// Precipitates a supersaturated salt (cation CATS, anion ANS free; TCATS,
// TANS totals; PPTS the solid) down to the solubility product SPS. An
// undersaturated or exactly saturated solution is left unchanged.
void PRECIP(double SPS, double& PPTS, double& CATS, double& ANS, double& TCATS, double& TANS,
            int ITYPE);

// Roots X2 <= X3 of (CAT - x)(AN - x) = SP.
void SINK(double CAT, double AN, double SP, double& X2, double& X3);

}  // namespace kovalin
