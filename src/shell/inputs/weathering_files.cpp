/*
 * Moves mineralogy and weathering state between files in the working folder and the records in
 * ShellState. The initial read needs the soil and water profile in DATAINIT first, because its
 * layer count, RHO, DLZ, calcite, gypsum and organic matter enter the mass calculation. It puts
 * the two compositions into the model links, reads and scales the fractions row by row, and then
 * converts each layer with the molar masses just computed. The yearly write and read-back hand
 * over to the model's own year file functions.
 */
#include "shell/inputs/weathering_files.h"

#include <cmath>
#include <filesystem>

#include "core/constants.h"
#include "core/errors.h"
#include "model/minerals/mineral_tables.h"
#include "core/textio.h"
#include "model/year_files/weathering_year_files.h"
#include "shell/inputs/input_profile.h"

namespace kovalin {

namespace {

// Indexed like a composition; slot 0 is filler, so the line order of the composition files serves
// as index directly.
constexpr std::array<double, 13> kAtomicMass = {
    0, FW_O, FW_AL, FW_CA, FW_MG, FW_K, FW_NA, FW_FE, FW_SI, FW_H, FW_CL, FW_C, FW_S};

// Line 1 is a title; lines 2..13 each begin with one coefficient.
std::array<double, 13> read_composition(const std::filesystem::path& dir, const std::string& name) {
  const auto path = dir / name;
  // Tested before opening, so that an absent file gives this fixed message.
  if (!std::filesystem::is_regular_file(path)) throw InOutError(name + " not present!");
  TextReader r = TextReader::open(path);
  std::array<double, 13> comp{};
  r.readln();
  for (int i = 1; i <= 12; ++i) {
    comp[i] = r.read_real();
    // Drops the rest of the line, so text after the coefficient is ignored.
    r.readln();
  }
  return comp;
}

// The ten element and gibbsite pools of the year and result files, in file
// order.
std::array<PROFILE*, 10> ten_pools(WEATHERINGREC& we) {
  // The pointers lead into we itself: writing through them changes the record, and they last only
  // as long as it does.
  return {&we.GIBBSITEPOOL, &we.WE_CAPOOL, &we.WE_MGPOOL,      &we.WE_KPOOL,
          &we.WE_NAPOOL,    &we.WE_SIPOOL, &we.WE_FEPOOL,      &we.WE_ALPOOL,
          &we.WE_FEPEDOGENIC, &we.WE_SIPEDOGENIC};
}

}  // namespace

double composition_molar_mass(const std::array<double, 13>& comp) {
  double sum_abs = 0, mass = 0;
  // The absolute values tell an all-zero composition from one whose signed terms cancel out. The
  // -999 then fails the mm > 0 test in build_mineral_pools, so such a mineral gets no moles.
  for (int i = 1; i <= 12; ++i) {
    sum_abs += std::fabs(comp[i]);
    mass += comp[i] * kAtomicMass[i];
  }
  return sum_abs == 0 ? -999.0 : mass;
}

// For the two user-defined minerals the result is valid only after READ_COMPOSITION_FILES; m
// itself is not range checked.
double mineral_molar_mass(const ShellState& s, int m) {
  if (m == MIN_AMORPHITE) return s.pm->link.RFMAMORPHITE;
  if (m == MIN_OTHERITE) return s.pm->link.RFMOTHERITE;
  return MINERAL_MOLAR_MASS[m];
}

void READ_COMPOSITION_FILES(ShellState& s) {
  // Both reads finish before the first assignment, which is what keeps the links unchanged when
  // the second file throws.
  const auto amorp = read_composition(s.dir, "Amorphite.txt");
  const auto other = read_composition(s.dir, "Otherite.txt");
  ModelLinks& link = s.pm->link;
  link.AMORP = amorp;
  link.OTHER = other;
  link.RFMAMORPHITE = composition_molar_mass(amorp);
  link.RFMOTHERITE = composition_molar_mass(other);
}

// Works in place on the fractions, so it may run only once per layer after they are set: a second
// call would multiply the masses by mineral_mass again.
void build_mineral_pools(const ShellState& s, WEATHERINGREC& we, int j, double mineral_mass) {
  double locked[NELEMENTS] = {};
  for (int m = 1; m <= NRMINERALS; ++m) {
    we.MINPOOLS[m][j] *= mineral_mass;
    const double mm = mineral_molar_mass(s, m);
    // The factor 1000 turns kg into g: 2 kg/m2 at 100 g/mol gives 20 mol/m2.
    const double mol = mm > 0 ? 1000 * we.MINPOOLS[m][j] / mm : 0.0;
    for (int e = 0; e < NELEMENTS; ++e) {
      double coef;
      // User compositions are in file order and need COMPOSITION_INDEX to find element e; the
      // built-in table is indexed by e directly.
      if (m == MIN_AMORPHITE)
        coef = s.pm->link.AMORP[COMPOSITION_INDEX[e]];
      else if (m == MIN_OTHERITE)
        coef = s.pm->link.OTHER[COMPOSITION_INDEX[e]];
      else
        coef = MINERAL_STOICHIOMETRY[m][e];
      locked[e] += coef * mol;
    }
  }
  // Gibbsite is not among the minerals of the loop, so its aluminium is not counted in WE_ALPOOL.
  we.GIBBSITEPOOL[j] = 1000 * (we.GIBBSITEPOOL[j] * mineral_mass) / RFMGIBBSITE;
  we.WE_CAPOOL[j] = locked[EL_CA];
  we.WE_MGPOOL[j] = locked[EL_MG];
  we.WE_NAPOOL[j] = locked[EL_NA];
  we.WE_KPOOL[j] = locked[EL_K];
  we.WE_SIPOOL[j] = locked[EL_SI];
  we.WE_FEPOOL[j] = locked[EL_FE];
  we.WE_ALPOOL[j] = locked[EL_AL];
}

void READDATAWE(ShellState& s, const std::string& filename) {
  s.log.SINGLETRACEWRITELN("Entering ReadDataWE");
  // Cleared first and set only at the very end, so an exception on the way leaves it false.
  s.READWEATHEROK = false;
  DATAREC& d = *s.DATAINIT;
  WEATHERINGREC& we = d.WE;
  require_profile(d, filename);
  for (int j = 1; j <= d.NOLAYERS; ++j) {
    for (PROFILE* p : ten_pools(we)) (*p)[j] = 0;
    for (int m = 1; m <= NRMINERALS; ++m) we.MINPOOLS[m][j] = 0;
  }
  for (int m = 1; m <= NRMINERALS; ++m) d.WEGEN.MINNAMES[m] = MINERAL_NAMES[m];
  d.WEGEN.MINDISPAR = s.pm->link.MINDISPAR_IN_USE;
  READ_COMPOSITION_FILES(s);

  TextReader r = TextReader::open(s.dir / filename);
  // The state file a run leaves ("WE2BCont.", in the year format) is no
  // start file: a run goes on from its continuation folder.
  if (r.read_line().starts_with("[Mass of minerals"))
    throw InOutError("this is the weathering state a run saves (as \"WE2BCont.\"), not an "
                     "initial mineralogy file; continue that run from its folder \"continuation\"",
                     r.name(), 1);
  // The test above consumed the first line, so the search has to start again from the top.
  r.rewind();
  find_section(r, "[Layer Albite K-Feldspar Muscovite Biotite Quartz Chlorite Anorthite");

  // One row of mass fractions per compartment: label, Albite .. Fayalite,
  // Gibbsite, Amorphite, Otherite; made to sum to 1.
  for (int j = 1; j <= d.NOLAYERS; ++j) {
    if (r.seek_eof()) throw InOutError("File incomplete", r.name(), r.line());
    // Kept because readln moves on before the checks below report an error.
    const int row_line = r.line();
    // The label is read but not used: rows belong to compartments by position.
    r.read_int();
    double sum = 0;
    for (int m = 1; m <= 14; ++m) sum += (we.MINPOOLS[m][j] = r.read_real());
    sum += (we.GIBBSITEPOOL[j] = r.read_real());
    sum += (we.MINPOOLS[MIN_AMORPHITE][j] = r.read_real());
    sum += (we.MINPOOLS[MIN_OTHERITE][j] = r.read_real());
    r.readln();
    // Checked before scaling, since a negative value could cancel others and hide in the sum.
    for (int m = 1; m <= NRMINERALS; ++m)
      if (we.MINPOOLS[m][j] < 0 || we.GIBBSITEPOOL[j] < 0)
        throw InOutError("negative mineral fraction in layer " + std::to_string(j), r.name(),
                         row_line);
    // A row without any mineral cannot be scaled to a mineral composition.
    if (sum == 0)
      throw InOutError("Mineral fractions of layer " + std::to_string(j) + " sum to zero",
                       r.name(), row_line);
    // Percentages work too: in a row adding up to 100, a value of 25 becomes 0.25.
    if (sum != 1) {
      for (int m = 1; m <= NRMINERALS; ++m) we.MINPOOLS[m][j] /= sum;
      we.GIBBSITEPOOL[j] /= sum;
    }
  }

  // Fractions to masses (kg/m2) of the mineral part of the compartment, then
  // moles and the locked element pools.
  for (int j = 1; j <= d.NOLAYERS; ++j) {
    // With RHO 1.5 and DLZ 50 the layer weighs 75 kg/m2; less 5 calcite, 1 gypsum and 2 organic
    // matter, 67 remain for the minerals.
    const double mineral_mass = d.RHO[j] * d.DLZ - d.CALCITEA[j] - d.GYPA[j] - d.OCM[j];
    build_mineral_pools(s, we, j, mineral_mass);
    we.WE_FEPEDOGENIC[j] = 0;
    we.WE_SIPEDOGENIC[j] = 0;
  }

  s.READWEATHEROK = true;
  s.log.SINGLETRACEWRITELN("Leaving ReadDataWE");
}

void WRITEDATAWE(ShellState& s, const std::string& filename) {
  // If the writer throws, the closing trace line is not logged.
  s.log.SINGLETRACEWRITELN("Entering WriteDataWE");
  write_weathering_year_file(s.dir / filename, *s.DATAYEARIN);
  s.log.SINGLETRACEWRITELN("Leaving WriteDataWE");
}

void READOUTWE(ShellState& s, const std::string& filename) {
  s.log.SINGLETRACEWRITELN("Entering ReadOutWE");
  read_weathering_result_file(s.dir / filename, *s.DATAYEAROUT);
  s.log.SINGLETRACEWRITELN("Leaving ReadOutWE");
}

}  // namespace kovalin
