#include "shell/between_years/radiocarbon_decay.h"

#include "core/dmath.h"

namespace kovalin {

void DECAY(DATAREC& in, DATAREC& out, RadiocarbonRatios& fk) {
  ROTHCREC& c = in.ROTHC;
  auto ratio = [](double x, double pool) { return pool != 0 ? x / pool : -999.0; };
  for (int i = 1; i <= in.NOLAYERS && i <= MAXLAYERS; ++i) {
    c.DPMXPOOL[i] *= DECFAC;
    c.RPMXPOOL[i] *= DECFAC;
    c.BIOXPOOL[i] *= DECFAC;
    c.HUMXPOOL[i] *= DECFAC;
    c.IOMXPOOL[i] *= DECFAC;
    fk.FK_DPM[i] = ratio(c.DPMXPOOL[i], c.DPMPOOL[i]);
    fk.FK_RPM[i] = ratio(c.RPMXPOOL[i], c.RPMPOOL[i]);
    fk.FK_BIO[i] = ratio(c.BIOXPOOL[i], c.BIOPOOL[i]);
    fk.FK_HUM[i] = ratio(c.HUMXPOOL[i], c.HUMPOOL[i]);
    fk.FK_IOM[i] = ratio(c.IOMXPOOL[i], c.IOMPOOL[i]);
  }
  c.ECTODPMXPOOL *= DECFAC;
  c.ECTORPMXPOOL *= DECFAC;
  c.ECTOBIOXPOOL *= DECFAC;
  c.ECTOHUMXPOOL *= DECFAC;
  c.ECTOIOMXPOOL *= DECFAC;

  ROTHCREC& o = out.ROTHC;
  for (int i = 1; i <= in.NOLAYERS && i <= MAXLAYERS; ++i) {
    o.DPMXPOOL[i] = c.DPMXPOOL[i];
    o.RPMXPOOL[i] = c.RPMXPOOL[i];
    o.BIOXPOOL[i] = c.BIOXPOOL[i];
    o.HUMXPOOL[i] = c.HUMXPOOL[i];
    o.IOMXPOOL[i] = c.IOMXPOOL[i];
  }
  o.ECTODPMXPOOL = c.ECTODPMXPOOL;
  o.ECTORPMXPOOL = c.ECTORPMXPOOL;
  o.ECTOBIOXPOOL = c.ECTOBIOXPOOL;
  o.ECTOHUMXPOOL = c.ECTOHUMXPOOL;
  o.ECTOIOMXPOOL = c.ECTOIOMXPOOL;
}

CompartmentRadiocarbon compartment_radiocarbon(const ROTHCREC& c, int i, int YEARAD) {
  CompartmentRadiocarbon r;
  const double x = c.DPMXPOOL[i] + c.RPMXPOOL[i] + c.BIOXPOOL[i] + c.HUMXPOOL[i] + c.IOMXPOOL[i];
  const double pool = c.DPMPOOL[i] + c.RPMPOOL[i] + c.BIOPOOL[i] + c.HUMPOOL[i] + c.IOMPOOL[i];
  r.F = pool > 0 ? x / pool : 0;
  r.delta = (r.F - 1) * 1000;
  // Mean lives 5568/ln 2 (conventional age) and 5730/ln 2 (decay since 1950).
  if (r.F > 0)
    r.age = -8032.925987669749 * (dm::log(r.F) + (YEARAD - 1950) / 8266.64258429376);
  return r;
}

}  // namespace kovalin
