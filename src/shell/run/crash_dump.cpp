#include "shell/run/crash_dump.h"

#include <algorithm>
#include <memory>

#include "core/errors.h"
#include "core/file_replace.h"
#include "core/textio.h"
#include "model/reports/reports.h"
#include "shell/run/trace_ring.h"

namespace kovalin {

namespace {

const char* const kProfileLabels[33] = {
    "Clay percentage (from c+s+s+om)", "Silt percentage (from c+s+s+om)",
    "Particle density (kg.dm-3-)", "Porosity (-)", "Clay Dispersion Indicator (-)",
    "OC percentage (from c+s+s+om)", "Initial volumetric water content (-)",
    "Last volumetric water content (-)", "Initial hydraulic head (kPa)",
    "Root density function (-)", "Initial temperature (oC)", "Last temperature (oC)",
    "Average Temperature (may be cumulative still; oC)", "Air Entry Value (kPa)",
    "B-Campbell (-)", "Bulkdensity (kg/dm3)", "Matching C hydraulic characteristics (mm/day)",
    "Matching H hydraulic characteristics (kPa)", "Dispersivity (mm)", "Initial pH", "Last pH",
    "Initial partial CO2 pressure (-)", "Initial Calcite content (massfraction)",
    "Initial Gypsum content (massfraction)", "Initial CEC (mmol+/kg soil)",
    "Alkalinity (mmol/liter)", "Base saturation (%)", "Electric conductivity (mS/m)",
    "Sodium Adsorption Ratio SAR (-)", "Exchangeable Sodium Percentage ESP (%)",
    "Evapotranspiration (mm)", "Flux (mm)", "Dissolved organic carbon (mmol/liter)"};

// The profile fields of quantities 1..33 (23 and 24 are converted).
PROFILE DATAREC::* const kProfileFields[33] = {
    &DATAREC::CLAY, &DATAREC::SILT, &DATAREC::PARDEN, &DATAREC::POROSITY,
    &DATAREC::CLAYDISPIND, &DATAREC::OC, &DATAREC::AW, &DATAREC::W, &DATAREC::AH,
    &DATAREC::RDF, &DATAREC::ATEM, &DATAREC::TEM, &DATAREC::TEMPGEM, &DATAREC::AAEV,
    &DATAREC::ABCAM, &DATAREC::RHO, &DATAREC::CMATCH, &DATAREC::HMATCH, &DATAREC::LAMBDA,
    &DATAREC::APH, &DATAREC::PH, &DATAREC::APCO2, &DATAREC::CALCITEA, &DATAREC::GYPA,
    &DATAREC::ACEC, &DATAREC::ALKALINITY, &DATAREC::BS, &DATAREC::EC, &DATAREC::SAR,
    &DATAREC::ESP, &DATAREC::ET, &DATAREC::FLUX, &DATAREC::DOC};

const char* const kSpeciesNames[17] = {"",     "Ca", "Mg", "Na",  "K",   "Cl",  "SO4",   "HCO3", "CO3",
                                       "Balion", "H", "OH", "Al", "ORG", "HORG", "H2ORG", "DOCo"};
const char* const kPoolWordings[6] = {
    " in decomposable plant material  (mmol)", " in resistant plant material  (mmol)",
    " in biomass  (mmol)", " in humus  (mmol)", " in inert organic matter  (mmol)",
    " in mineralised pool (should be 0 because added as fertiliser)  (mmol)"};
SPECIES_PROFILE DATAREC::* const kPools[6] = {
    &DATAREC::CHEMDPMPOOL, &DATAREC::CHEMRPMPOOL, &DATAREC::CHEMBIOPOOL,
    &DATAREC::CHEMHUMPOOL, &DATAREC::CHEMIOMPOOL, &DATAREC::CHEMCO2POOL};
PROFILE ROTHCREC::* const kCarbon[8] = {
    &ROTHCREC::DPMPOOL, &ROTHCREC::RPMPOOL, &ROTHCREC::BIOPOOL, &ROTHCREC::HUMPOOL,
    &ROTHCREC::IOMPOOL, &ROTHCREC::CO2POOL, &ROTHCREC::ACCTSMD, &ROTHCREC::PCO2};
const int kExchangeSpecies[6] = {1, 2, 3, 4, 10, 12};

// The stored value behind quantity q of compartment i (23 and 24 as amounts).
template <class D>
auto& stored(D& d, int q, int i) {
  if (q <= 33) return (d.*kProfileFields[q - 1])[i];
  if (q <= 40) return d.SEA[q - 33][i];
  if (q == 41) return d.HCO3[i];
  if (q == 42) return d.SEA[8][i];
  if (q == 43) return d.CO3[i];
  if (q <= 51) return d.SEA[q - 35][i];   // species 9..16
  if (q <= 58) return d.SEA[q - 35][i];   // species 17..23
  if (q <= 64) return d.AXSE[kExchangeSpecies[q - 59]][i];
  if (q <= 72) return (d.ROTHC.*kCarbon[q - 65])[i];
  if (q <= 168) {
    const int k = q - 73;
    return (d.*kPools[k % 6])[k / 6 + 1][i];
  }
  if (q == 169) return d.WE.GIBBSITEPOOL[i];
  if (q == 170) return d.WE.WE_CAPOOL[i];
  if (q == 171) return d.WE.WE_MGPOOL[i];
  if (q == 172) return d.WE.WE_KPOOL[i];
  return d.WE.WE_NAPOOL[i];
}

int dump_layers(const ShellState& st) { return std::clamp(st.DATAINIT->NOLAYERS, 0, MAXLAYERS); }

void write_block(TextWriter& w, const DATAREC& d, int layers) {
  for (int i = 1; i <= layers; ++i)
    for (int q = 1; q <= DUMP_QUANTITIES; ++q) w.writeln(fmt_real(dump_value(d, q, i)));
}

}  // namespace

const std::array<std::string, DUMP_QUANTITIES + 1>& dump_labels() {
  static const std::array<std::string, DUMP_QUANTITIES + 1> labels = [] {
    std::array<std::string, DUMP_QUANTITIES + 1> l;
    for (int q = 1; q <= 33; ++q) l[q] = kProfileLabels[q - 1];
    const char* initial[7] = {"Ca", "Mg", "Na", "K", "Cl", "SO4", "HCO3"};
    l[34] = "Initial Ca in solution (mmol/liter)";
    for (int k = 1; k < 7; ++k) l[34 + k] = std::string("Initial ") + initial[k] + " in solution  (mmol/liter)";
    l[41] = "Current  HCO3 in solution  (mmol/liter)";
    l[42] = "Initial CO3 in solution  (mmol/liter)";
    l[43] = "Current CO3 in solution  (mmol/liter)";
    const char* more[7] = {"balion", "H", "OH", "Al", "Org", "HOrg", "H2Org"};
    for (int k = 0; k < 7; ++k) l[44 + k] = std::string("Initial ") + more[k] + " in solution  (mmol/liter)";
    l[51] = "Initial DOC-o in solution  (mmol/liter) (should be 0)";
    l[52] = "Initial Clay in dispersion (should be 0)";
    const char* ex[6] = {"Ca", "Mg", "Na", "K", "H", "Al"};
    for (int k = 0; k < 6; ++k) {
      l[53 + k] = std::string("Initial Exchanged ") + ex[k] + " with dispersed clay (should be 0)";
      l[59 + k] = std::string("Initial ") + ex[k] + " at exchange complex (mmol+/kg soil)";
    }
    const char* carbon[8] = {"C in decomposable plant material (ton C/ha)",
                             "C in resistant plant material (ton C/ha)",
                             "C in microbial biomass (ton C/ha)", "C in humus (ton C/ha)",
                             "C in inert organic matter (ton C/ha)",
                             "C in mineralised form (ton C/ha)",
                             "Accumulated total soil moisture deficit (mm)",
                             "Partial CO2 pressure (-)"};
    for (int k = 0; k < 8; ++k) l[65 + k] = carbon[k];
    for (int k = 0; k < 96; ++k)
      l[73 + k] = std::string(kSpeciesNames[k / 6 + 1]) + kPoolWordings[k % 6];
    l[73] = "Ca in decomposable plant material (mmol)";
    l[169] = "Gibbsite (molc.kg-1 soil)";
    l[170] = "Ca remnant in primary minerals (mmol.m-2)";
    l[171] = "Mg remnant in primary minerals (mmol.m-2)";
    l[172] = "K remnant in primary minerals (mmol.m-2)";
    l[173] = "Na remnant in primary minerals (mmol.m-2)";
    return l;
  }();
  return labels;
}

double dump_value(const DATAREC& d, int q, int i) {
  if (q == 23 || q == 24) {
    const double mass = d.RHO[i] * d.DLZ;
    return mass != 0 ? stored(d, q, i) / mass : 0.0;
  }
  return stored(d, q, i);
}

DumpReport WRITEDUMP(ShellState& st, int year, bool tracing, TextWriter* monitor) {
  DumpReport rep;
  const int layers = dump_layers(st);
  rep.inside_model = st.driver.CHEMSTARTED && st.pm;
  FileReplacement file(st.dir / "dump.txt");
  TextWriter& w = file.out();
  std::string header = fmt_i(st.DATAINIT->NOLAYERS) + " Year:" + fmt_i(year) + " ";
  if (rep.inside_model) header += "Time (days):" + fmt_f(st.pm->clock.TIME, 6, 2);
  w.writeln(header);
  write_block(w, *st.DATAINIT, layers);
  write_block(w, *st.DATAYEARIN, layers);

  std::string crash = st.log.CRASHTEXT().empty() ? "(none)" : st.log.CRASHTEXT();
  std::vector<std::string> ring;
  std::string first;
  if (rep.inside_model) {
    // The state at the moment of the failure.
    try {
      PASSDATAOUT(*st.pm);
    } catch (const std::exception& e) {
      crash += " (the hand-back of the process model failed: " + std::string(e.what()) + ")";
    }
    first = "Crashed inside Kovalin soil processes unit. ";
    if (tracing) ring = ring_oldest_first(st.pm->io.LAST100, st.pm->io.COUNT10);
  } else {
    first = "Crashed inside Kovalin GUI. ";
    if (tracing) ring = ring_oldest_first(st.driver.GUILAST100.LAST100, st.driver.GUILAST100.COUNT10);
  }
  rep.crash_message = first + "\nLast message (may be crash-related):\n" + crash;
  if (tracing) {
    rep.crash_message += "\nTrace list below:";
    for (const std::string& t : ring) rep.crash_message += "\n" + t;
  }
  rep.crash_message += "\n\nLast routine=" + st.log.last_trace();
  if (monitor && monitor->is_open()) {
    monitor->writeln(first + "Last message (may be crash-related):" + crash +
                     (tracing ? "Trace list below:" : ""));
    if (tracing)
      for (const std::string& t : ring) monitor->writeln(t);
    monitor->writeln("Last routine=" + st.log.last_trace());
  }

  write_block(w, *st.DATAYEAROUT, layers);
  file.commit();
  return rep;
}

std::string READDUMP(ShellState& st, const std::filesystem::path& path) {
  TextReader f = TextReader::open(path);
  const long long n = f.read_int();
  if (n < 0 || n > MAXLAYERS) f.fail("number of compartments " + std::to_string(n) + " outside 0..202");
  const std::string caption = "Contents of variables at time of crash: " + f.read_line();
  auto blocks = std::make_unique<std::array<DATAREC, 3>>();
  for (int b = 0; b < 3; ++b) {
    DATAREC& d = (*blocks)[b];
    for (int i = 1; i <= n; ++i)
      for (int q = 1; q <= DUMP_QUANTITIES; ++q) stored(d, q, i) = f.read_real();
  }
  // Only the dumped quantities change; the rest of each record stays.
  DATAREC* targets[3] = {st.DATAINIT.get(), st.DATAYEARIN.get(), st.DATAYEAROUT.get()};
  for (int b = 0; b < 3; ++b)
    for (int i = 1; i <= n; ++i)
      for (int q = 1; q <= DUMP_QUANTITIES; ++q) stored(*targets[b], q, i) = stored((*blocks)[b], q, i);
  st.DATAINIT->NOLAYERS = static_cast<int>(n);
  return caption;
}

}  // namespace kovalin
