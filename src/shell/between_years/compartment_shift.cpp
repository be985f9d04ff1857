#include "shell/between_years/compartment_shift.h"

#include <algorithm>

#include "model/datarec.h"
#include "shell/run/shell_state.h"

namespace kovalin {

namespace {

template <class Array>
void shift_one(Array& p, int nr, int layers) {
  layers = std::clamp(layers, 0, MAXLAYERS);
  if (nr > 0) {
    const int last = std::min(layers + nr, MAXLAYERS);
    if (nr >= last) {  // nothing of the former profile fits below the new top
      for (int j = 1; j <= last; ++j) p[j] = p[1];
      return;
    }
    for (int j = last; j >= nr + 1; --j) p[j] = p[j - nr];
    for (int j = 1; j <= nr; ++j) p[j] = p[nr + 1];
  } else if (nr < 0) {
    for (int j = 1; j <= layers + nr && j - nr <= MAXLAYERS; ++j) p[j] = p[j - nr];
  }
}

}  // namespace

void SHIFT1PROFILE(PROFILE& p, int nr, int layers) { shift_one(p, nr, layers); }

void SHIFT1PROFILE(std::array<std::int64_t, MAXLAYERS + 1>& p, int nr, int layers) {
  shift_one(p, nr, layers);
}

void SHIFT1PROFILE(BPROFILE& p, int nr, int layers) { shift_one(p, nr, layers); }

namespace {

void shift_record(DATAREC& r, int nr, int c) {
  auto s = [&](PROFILE& p) { SHIFT1PROFILE(p, nr, c); };
  ROTHCREC& rc = r.ROTHC;
  for (int m = 1; m <= 12; ++m) {
    s(rc.TEMPERATURES[m]);
    s(rc.PLANTRESIDUESIN[m]);
    s(rc.MANUREIN[m]);
  }
  for (PROFILE* x : {&rc.CLAYPERC, &rc.FRACMANUREIN, &rc.FRACPLANTIN, &rc.DPMPOOL, &rc.RPMPOOL,
                     &rc.BIOPOOL, &rc.HUMPOOL, &rc.IOMPOOL, &rc.CO2POOL, &rc.DPMXPOOL,
                     &rc.RPMXPOOL, &rc.BIOXPOOL, &rc.HUMXPOOL, &rc.IOMXPOOL, &rc.CO2XPOOL,
                     &rc.ACCTSMD, &rc.PCO2})
    s(*x);
  s(r.STONEPERC);
  // Element pools of the organic matter: the litter element 0 stays.
  for (int k = 1; k <= MAXCHEM; ++k)
    for (SPECIES_PROFILE* p : {&r.CHEMDPMPOOL, &r.CHEMRPMPOOL, &r.CHEMBIOPOOL, &r.CHEMHUMPOOL,
                               &r.CHEMIOMPOOL, &r.CHEMCO2POOL})
      s((*p)[k]);
  WEATHERINGREC& w = r.WE;
  for (PROFILE* x : {&w.GIBBSITEPOOL, &w.WE_CAPOOL, &w.WE_MGPOOL, &w.WE_KPOOL, &w.WE_NAPOOL,
                     &w.WE_SIPOOL, &w.WE_FEPOOL, &w.WE_ALPOOL, &w.WE_FEPEDOGENIC,
                     &w.WE_SIPEDOGENIC})
    s(*x);
  for (int m = 1; m <= NRMINERALS; ++m) s(w.MINPOOLS[m]);
  for (PROFILE* x :
       {&r.CLAY, &r.SILT, &r.SAND, &r.OC, &r.AW, &r.AH, &r.RDF, &r.ATEM, &r.AAEV, &r.ABCAM,
        &r.RHO, &r.CMATCH, &r.HMATCH, &r.RP, &r.LAMBDA, &r.APH, &r.W, &r.FC, &r.D, &r.CHARGE,
        &r.SC1, &r.SC2, &r.SC3, &r.SC4, &r.SC5, &r.SC6, &r.SC7, &r.SC8, &r.SC9, &r.SC10,
        &r.SC11, &r.SC12, &r.SC13, &r.SC14, &r.SC15, &r.APCO2, &r.OLDCALCITEA, &r.CALCITEA,
        &r.OLDGYPA, &r.GYPA, &r.ACEC, &r.ACEC_OC, &r.ACEC_CLAY, &r.ALKALINITY, &r.BS, &r.CO3,
        &r.HCO3, &r.EC, &r.SAR, &r.ESP, &r.ET, &r.PH, &r.FLUX, &r.DISSOLVEDCATEQ, &r.DELGIBB,
        &r.DELGYP, &r.DECALCITE, &r.DELCO2, &r.OSPOT, &r.PARDEN, &r.POROSITY, &r.CLAYDISPIND,
        &r.TEM, &r.TEMPGEM, &r.KLEI2, &r.SILT2, &r.ZAND2, &r.VOLPERCCLAY, &r.DOC, &r.DOCPERC,
        &r.CLAYM, &r.SILTM, &r.SANDM, &r.FINESANDM, &r.OCM, &r.CLAYFRCEC, &r.OCFRCEC,
        &r.FACCEC, &r.FACCEC_OC, &r.CEC_EMPIRICAL, &r.SUM21, &r.MM21})
    s(*x);
  for (int k = 1; k <= MAXCHEM; ++k) {
    s(r.SEA[k]);
    s(r.AXSE[k]);
    s(r.AXSE_OC[k]);
    s(r.AXSE_CLAY[k]);
  }
}

}  // namespace

bool SHIFTCOMPARTMENTS(ShellState& st, int nr) {
  DATAREC& in = *st.DATAYEARIN;
  DATAREC& out = *st.DATAYEAROUT;
  const int c = in.NOLAYERS;
  if (c + nr < 1 || c + nr > MAXLAYERS) return false;
  if (nr == 0) return true;
  shift_record(in, nr, c);
  shift_record(out, nr, c);
  RadiocarbonRatios& fk = st.driver.FK;
  for (PROFILE* x : {&fk.FK_DPM, &fk.FK_RPM, &fk.FK_BIO, &fk.FK_HUM, &fk.FK_IOM})
    SHIFT1PROFILE(*x, nr, c);
  WeatheringIndices& wi = st.driver.INDICES;
  for (PROFILE* x : {&wi.CIA, &wi.INDEXB, &wi.CIW, &wi.PIA, &wi.WI, &wi.CPA, &wi.TRB,
                     &wi.AL2O3INIT, &wi.CAOINIT, &wi.NA2OINIT})
    SHIFT1PROFILE(*x, nr, c);
  // Particle counts of physical weathering, when the run keeps them.
  ParticleClasses& pw = st.driver.PW;
  if (pw.ready)
    for (int k = 1; k <= PW_NCLASSES; ++k) {
      SHIFT1PROFILE(pw.PW_S[k], nr, c);
      SHIFT1PROFILE(pw.PW_K[k], nr, c);
      SHIFT1PROFILE(pw.PW_G[k], nr, c);
    }
  // Measured hydraulic parameters belong to the soil they were measured on;
  // deposited material has none.
  MeasuredVanGenuchten& v = st.driver.VGN;
  for (PROFILE* x : {&v.VGNTS, &v.VGNTR, &v.VGNAL, &v.VGNEN, &v.VGNEL, &v.VGNKS, &v.VGNEM})
    SHIFT1PROFILE(*x, nr, c);
  for (DATAREC* d : {&in, &out}) {
    SHIFT1PROFILE(d->VGNMEASURED, nr, c);
    for (int j = 1; j <= std::min(nr, MAXLAYERS); ++j) d->VGNMEASURED[j] = false;
    for (int j = c + nr + 1; nr < 0 && j <= std::min(c, MAXLAYERS); ++j) d->VGNMEASURED[j] = false;
  }
  for (DATAREC* d : {&in, &out}) {
    d->NOLAYERS += nr;
    d->PDEPTH += nr * d->DLZ;
  }
  return true;
}

}  // namespace kovalin
