/*
 * Holds the table that numbers the output variables, and derives units texts, file names and
 * formatted values from it. The number is the position in the table, and the daily values choose
 * their formulas by that number, so moving an entry would put values under another name. The
 * spelling counts as well, because file names are built from it and find_output_variable compares
 * against it when going back from a text to a number.
 */
#include "shell/outputs/output_variables.h"

#include "core/textio.h"

namespace kovalin {

namespace {

// Fixed-point formats come from F. In kReal the width and decimals stay 0 because format_value
// does not look at them once `real` is set.
constexpr ValueFormat F(int w, int d) { return {false, w, d}; }
constexpr ValueFormat kReal{true, 0, 0};

}  // namespace

// The table is built on the first call and lives until the program ends, so references to it and
// the views of its names stay valid. Excess entries do not compile, but too few would compile and
// leave empty entries at the end. A new variable therefore needs both its line here and a higher
// NOUTPUTVARIABLES.
const std::array<OutputVariable, NOUTPUTVARIABLES + 1>& output_variables() {
  static const std::array<OutputVariable, NOUTPUTVARIABLES + 1> table = {{
      {"", F(0, 0)},
      {"Alkalinity (mmol- per l)", F(15, 8)},
      {"Base Saturation (%)", F(15, 8)},
      {"Ca-exch (mmol+ per kg soil)", F(15, 8)},
      {"Calcite (mass fraction)", F(15, 8)},
      {"Ca-solution (mmol per l)", F(15, 8)},
      {"Cl- (mmol per l)", F(15, 8)},
      {"CO3-- (mmol per l)", F(15, 8)},
      {"Diss. Ca+Mg+Na+K (mmol+ per l)", F(15, 8)},
      {"EC (mS per m)", F(15, 8)},
      {"ESP (%)", F(15, 8)},
      {"ET (mm)", F(15, 8)},
      {"CEC (mmol+ per kg soil)", F(15, 8)},
      {"Flux (mm)", F(15, 8)},
      {"Gypsum (mass fraction)", F(15, 8)},
      {"HCO3- (mmol per l)", F(15, 8)},
      {"K-exch (mmol+ per kg soil)", F(15, 8)},
      {"K-solution (mmol per l)", F(15, 8)},
      {"Mg-exch (mmol+ per kg soil)", F(15, 8)},
      {"Mg-solution (mmol per l)", F(15, 8)},
      {"Na-exch (mmol+ per kg soil)", F(15, 8)},
      {"Na-solution (mmol per l)", F(15, 8)},
      {"pH    (-log mol per l)", F(15, 8)},
      {"Potential (kPa)", F(15, 8)},
      {"Roots (fraction of total)", F(15, 8)},
      {"SAR  (-)", F(15, 8)},
      {"SO4-- (mmol per l)", F(15, 8)},
      {"Theta (cm.3 per cm.3)", F(15, 8)},
      {"RHO (kg per dm.3)", F(15, 8)},
      {"Clay (mass% fine earth)", F(15, 8)},
      {"Silt (mass% fine earth)", F(15, 8)},
      {"Sand (mass% fine earth)", F(15, 8)},
      {"OC (mass% solid fraction)", F(15, 8)},
      {"Porosity (volume fraction)", F(15, 8)},
      {"Clay (volume%)", F(15, 8)},
      {"ClayDispersionIndicator (-)", F(15, 8)},
      {"Temperature (oC)", F(15, 8)},
      {"DecomposablePlantMaterial (ton per ha)", F(15, 8)},
      {"ResistantPlantMaterial (ton per ha)", F(15, 8)},
      {"Biomass (ton per ha)", F(15, 8)},
      {"Humus (ton per ha)", F(15, 8)},
      {"InertOrganicMatter (ton per ha)", F(15, 8)},
      {"pCO2 (bar)", F(15, 8)},
      {"Al-exch (mmol+ per kg soil)", F(15, 8)},
      {"Gibbsite (mol per m2)", F(15, 8)},
      {"Al-solution (mmol per l)", F(15, 8)},
      {"delta14C(ppt)", F(15, 8)},
      {"age(14C years before simulation year)", F(7, 1)},
      {"CIA (% Corvane+Feldro 1982)", F(6, 3)},
      {"IndexB (- Talsen+Corvane 1981)", F(6, 5)},
      {"CIW (% Pirelle 1988)", F(6, 3)},
      {"PIA (% GlaudenEtAl 1995)", F(6, 3)},
      {"WI (- SorvikEtAl 1991)", F(6, 5)},
      {"Fk-DPM (- 14CpermilOverC in DPM)", F(9, 4)},
      {"Fk-RPM (- 14CpermilOverC in RPM)", F(9, 4)},
      {"Fk-BIO (- 14CpermilOverC in BIO)", F(9, 4)},
      {"Fk-HUM (- 14CpermilOverC in HUM)", F(9, 4)},
      {"Fk-IOM (- 14CpermilOverC in IOM)", F(9, 4)},
      {"CPA (% HendraveEtAl 2011)", F(6, 3)},
      {"PlantAvailableWater(-)", F(7, 5)},
      {"Ca-in-minerals (mol per m2)", kReal},
      {"Mg-in-minerals (mol per m2)", kReal},
      {"Na-in-minerals (mol per m2)", kReal},
      {"K-in-minerals (mol per m2)", kReal},
      {"Fe-in-minerals (mol per m2)", kReal},
      {"Si-in-minerals (mol per m2)", kReal},
      {"Al-in-minerals (mol per m2)", kReal},
      {"Albite (kg NaAlSi3O8 per m2)", kReal},
      {"K-feldspar (kg KAlSi3O8 per m2)", kReal},
      {"Muscovite (kg KAl3Si3O10(OH)2 per m2)", kReal},
      {"Biotite (kg KMg1.5Fe1.5AlSi3O10(OH)2 per m2)", kReal},
      {"Quartz (kg SiO2 per m2)", kReal},
      {"ChloriteAsClinochlore (kg Mg5Al2Si3O10 (OH)8 per m2) ", kReal},
      {"Anorthite (kg CaAl2Si2O8 per m2)", kReal},
      {"Fosterite (kg Mg2SiO4 per m2)", kReal},
      {"AugiteAsOrthoferrosilite (kg FeSiO3 per m2)", kReal},
      {"Kaolinite (kg Al2Si2O5(OH)4 per m2)", kReal},
      {"Illite (kg Si3.4O10(OH)2Mg0.02Al2.38Ca0.01K0.44 per m2)", kReal},
      {"MontmorilloniteAverageComposition (kg "
       "Si4O10(OH)2Mg0.33Al1.67Ca0.04125Mg0.04125K0.0825Na0.0825 per m2)",
       kReal},
      {"Hornblende (kg Ca2Mg4AlSi6.7AlO22.4 per m2)", kReal},
      {"Fayalite (kg Fe2SiO4 per m2)", kReal},
      {"pH-H2O_lab (-log mol per l)", F(15, 8)},
      {"Amorphite (kg per m2)", kReal},
      {"Otherite (kg per m2)", kReal},
      {"TotalReserveOfBases (cmol+ per kg soil)", kReal},
      {"RateModifierMoistureTemperature (-)", kReal},
      {"RateModifierGeochemistry (-)", kReal},
      {"Pedogenic-Fe (mol per m2)", kReal},
      {"Pedogenic-Si (mol per m2)", kReal},
  }};
  return table;
}

// The brackets stay in the result: variable 1 gives "(mmol- per l)". `at` raises std::out_of_range
// for a number outside the table.
std::string units_text(int k) {
  const std::string_view n = output_variables().at(k).name;
  // The first bracket is the one that matters, since a mineral formula may hold more. Variable 72
  // gives "(kg Mg5Al2Si3O10 (OH)8 per m2) ", including its last blank.
  const auto p = n.find('(');
  return p == std::string_view::npos ? std::string() : std::string(n.substr(p));
}

// Only blanks go; brackets, signs and percent marks stay. Variable 1 becomes
// "Alkalinity(mmol-perl)", and the run of blanks in the name of variable 22 vanishes, giving
// "pH(-logmolperl)".
std::string blank_free_name(int k) {
  std::string s;
  for (char c : output_variables().at(k).name)
    if (c != ' ') s += c;
  return s;
}

// The daily files use the same blank-free name with the year and "_" in front, so a changed name
// affects both kinds of file.
std::string time_depth_file_name(int k) { return blank_free_name(k) + ".tdd"; }

std::string format_value(int k, double value) {
  const ValueFormat& f = output_variables().at(k).format;
  if (f.real) return fmt_real(value);
  // With width 6 and 3 decimals, -999 becomes "-999.000", which is 8 characters, and is replaced
  // by "  -999". With width 15 and 8 decimals the text has 13 characters and keeps its decimals.
  // Any other value is returned just as fmt_f gives it.
  std::string text = fmt_f(value, f.width, f.decimals);
  // An absent value keeps the column's width ("-999.000" would not fit 6).
  if (value == -999 && static_cast<int>(text.size()) > f.width) text = fmt_s("-999", f.width);
  return text;
}

// Shown names are tried over the whole table before any blank-free name, so an exact match wins.
// Both passes start at 1, which keeps the unused entry 0 from being returned. The comparison
// covers the whole text and is sensitive to case.
std::optional<int> find_output_variable(std::string_view text) {
  for (int k = 1; k <= NOUTPUTVARIABLES; ++k)
    if (output_variables()[k].name == text) return k;
  // The blanks are removed from the table's name, not from the text given. "Alkalinity(mmol-perl)"
  // finds variable 1, but a text with only some of its blanks left matches in neither pass.
  for (int k = 1; k <= NOUTPUTVARIABLES; ++k)
    if (blank_free_name(k) == text) return k;
  return std::nullopt;
}

}  // namespace kovalin
