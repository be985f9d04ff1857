#include "shell/between_years/tillage.h"

#include <algorithm>

#include "core/numerics.h"
#include "core/textio.h"
#include "model/datarec.h"
#include "model/minerals/physical_weathering.h"
#include "shell/between_years/mixing.h"
#include "shell/run/shell_state.h"

namespace kovalin {

namespace {

template <class Array>
void turn(Array& p, int n) {
  if (n <= 0) return;
  const Array copy = p;
  for (int i = 1; i <= n; ++i) p[i] = copy[n - i + 1];
}

}  // namespace

void TURNPLOW1PROFILE(PROFILE& p, int n) { turn(p, n); }

namespace {

void turn_record(DATAREC& r, int n) {
  ROTHCREC& c = r.ROTHC;
  for (int m = 1; m <= 12; ++m) {
    TURNPLOW1PROFILE(c.TEMPERATURES[m], n);
    TURNPLOW1PROFILE(c.PLANTRESIDUESIN[m], n);
    TURNPLOW1PROFILE(c.MANUREIN[m], n);
  }
  for (PROFILE* x : {&c.CLAYPERC, &c.FRACMANUREIN, &c.FRACPLANTIN, &c.DPMPOOL, &c.RPMPOOL,
                     &c.BIOPOOL, &c.HUMPOOL, &c.IOMPOOL, &c.CO2POOL, &c.DPMXPOOL, &c.RPMXPOOL,
                     &c.BIOXPOOL, &c.HUMXPOOL, &c.IOMXPOOL, &c.CO2XPOOL, &c.ACCTSMD, &c.PCO2})
    TURNPLOW1PROFILE(*x, n);
}

// Element pools of the organic matter: compartments 1..202 turn, the litter
// element 0 stays.
void turn_chem_pools(DATAREC& r, int n) {
  for (int k = 1; k <= MAXCHEM; ++k)
    for (SPECIES_PROFILE* p : {&r.CHEMDPMPOOL, &r.CHEMRPMPOOL, &r.CHEMBIOPOOL, &r.CHEMHUMPOOL,
                               &r.CHEMIOMPOOL, &r.CHEMCO2POOL})
      TURNPLOW1PROFILE((*p)[k], n);
}

void turn_minerals(DATAREC& r, int n) {
  WEATHERINGREC& w = r.WE;
  for (PROFILE* x : {&w.GIBBSITEPOOL, &w.WE_CAPOOL, &w.WE_MGPOOL, &w.WE_KPOOL, &w.WE_NAPOOL,
                     &w.WE_SIPOOL, &w.WE_FEPOOL, &w.WE_ALPOOL, &w.WE_FEPEDOGENIC, &w.WE_SIPEDOGENIC})
    TURNPLOW1PROFILE(*x, n);
  for (int m = 1; m <= NRMINERALS; ++m) TURNPLOW1PROFILE(w.MINPOOLS[m], n);
}

void turn_soil(DATAREC& r, int n) {
  for (PROFILE* x :
       {&r.CLAY, &r.SILT, &r.OC, &r.SAND, &r.SANDM, &r.FINESANDM, &r.CLAYM, &r.SILTM, &r.OCM,
        &r.AW, &r.AH, &r.RDF, &r.ATEM, &r.TEM, &r.AAEV, &r.ABCAM, &r.RHO, &r.CMATCH, &r.HMATCH,
        &r.RP, &r.LAMBDA, &r.APH, &r.W, &r.FC, &r.D, &r.CHARGE, &r.SC1, &r.SC2, &r.SC3, &r.SC4,
        &r.SC5, &r.SC6, &r.SC7, &r.SC8, &r.SC9, &r.SC10, &r.SC11, &r.SC12, &r.SC13, &r.SC14,
        &r.SC15, &r.APCO2, &r.OLDCALCITEA, &r.CALCITEA, &r.OLDGYPA, &r.GYPA, &r.ACEC,
        &r.ALKALINITY, &r.CEC_EMPIRICAL, &r.FACCEC, &r.FACCEC_OC, &r.ACEC_CLAY, &r.ACEC_OC,
        &r.CLAYFRCEC, &r.OCFRCEC, &r.BS, &r.CO3, &r.HCO3, &r.EC, &r.SAR, &r.ESP, &r.ET, &r.PH,
        &r.FLUX, &r.DISSOLVEDCATEQ, &r.DELGIBB, &r.DELGYP, &r.DECALCITE, &r.OSPOT, &r.DELCO2,
        &r.PARDEN, &r.POROSITY, &r.CLAYDISPIND, &r.TEMPGEM, &r.KLEI2, &r.SILT2, &r.ZAND2,
        &r.VOLPERCCLAY, &r.DOC, &r.DOCPERC, &r.SUM21, &r.MM21})
    TURNPLOW1PROFILE(*x, n);
  for (int s = 1; s <= MAXCHEM; ++s) {
    TURNPLOW1PROFILE(r.SEA[s], n);
    TURNPLOW1PROFILE(r.AXSE[s], n);
    TURNPLOW1PROFILE(r.AXSE_OC[s], n);
    TURNPLOW1PROFILE(r.AXSE_CLAY[s], n);
  }
}

}  // namespace

void EMULATETURNINGPLOW(ShellState& st, int PLOWEDCOMP) {
  st.log.SINGLETRACEWRITELN("Entering EmulateTurningPlow");
  DATAREC& in = *st.DATAYEARIN;
  DATAREC& out = *st.DATAYEAROUT;
  const int n = std::min(PLOWEDCOMP, std::min(in.NOLAYERS, out.NOLAYERS));
  if (n > 0) {
    turn_record(in, n);
    turn_record(out, n);
    turn_chem_pools(in, n);
    turn_chem_pools(out, n);
    turn_minerals(in, n);
    turn_minerals(out, n);
    turn_soil(in, n);
    turn_soil(out, n);
    // Particle counts of physical weathering, when the run keeps them.
    ParticleClasses& pw = st.driver.PW;
    if (pw.ready)
      for (int c = 1; c <= PW_NCLASSES; ++c) {
        turn(pw.PW_S[c], n);
        turn(pw.PW_K[c], n);
        turn(pw.PW_G[c], n);
      }
  }
  st.log.SINGLETRACEWRITELN("Leaving EmulateTurningPlow");
}

void till_agricultural_year(ShellState& st) {
  DATAREC& out = *st.DATAYEAROUT;
  if (st.pm->carbon.ROTHC.VEGETATIE != "agriculture") return;
  // Litter into the first compartment.
  ROTHCREC& c = out.ROTHC;
  for (auto [pool, litter] :
       {std::pair{&c.DPMPOOL, &c.ECTODPMPOOL}, {&c.RPMPOOL, &c.ECTORPMPOOL}, {&c.BIOPOOL, &c.ECTOBIOPOOL},
        {&c.HUMPOOL, &c.ECTOHUMPOOL}, {&c.IOMPOOL, &c.ECTOIOMPOOL}, {&c.DPMXPOOL, &c.ECTODPMXPOOL},
        {&c.RPMXPOOL, &c.ECTORPMXPOOL}, {&c.BIOXPOOL, &c.ECTOBIOXPOOL}, {&c.HUMXPOOL, &c.ECTOHUMXPOOL},
        {&c.IOMXPOOL, &c.ECTOIOMXPOOL}}) {
    (*pool)[1] += *litter;
    *litter = 0;
  }
  for (int k = 1; k <= MAXCHEM; ++k)
    for (SPECIES_PROFILE* p : {&out.CHEMDPMPOOL, &out.CHEMRPMPOOL, &out.CHEMBIOPOOL,
                               &out.CHEMHUMPOOL, &out.CHEMIOMPOOL, &out.CHEMCO2POOL}) {
      (*p)[k][1] += (*p)[k][0];
      (*p)[k][0] = 0;
    }
  const double f = st.driver.CURRENTPLOWMIXFRACTION;
  const double dlz = st.DATAYEARIN->DLZ;
  if (st.driver.TURNINGPLOW) {
    const int plowed = static_cast<int>(round_even(out.CULTDEP[1] / dlz));
    EMULATETURNINGPLOW(st, plowed);
    TURBATION(st, 0, 50, 100, f, f, 0);
  } else if (out.CULTDEP[1] > 0) {
    TURBATION(st, 0, std::max(out.CULTDEP[1] - dlz, 0.0), std::min(out.CULTDEP[1] + dlz, out.PDEPTH),
              f, f, 0);
  }
  st.log.SINGLETRACEWRITELN("bttnRunClick: just ended plowing routine (agriculture) for current year");
}

}  // namespace kovalin
