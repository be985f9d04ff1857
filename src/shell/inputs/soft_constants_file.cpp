#include "shell/inputs/soft_constants_file.h"

#include <cmath>
#include <filesystem>

#include "core/errors.h"
#include "core/textio.h"

namespace kovalin {

namespace {
using SC = SoftConstants;
constexpr const char* FILE_NAME = "SoftConstants.txt";
constexpr const char* OLD_FILE_NAME = "OldSoftConstants.txt";
}  // namespace

const std::array<SoftConstantKey, NSOFTSCALARS> SOFT_CONSTANT_KEYS = {{
    {"grassscrub decomposable / resistant plant material ratio", &SC::DPM2RPM_GRASSSCRUB},
    {"grassscrub fraction of litter that is ecto-organic", &SC::FRECTOLITTER_GRASSSCRUB},
    {"grassscrub fraction of litter that is endo-organic", &SC::FRENDOLITTER_GRASSSCRUB},
    {"grassscrub: fraction of Precipitation lost by Interception Evaporation", &SC::FRPINT_GRASSSCRUB},
    {"deciduouswood decomposable / resistant plant material ratio", &SC::DPM2RPM_DECIDUOUSWOOD},
    {"deciduouswood fraction of litter that is ecto-organic", &SC::FRECTOLITTER_DECIDUOUSWOOD},
    {"deciduouswood fraction of litter that is endo-organic", &SC::FRENDOLITTER_DECIDUOUSWOOD},
    {"deciduouswood: fraction of Precipitation lost by Interception Evaporation", &SC::FRPINT_DECIDUOUSWOOD},
    {"coniferouswood decomposable / resistant plant material ratio", &SC::DPM2RPM_CONIFEROUSWOOD},
    {"coniferouswood fraction of litter that is ecto-organic", &SC::FRECTOLITTER_CONIFEROUSWOOD},
    {"coniferouswood fraction of litter that is endo-organic", &SC::FRENDOLITTER_CONIFEROUSWOOD},
    {"coniferouswood: fraction of Precipitation lost by Interception Evaporation", &SC::FRPINT_CONIFEROUSWOOD},
    {"agriculture decomposable / resistant plant material ratio", &SC::DPM2RPM_AGRICULTURE},
    {"agriculture fraction of litter that is ecto-organic", &SC::FRECTOLITTER_AGRICULTURE},
    {"agriculture fraction of litter that is endo-organic", &SC::FRENDOLITTER_AGRICULTURE},
    {"agriculture: fraction of Precipitation lost by Interception Evaporation", &SC::FRPINT_AGRICULTURE},
    {"rate for decomposable plant material pool", &SC::K_DPM},
    {"rate for resistant plant material pool", &SC::K_RPM},
    {"rate for biomass pool", &SC::K_BIO},
    {"rate for humus pool", &SC::K_HUM},
    {"scaling factor for CO2/(BIO+HUM) ratio", &SC::FACSCALECO2BIOHUM},
    {"BIO/HUM ratio", &SC::BIO2HUMRATIO},
    {"kd: soil detachability coefficient (g.J-1)", &SC::CLAY_KD},
    {"kr: replenishment rate coefficient (g.m-2.h-1)", &SC::CLAY_KR},
    {"h-theta(macro): pressure head (hPa) at which macropores empty", &SC::CLAY_HTHETAMACRO},
    {"n: filtering coefficient (-)", &SC::CM_N},
    {"fref: reference filter coefficient (m-1)", &SC::CM_FREF},
    {"vref: pore water velocity (m.h-1) at which fref is measured", &SC::CM_VREF},
    {"bulk density (kg.dm-3) of ectorganic layers", &SC::CLAY_ECTOBD},
    {"thickness (mm) of ectorganic layer at which no more splash", &SC::CLAY_ECTOTHICK},
    {"montmorillonite content (%) in clay fraction", &SC::CLAY_MM21},
    {"2:1 clay mineral content (%)", &SC::CLAY_SUM21},
    {"Max. split probability", &SC::PW_PMAX},
    {"Temperature gradient (oC/h) with max. split probability", &SC::PW_DTDTPMAX},
    {"Relative Ca contribution Grassscrub", &SC::RELCA_GRASSSCRUB},
    {"Relative Mg contribution Grassscrub", &SC::RELMG_GRASSSCRUB},
    {"Relative Na contribution Grassscrub", &SC::RELNA_GRASSSCRUB},
    {"Relative K contribution Grassscrub", &SC::RELK_GRASSSCRUB},
    {"Relative Al contribution Grassscrub", &SC::RELAL_GRASSSCRUB},
    {"Relative Ca contribution Deciduouswood", &SC::RELCA_DECIDUOUSWOOD},
    {"Relative Mg contribution Deciduouswood", &SC::RELMG_DECIDUOUSWOOD},
    {"Relative Na contribution Deciduouswood", &SC::RELNA_DECIDUOUSWOOD},
    {"Relative K contribution Deciduouswood", &SC::RELK_DECIDUOUSWOOD},
    {"Relative Al contribution Deciduouswood", &SC::RELAL_DECIDUOUSWOOD},
    {"Relative Ca contribution Coniferouswood", &SC::RELCA_CONIFEROUSWOOD},
    {"Relative Mg contribution Coniferouswood", &SC::RELMG_CONIFEROUSWOOD},
    {"Relative Na contribution Coniferouswood", &SC::RELNA_CONIFEROUSWOOD},
    {"Relative K contribution Coniferouswood", &SC::RELK_CONIFEROUSWOOD},
    {"Relative Al contribution Coniferouswood", &SC::RELAL_CONIFEROUSWOOD},
    {"Relative Ca contribution Agriculture", &SC::RELCA_AGRICULTURE},
    {"Relative Mg contribution Agriculture", &SC::RELMG_AGRICULTURE},
    {"Relative Na contribution Agriculture", &SC::RELNA_AGRICULTURE},
    {"Relative K contribution Agriculture", &SC::RELK_AGRICULTURE},
    {"Relative Al contribution Agriculture", &SC::RELAL_AGRICULTURE},
}};

const std::array<const char*, NRPARAMS + 1> MINERAL_PARAM_TITLES = {
    "",
    "log10 kH25 (mol/m2/s)",
    "kEaH (KJ/mol/K)",
    "reaction order n",
    "log10 kOH25 (mol/m2/s)",
    "kEaOH (KJ/mol/K)",
    "reaction order m",
};

std::string mineral_key(int m, int p) {
  return std::string(MINERAL_NAMES[m]) + ": " + MINERAL_PARAM_TITLES[p];
}

double GETAL(const std::string& line) {
  size_t b = 0, e = line.size();
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (b < e && space(line[b])) ++b;
  while (e > b && space(line[e - 1])) --e;
  const std::string trimmed = line.substr(b, e - b);
  const std::string first = trimmed.substr(0, trimmed.find(' '));
  double v;
  if (!parse_real(first, v)) throw ConversionError("\"" + first + "\" is an invalid floating point number");
  return v;
}

namespace {

// Ecto- and endo-organic litter fractions of each vegetation type.
constexpr std::array<std::pair<double SC::*, double SC::*>, 4> LITTER_PAIRS = {{
    {&SC::FRECTOLITTER_GRASSSCRUB, &SC::FRENDOLITTER_GRASSSCRUB},
    {&SC::FRECTOLITTER_DECIDUOUSWOOD, &SC::FRENDOLITTER_DECIDUOUSWOOD},
    {&SC::FRECTOLITTER_CONIFEROUSWOOD, &SC::FRENDOLITTER_CONIFEROUSWOOD},
    {&SC::FRECTOLITTER_AGRICULTURE, &SC::FRENDOLITTER_AGRICULTURE},
}};

// Divides each pair that does not sum to exactly 1 by its sum (a pair
// summing to 0 has no proportion and is left alone). True when any changed.
bool normalise_litter_fractions(SoftConstants& c) {
  bool any = false;
  for (const auto& [ecto, endo] : LITTER_PAIRS) {
    const double sum = c.*ecto + c.*endo;
    if (sum != 1.0 && sum != 0.0 && std::isfinite(sum)) {
      c.*ecto /= sum;
      c.*endo /= sum;
      any = true;
    }
  }
  return any;
}

// The mineral parameters as given become the values in use in both copies.
void apply_mineral_parameters(ShellState& s) {
  const auto in_use = mindispar_in_use(s.soft.MINDISPAR_GIVEN);
  s.DATAINIT->WEGEN.MINDISPAR = in_use;
  s.pm->link.MINDISPAR_IN_USE = in_use;
}

// First line (from the top) containing the key, as its number.
bool find_value(const std::vector<std::string>& lines, const std::string& key, double& value) {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find(key) == std::string::npos) continue;
    try {
      value = GETAL(lines[i]);
    } catch (const ConversionError& e) {
      throw InOutError(e.what(), FILE_NAME, static_cast<int>(i) + 1);
    }
    return true;
  }
  return false;
}

}  // namespace

void CHECKSOFTCONSTANTS(ShellState& s) {
  SoftConstants c;  // the defaults
  const std::filesystem::path path = s.dir / FILE_NAME;
  const bool exists = std::filesystem::exists(path);
  if (exists) {
    const std::vector<std::string> lines = split_lines(read_file(path));
    for (const auto& k : SOFT_CONSTANT_KEYS) find_value(lines, k.key, c.*k.member);
    for (int m = 1; m <= NRMINERALS; ++m)
      for (int p = 1; p <= NRPARAMS; ++p) find_value(lines, mineral_key(m, p), c.MINDISPAR_GIVEN[p][m]);
  }
  normalise_litter_fractions(c);
  s.soft = c;
  s.SOFTCONSTANTSFROMFILE = exists;
  apply_mineral_parameters(s);
  s.RESULTTXT = exists ? "Soft constants (values read from SoftConstants.txt)"
                       : "Soft constants (default values; no file SoftConstants.txt found)";
}

SoftConstantFields soft_constant_fields(const SoftConstants& c) {
  SoftConstantFields f;
  for (int i = 0; i < NSOFTSCALARS; ++i) f.scalars[i] = fmt_real(c.*SOFT_CONSTANT_KEYS[i].member);
  for (int m = 1; m <= NRMINERALS; ++m)
    for (int p = 1; p <= NRPARAMS; ++p) {
      const double v = c.MINDISPAR_GIVEN[p][m];
      const bool absent_rate = (p == 1 || p == 4) && v < -998.99;
      f.minerals[m][p] = absent_rate ? "-999" : fmt_f(v, 7, 3);
    }
  return f;
}

void write_soft_constants(const SoftConstants& c, const std::filesystem::path& path) {
  TextWriter out(path);
  auto line = [&](double SC::*member, const std::string& label) {
    out.writeln(fmt_real(c.*member) + " " + label);
  };
  auto key_of = [](double SC::*member) -> std::string {
    for (const auto& k : SOFT_CONSTANT_KEYS)
      if (k.member == member) return k.key;
    return {};
  };
  out.writeln("[Only change numbers, not text. Line order not critical.]");
  out.writeln("[C-cycle parameters]");
  for (int i = 0; i < 22; ++i) line(SOFT_CONSTANT_KEYS[i].member, SOFT_CONSTANT_KEYS[i].key);
  out.writeln("[clay migration parameters]");
  for (int i = 22; i < 32; ++i) {
    const auto& k = SOFT_CONSTANT_KEYS[i];
    if (k.member == &SC::CLAY_ECTOTHICK)
      line(k.member, " thickness (mm) of ectorganic layer at which no more splash occurs");
    else
      line(k.member, k.key);
  }
  out.writeln("[parameters of physical weathering]");
  line(&SC::PW_PMAX, key_of(&SC::PW_PMAX));
  line(&SC::PW_DTDTPMAX, key_of(&SC::PW_DTDTPMAX));
  out.writeln("[Cation uptake forcing function (target concentrations)]");
  const std::array<std::array<double SC::*, 5>, 4> uptake = {{
      {&SC::RELAL_AGRICULTURE, &SC::RELCA_AGRICULTURE, &SC::RELNA_AGRICULTURE, &SC::RELMG_AGRICULTURE,
       &SC::RELK_AGRICULTURE},
      {&SC::RELAL_DECIDUOUSWOOD, &SC::RELCA_DECIDUOUSWOOD, &SC::RELNA_DECIDUOUSWOOD,
       &SC::RELMG_DECIDUOUSWOOD, &SC::RELK_DECIDUOUSWOOD},
      {&SC::RELAL_CONIFEROUSWOOD, &SC::RELCA_CONIFEROUSWOOD, &SC::RELNA_CONIFEROUSWOOD,
       &SC::RELMG_CONIFEROUSWOOD, &SC::RELK_CONIFEROUSWOOD},
      {&SC::RELAL_GRASSSCRUB, &SC::RELCA_GRASSSCRUB, &SC::RELNA_GRASSSCRUB, &SC::RELMG_GRASSSCRUB,
       &SC::RELK_GRASSSCRUB},
  }};
  for (const auto& veg : uptake)
    for (auto member : veg) line(member, key_of(member));
  out.writeln("[Mineral dissolution parameters]");
  for (int m = 1; m <= NRMINERALS; ++m)
    for (int p = 1; p <= NRPARAMS; ++p) out.writeln(fmt_real(c.MINDISPAR_GIVEN[p][m]) + "  " + mineral_key(m, p));
  out.close();
}

SoftConstantSaveResult SAVESOFTCONSTANTS(ShellState& s, SoftConstantFields& fields) {
  SoftConstantSaveResult result;
  SoftConstants c = s.soft;
  bool failed = false;
  auto convert = [&](std::string& text, double& target) {
    double v;
    if (parse_real(text, v)) {
      target = v;
    } else {
      text = "number!";
      failed = true;
    }
  };
  for (int i = 0; i < NSOFTSCALARS; ++i) convert(fields.scalars[i], c.*SOFT_CONSTANT_KEYS[i].member);
  for (int m = 1; m <= NRMINERALS; ++m)
    for (int p = 1; p <= NRPARAMS; ++p) convert(fields.minerals[m][p], c.MINDISPAR_GIVEN[p][m]);
  if (failed) {
    result.messages.push_back("Only numbers allowed!\nRe-enter values or press other button.");
    return result;
  }
  if (normalise_litter_fractions(c))
    result.messages.push_back("fractions ecto-organic and endo-organic litter were rescaled to sum to 1");
  s.soft = c;
  apply_mineral_parameters(s);

  const std::filesystem::path path = s.dir / FILE_NAME;
  if (std::filesystem::exists(path)) {
    std::error_code ec;
    std::filesystem::copy_file(path, s.dir / OLD_FILE_NAME, std::filesystem::copy_options::overwrite_existing,
                               ec);
    if (ec) throw InOutError("cannot copy to " + std::string(OLD_FILE_NAME) + ": " + ec.message(), FILE_NAME);
  }
  write_soft_constants(c, path);
  result.saved = true;
  result.messages.push_back("New version of SoftConstants.txt created.\nOld version renamed to OldSoftConstants.txt");
  return result;
}

}  // namespace kovalin
