#include "shell/between_years/event_translation.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "core/errors.h"
#include "core/textio.h"
#include "model/datarec.h"
#include "model/minerals/physical_weathering.h"
#include "shell/between_years/compartment_shift.h"
#include "shell/run/shell_state.h"

namespace kovalin {

namespace {

// Molar masses (g/mol) of albite .. fayalite and the cations per mole
// (Ca, Mg, Na, K, Si, Fe, Al).
constexpr double kMolarMass[14] = {262.224, 278.336, 398.3,   464.5745, 60.084,
                                   555.776, 278.212, 140.708, 131.931,  258.132,
                                   371.79468, 367.19766, 777.9348, 203.778};
constexpr double kCations[14][7] = {
    {0, 0, 1, 0, 3, 0, 1},          {0, 0, 0, 1, 3, 0, 1},
    {0, 0, 0, 1, 3, 0, 3},          {0, 1.5, 0, 1, 3, 1.5, 1},
    {0, 0, 0, 0, 1, 0, 0},          {0, 5, 0, 0, 3, 0, 2},
    {1, 0, 0, 0, 2, 0, 2},          {0, 2, 0, 0, 1, 0, 0},
    {0, 0, 0, 0, 1, 1, 0},          {0, 0, 0, 0, 2, 0, 2},
    {0.01, 0.02, 0, 0.44, 3.4, 0, 2.38},
    {0.04125, 0.37125, 0.0825, 0.0825, 4, 0, 1.67},
    {2, 4, 0, 0, 6.7, 0, 1},        {0, 0, 0, 0, 1, 2, 0}};
constexpr double kGibbsiteMolarMass = 77.982;
constexpr int kSolSpecies[12] = {1, 2, 3, 4, 5, 6, 7, 12, 13, 14, 15, 16};
constexpr int kExchSpecies[6] = {1, 2, 3, 4, 10, 12};

// Cations per mole of a user-defined mineral from its composition
// (1..12 = O, Al, Ca, Mg, K, Na, Fe, Si, ...), in the order Ca, Mg, Na, K, Si, Fe, Al.
void user_cations(const std::array<double, 13>& comp, double out[7]) {
  out[0] = comp[3];
  out[1] = comp[4];
  out[2] = comp[6];
  out[3] = comp[5];
  out[4] = comp[8];
  out[5] = comp[7];
  out[6] = comp[2];
}

void deposit_into(ShellState& st, DATAREC& d, int j, const DepositedMaterial& m, double calcite,
                  double gypsum, double atem) {
  const DATAREC& init = *st.DATAINIT;
  const double dlz = d.DLZ;
  d.STONEPERC[j] = 0;
  d.CLAY[j] = m.clay;
  d.SILT[j] = m.silt;
  d.OC[j] = std::max(m.oc, 0.00001);
  const double sand = 100 - m.clay - m.silt - 1.7 * m.oc;
  d.SAND[j] = sand;
  d.RHO[j] = m.rho;
  d.AW[j] = m.moisture;
  d.TEM[j] = init.AVETEM[1];
  d.ATEM[j] = atem;
  d.CLAYM[j] = d.CLAY[j] * dlz * d.RHO[j] / 100;
  d.SILTM[j] = d.SILT[j] * dlz * d.RHO[j] / 100;
  d.SANDM[j] = sand * dlz * d.RHO[j] / 100;
  d.FINESANDM[j] = 0.4 * d.SANDM[j];
  d.OCM[j] = d.OC[j] * dlz * d.RHO[j] / 100;
  d.CALCITEA[j] = d.OLDCALCITEA[j] = calcite;
  d.GYPA[j] = d.OLDGYPA[j] = gypsum;
  d.APCO2[j] = m.pco2;
  for (int k = 1; k <= MAXCHEM; ++k) d.SEA[k][j] = d.AXSE[k][j] = 0;
  for (int i = 0; i < 12; ++i) d.SEA[kSolSpecies[i]][j] = m.sol[i];
  for (int i = 0; i < 6; ++i) d.AXSE[kExchSpecies[i]][j] = m.exch[i];
  d.ACEC[j] = m.cec;
  d.SC1[j] = m.sc[0];
  d.SC2[j] = m.sc[1];
  d.SC3[j] = m.sc[2];
  d.SC7[j] = m.sc[3];
  d.SC8[j] = m.sc[4];

  // The exchange capacity split into its organic and clay parts. Without
  // exchange capacity the exchanger counts as clay-bound (no division by 0).
  d.CEC_EMPIRICAL[j] = 36.7 * d.OC[j] + 32 + 1.96 * d.CLAY[j];
  d.FACCEC[j] = d.ACEC[j] / d.CEC_EMPIRICAL[j];
  d.FACCEC_OC[j] = 36.7 * d.FACCEC[j];
  d.ACEC_CLAY[j] = d.ACEC[j] - d.FACCEC_OC[j] * d.OC[j];
  d.ACEC_OC[j] = d.ACEC[j] - d.ACEC_CLAY[j];
  if (d.ACEC[j] > 0) {
    d.CLAYFRCEC[j] = d.ACEC_CLAY[j] / d.ACEC[j];
    d.OCFRCEC[j] = d.ACEC_OC[j] / d.ACEC[j];
  } else {
    d.CLAYFRCEC[j] = 1;
    d.OCFRCEC[j] = 0;
  }
  for (int k = 1; k <= MAXCHEM; ++k) {
    d.AXSE_OC[k][j] = d.AXSE[k][j] * d.OCFRCEC[j];
    d.AXSE_CLAY[k][j] = d.AXSE[k][j] * d.CLAYFRCEC[j];
  }

  // Minerals: fractions of the mineral fine earth turned into kg and moles.
  // A mineral mass below 0 (more calcite, gypsum and carbon than soil)
  // counts as 0.
  WEATHERINGREC& w = d.WE;
  const double M = std::max(m.rho * init.DLZ - calcite - gypsum - d.OCM[j], 0.0);
  w.GIBBSITEPOOL[j] = 1000 * m.minerals[14] * M / kGibbsiteMolarMass;
  double cat[7] = {0, 0, 0, 0, 0, 0, 0};
  auto add = [&](double kg, double molar_mass, const double per_mol[7]) {
    if (molar_mass <= 0) return;
    const double mol = 1000 * kg / molar_mass;
    for (int e = 0; e < 7; ++e) cat[e] += mol * per_mol[e];
  };
  for (int k = 0; k < 14; ++k) {
    w.MINPOOLS[k + 1][j] = m.minerals[k] * M;
    add(w.MINPOOLS[k + 1][j], kMolarMass[k], kCations[k]);
  }
  double amorp[7], other[7];
  user_cations(st.pm->link.AMORP, amorp);
  user_cations(st.pm->link.OTHER, other);
  w.MINPOOLS[15][j] = m.minerals[15] * M;
  w.MINPOOLS[16][j] = m.minerals[16] * M;
  add(w.MINPOOLS[15][j], st.pm->link.RFMAMORPHITE, amorp);
  add(w.MINPOOLS[16][j], st.pm->link.RFMOTHERITE, other);
  w.WE_CAPOOL[j] = cat[0];
  w.WE_MGPOOL[j] = cat[1];
  w.WE_NAPOOL[j] = cat[2];
  w.WE_KPOOL[j] = cat[3];
  w.WE_SIPOOL[j] = cat[4];
  w.WE_FEPOOL[j] = cat[5];
  w.WE_ALPOOL[j] = cat[6];

  // Carbon of the deposited organic matter, spread over the pools by the
  // general pool shares; its radiocarbon is that of the year.
  ROTHCREC& c = d.ROTHC;
  const double mineral = m.clay + m.silt + sand;
  c.CLAYPERC[j] = mineral > 0 ? (mineral + 1.7 * m.oc) * m.clay / mineral : 0;
  c.CO2POOL[j] = c.CO2XPOOL[j] = 0;
  c.ACCTSMD[j] = 0;
  c.PCO2[j] = st.driver.PCO2ATM;
  const double d14c = st.driver.D14C(st.driver.YEARBP);
  const double total = d.OC[j] * d.RHO[j] * dlz / 1000;
  const auto& g = d.ROTHCGEN.GENPOOLPERCS;
  c.DPMPOOL[j] = g[1] * total;
  c.RPMPOOL[j] = g[2] * total;
  c.BIOPOOL[j] = g[3] * total;
  c.HUMPOOL[j] = g[4] * total;
  c.IOMPOOL[j] = g[5] * total;
  c.DPMXPOOL[j] = c.DPMPOOL[j] * d14c;
  c.RPMXPOOL[j] = c.RPMPOOL[j] * d14c;
  c.BIOXPOOL[j] = c.BIOPOOL[j] * d14c;
  c.HUMXPOOL[j] = c.HUMPOOL[j] * d14c;
  c.IOMXPOOL[j] = c.IOMPOOL[j] * d14c;
  for (int k = 1; k <= MAXCHEM; ++k)
    for (SPECIES_PROFILE* p : {&d.CHEMDPMPOOL, &d.CHEMRPMPOOL, &d.CHEMBIOPOOL, &d.CHEMHUMPOOL,
                               &d.CHEMIOMPOOL, &d.CHEMCO2POOL})
      (*p)[k][j] = 0;
}

// Burns the DPM, RPM, BIO and HUM of one set of pools: the carbon C goes
// f_hum to humus, f_iom to inert matter and f_atm to CO2.
void burn(double& dpm, double& rpm, double& bio, double& hum, double& iom, double* co2,
          double f_atm, double f_iom, double f_hum) {
  const double C = dpm + rpm + bio + hum;
  dpm = rpm = bio = 0;
  hum = f_hum * C;
  iom += f_iom * C;
  if (co2) *co2 += f_atm * C;
}

}  // namespace

DepositedMaterial parse_deposition(const std::string& rest) {
  std::istringstream s(rest);
  double v[49];
  for (int i = 0; i < 49; ++i)
    if (!(s >> v[i]))
      throw InOutError("a deposition needs 49 values, found " + std::to_string(i), "EventsINT.txt");
  DepositedMaterial m;
  m.clay = v[0];
  m.silt = v[1];
  m.oc = v[2];
  m.rho = v[3];
  m.moisture = v[4];
  m.calcite = v[5];
  m.gypsum = v[6];
  m.pco2 = v[7];
  for (int i = 0; i < 12; ++i) m.sol[i] = v[8 + i];
  for (int i = 0; i < 6; ++i) m.exch[i] = v[20 + i];
  m.cec = v[26];
  for (int i = 0; i < 5; ++i) m.sc[i] = v[27 + i];
  for (int i = 0; i < 17; ++i) m.minerals[i] = v[32 + i];
  return m;
}

bool deposit(ShellState& st, int n, const DepositedMaterial& m) {
  DATAREC& in = *st.DATAYEARIN;
  DATAREC& out = *st.DATAYEAROUT;
  if (n <= 0) return true;
  if (!SHIFTCOMPARTMENTS(st, n)) return false;
  const double dlz = st.DATAINIT->DLZ;
  const double calcite = m.calcite * m.rho * dlz;
  const double gypsum = m.gypsum * m.rho * dlz;
  for (DATAREC* d : {&in, &out})
    for (int j = 1; j <= d->NOLAYERS; ++j) d->MODRET[j] = 5;
  for (int j = 1; j <= n; ++j) {
    deposit_into(st, in, j, m, calcite, gypsum, in.AVETEM[1]);
    deposit_into(st, out, j, m, calcite, gypsum, st.DATAINIT->AVETEM[1]);
  }
  // Particle counts of the deposited compartments as at the start of a run.
  if (st.driver.PW.ready)
    for (int j = 1; j <= n; ++j) init_particle_compartment(st.driver.PW, in, j);
  return true;
}

void slash_burn(ShellState& st, int n, double f_atm, double f_iom, double f_hum) {
  DATAREC& d = *st.DATAYEARIN;
  ROTHCREC& c = d.ROTHC;
  n = std::clamp(n, 0, d.NOLAYERS);
  // Litter layer.
  burn(c.ECTODPMPOOL, c.ECTORPMPOOL, c.ECTOBIOPOOL, c.ECTOHUMPOOL, c.ECTOIOMPOOL, &c.ECTOCO2POOL,
       f_atm, f_iom, f_hum);
  burn(c.ECTODPMXPOOL, c.ECTORPMXPOOL, c.ECTOBIOXPOOL, c.ECTOHUMXPOOL, c.ECTOIOMXPOOL, nullptr,
       f_atm, f_iom, f_hum);
  auto burn_chem = [&](int j) {
    for (int k = 1; k <= MAXCHEM; ++k)
      burn(d.CHEMDPMPOOL[k][j], d.CHEMRPMPOOL[k][j], d.CHEMBIOPOOL[k][j], d.CHEMHUMPOOL[k][j],
           d.CHEMIOMPOOL[k][j], &d.CHEMCO2POOL[k][j], f_atm, f_iom, f_hum);
  };
  burn_chem(0);
  // Compartments; the burnt litter ends up in compartment 1.
  for (int j = 1; j <= n; ++j) {
    burn(c.DPMPOOL[j], c.RPMPOOL[j], c.BIOPOOL[j], c.HUMPOOL[j], c.IOMPOOL[j], &c.CO2POOL[j],
         f_atm, f_iom, f_hum);
    c.HUMPOOL[j] += c.ECTOHUMPOOL;
    c.CO2POOL[j] += c.ECTOCO2POOL;
    c.IOMPOOL[j] += c.ECTOIOMPOOL;
    c.ECTOHUMPOOL = c.ECTOCO2POOL = c.ECTOIOMPOOL = 0;
    d.OCM[j] = (c.DPMPOOL[j] + c.RPMPOOL[j] + c.BIOPOOL[j] + c.HUMPOOL[j] + c.IOMPOOL[j]) / 10;
    const double T = 1.7 * d.OCM[j] + d.CLAYM[j] + d.SILTM[j] + d.SANDM[j];
    if (T > 0) d.OC[j] = 100 * d.OCM[j] / T;
    burn(c.DPMXPOOL[j], c.RPMXPOOL[j], c.BIOXPOOL[j], c.HUMXPOOL[j], c.IOMXPOOL[j], nullptr,
         f_atm, f_iom, f_hum);
    c.HUMXPOOL[j] += c.ECTOHUMXPOOL;
    c.IOMXPOOL[j] += c.ECTOIOMXPOOL;
    c.ECTOHUMXPOOL = c.ECTOIOMXPOOL = 0;
    burn_chem(j);
  }
  if (n >= 1)
    for (int k = 1; k <= MAXCHEM; ++k)
      for (SPECIES_PROFILE* p : {&d.CHEMHUMPOOL, &d.CHEMIOMPOOL, &d.CHEMCO2POOL}) {
        (*p)[k][1] += (*p)[k][0];
        (*p)[k][0] = 0;
      }
}

bool vgn_change(ShellState& st, long long n, const std::string& rest) {
  DATAREC& in = *st.DATAYEARIN;
  const auto a = rest.find_first_not_of(' ');
  const std::string name =
      a == std::string::npos ? std::string() : rest.substr(a, rest.find_last_not_of(' ') - a + 1);
  std::error_code ec;
  if (name.empty() || !std::filesystem::is_regular_file(st.dir / name, ec)) {
    st.log.DSHOWMESSAGE("Year " + st.CURRENTYEAR + "; Not fatal: " + name +
                        " not found; VGNChange ignored.");
    return false;
  }
  // Parameters for compartments beyond the profile have no compartment to go to.
  const int layers = std::clamp(in.NOLAYERS, 0, MAXLAYERS);
  const int m = static_cast<int>(std::clamp<long long>(n, 0, layers));
  TextReader f = TextReader::open(st.dir / name);
  f.readln();
  MeasuredVanGenuchten v = st.driver.VGN;
  for (int j = 1; j <= m; ++j) {
    const double ts = f.read_real("saturated water content");
    const double tr = f.read_real("residual water content");
    const double al = f.read_real("alpha");
    const double en = f.read_real("n");
    const double el = f.read_real("gamma");
    const double ks = f.read_real("saturated conductivity");
    if (!(ts > 0 && ts <= 1 && tr >= 0 && tr < ts && al > 0 && en > 1 && ks > 0))
      throw InOutError("van Genuchten parameters of compartment " + std::to_string(j) +
                           " outside their range (0 < theta_s <= 1, 0 <= theta_r < theta_s, "
                           "alpha > 0, n > 1, Ks > 0)",
                       name, f.line());
    f.readln();
    v.VGNTS[j] = ts, v.VGNTR[j] = tr, v.VGNAL[j] = al, v.VGNEN[j] = en, v.VGNEL[j] = el;
    v.VGNKS[j] = ks;
  }
  // The measured pore space never exceeds that of the compartment's solids.
  for (int j = 1; j <= m; ++j) {
    in.PARDEN[j] = 100 / ((100 - in.CLAY[j] - 1.7 * in.OC[j]) / in.RHOS1 + in.CLAY[j] / in.RHOS2 +
                          1.7 * in.OC[j] / in.RHOS3);
    v.VGNTS[j] = std::min(v.VGNTS[j], std::max(1 - in.RHO[j] / in.PARDEN[j], 0.05));
    v.VGNTR[j] = std::max(std::min(v.VGNTR[j], v.VGNTS[j] - 0.01), 0.0);
    v.VGNEM[j] = 1 - 1 / v.VGNEN[j];
  }
  st.driver.VGN = v;
  for (int j = 1; j <= layers; ++j) in.VGNMEASURED[j] = j <= m;
  return true;
}

bool apply_event(ShellState& st, int year, const std::string& keyword, long long n,
                 const std::string& rest) {
  DATAREC& in = *st.DATAYEARIN;
  DATAREC& out = *st.DATAYEAROUT;
  DriverState& dv = st.driver;
  auto refuse = [&](const std::string& why) {
    st.log.DSHOWMESSAGE("Year " + st.CURRENTYEAR + "; Not fatal: " + why);
    return false;
  };
  if (keyword == "Erosion") {
    if (n >= in.NOLAYERS)
      return refuse("erosion of " + std::to_string(n) + " compartments would remove the whole "
                    "profile of " + std::to_string(in.NOLAYERS) + "; Erosion ignored.");
    if (n <= 0) return true;
    SHIFTCOMPARTMENTS(st, -static_cast<int>(n));
    dv.NEWCOMPARTMENTS -= static_cast<int>(n);
    return true;
  }
  if (keyword == "Deposition") {
    if (n <= 0) return true;
    if (in.NOLAYERS + n > MAXLAYERS)
      return refuse("deposition of " + std::to_string(n) + " compartments would exceed " +
                    std::to_string(MAXLAYERS) + " compartments; Deposition ignored.");
    const DepositedMaterial m = parse_deposition(rest);
    deposit(st, static_cast<int>(n), m);
    dv.NEWCOMPARTMENTS += static_cast<int>(n);
    return true;
  }
  if (keyword == "WaterTable") {
    in.WATERTABLEDEPTH = static_cast<double>(n) * in.DLZ;
    if (in.WATERTABLEDEPTH < in.ROTHC.RDEPTH[1]) st.pm->link.WATERTABLEINROOTINGZONE = true;
    if (year == 1)
      for (int j = 1; j <= in.NOLAYERS; ++j) {
        in.PARDEN[j] = 100 / ((100 - in.CLAY[j] - 1.7 * in.OC[j]) / in.RHOS1 +
                              in.CLAY[j] / in.RHOS2 + 1.7 * in.OC[j] / in.RHOS3);
        if (j * in.DLZ >= in.WATERTABLEDEPTH) in.AW[j] = 1 - in.RHO[j] / in.PARDEN[j] - 0.01;
      }
    return true;
  }
  if (keyword == "Plowing") {
    std::istringstream s(rest);
    double f = 0;
    if (!(s >> f)) throw InOutError("a ploughing event needs its mixing fraction", "EventsINT.txt");
    in.CULTDEP[1] = out.CULTDEP[1] = static_cast<double>(n) * in.DLZ;
    dv.CURRENTPLOWMIXFRACTION = f;
    return true;
  }
  if (keyword == "SlashBurn") {
    std::istringstream s(rest);
    double fa = 0, fi = 0, fh = 0;
    if (!(s >> fa >> fi >> fh))
      throw InOutError("a slash-and-burn event needs three fractions", "EventsINT.txt");
    const double sum = fa + fi + fh;
    if (!(sum > 0)) return refuse("slash-and-burn fractions sum to 0; SlashBurn ignored.");
    if (sum != 1) {
      fa /= sum;
      fi /= sum;
      fh /= sum;
    }
    slash_burn(st, static_cast<int>(std::min<long long>(n, in.NOLAYERS)), fa, fi, fh);
    return true;
  }
  if (keyword == "VGNChange") return vgn_change(st, n, rest);
  return true;
}

}  // namespace kovalin
