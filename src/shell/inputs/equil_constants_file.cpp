#include "shell/inputs/equil_constants_file.h"

#include <cmath>

#include "core/dmath.h"
#include "core/errors.h"
#include "core/textio.h"

namespace kovalin {

const std::array<const char*, MAXK + 1> EQUILIBRIUM_LABELS = {
    "",
    "KH  Henrys law constant for CO2",
    "KW  Stability constant of water",
    "KA1 First dissociation constant of H2CO3",
    "KA2 Second dissociation constant of H2CO3",
    "KD1 Stability constant of CaCO3",
    "KD2 Stability constant of CaHCO3+",
    "KD3 Stability constant of CaOH+",
    "KD4 Stability constant of CaSO4",
    "KD5 Stability constant of MgCO3",
    "KD6 Stability constant of MgHCO3+",
    "KD7 Stability constant of MgOH+",
    "KD8 Stability constant of MgSO4",
    "KD9 Stability constant of NaSO4-",
    "KD10 Stability constant of NaCO3-",
    "KD11 Stability constant of KSO4-",
    "SP1 Solubility product of gypsum",
    "SP2 Solubility product of calcite",
    "KSP Solubility product of Gibbsite",
    "KAl1 Stability constant AlOH_2p",
    "KAl2 Stability constant AlOH2_p",
    "KAl4 Stability constant AlOH4_m ",
    "Kf1 Stability constant AlF_2p",
    "Kf2 Stability constant AlF2_p",
    "Kf3 Stability constant AlF3",
    "Kf4 Stability constant AlF4_m",
    "Kf5 Stability constant AlF5_2m",
    "Ko1 Stability constant AlOrg",
    "Ko2 Stability constant AlHOrg_p",
    "Kg1 Stability constant H2Org_m",
    "Kg2 Stability constant HOrg_2m",
    "Kg3 Stability constant Org_3m",
    "KHF Dissociation constant HF",
    "KCaF Solubility product of CaF2",
};

void set_equilibrium_labels(DATAREC& d) {
  for (int b = 1; b <= MAXK; ++b) d.KNAMES[b] = EQUILIBRIUM_LABELS[b];
}

double equilibrium_constant_at(double k25, double dH, double T) {
  return k25 * dm::exp((1.0 / 298.15 - 1.0 / (T + 273.15)) * dH * 1000.0 / R_GAS);
}

namespace {

// One line of the file: value at 25 °C, enthalpy, and the rest of the line
// without its leading blanks. Lines that do not start with two numbers and
// name no constant (titles, comments, blank lines) hold no constant.
struct ConstantLine {
  bool blank = true;
  double value = 0, dH = 0;
  std::string text;
};

// Whether the text holds the label of a constant (anywhere, or at its start).
bool names_a_constant(const std::string& text, const DATAREC& d, bool at_start = false) {
  for (int b = 1; b <= MAXK; ++b) {
    if (d.KNAMES[b].empty()) continue;
    const size_t at = text.find(d.KNAMES[b]);
    if (at != std::string::npos && (!at_start || at == 0)) return true;
  }
  return false;
}

ConstantLine parse_constant_line(const std::string& line, const DATAREC& d,
                                 const std::string& file, int lineno) {
  ConstantLine c;
  size_t p = 0;
  auto is_blank = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\r'; };
  auto next_token = [&]() {
    while (p < line.size() && is_blank(line[p])) ++p;
    const size_t start = p;
    while (p < line.size() && !is_blank(line[p])) ++p;
    return line.substr(start, p - start);
  };
  const std::string t1 = next_token();
  while (p < line.size() && is_blank(line[p])) ++p;
  const std::string after_value = line.substr(p);
  const std::string t2 = next_token();
  double value = 0, dH = 0;
  const bool v_ok = parse_real(t1, value), h_ok = parse_real(t2, dH);
  if (!v_ok || !h_ok) {
    // A line naming a constant must carry its numbers; any other line is
    // text the reader passes over.
    if (!names_a_constant(line, d)) return c;
    if (!v_ok) throw InOutError("invalid number \"" + printable(t1) + "\"", file, lineno);
    if (t2.empty() || names_a_constant(after_value, d, true)) throw InOutError("a value is missing (reaction enthalpy)", file, lineno);
    throw InOutError("invalid number \"" + printable(t2) + "\" (reaction enthalpy)", file, lineno);
  }
  // A constant is a ratio of activities: zero or negative would give no
  // equilibrium at all.
  if (!(value > 0) && names_a_constant(line, d))
    throw InOutError("an equilibrium constant must be positive", file, lineno);
  c.blank = false;
  c.value = value;
  c.dH = dH;
  while (p < line.size() && is_blank(line[p])) ++p;
  c.text = line.substr(p);
  return c;
}

}  // namespace

void READDATAEQ(ShellState& s, const std::string& filename) {
  s.log.SINGLETRACEWRITELN("Entering ReadDataEQ");
  s.READEQOK = false;
  const std::filesystem::path path = s.dir / filename;
  const std::string name = path.filename().string();
  const std::vector<std::string> lines = split_lines(read_file(path));
  const int nlines = static_cast<int>(lines.size());
  DATAREC& d = *s.DATAINIT;
  for (int b = 1; b <= MAXK; ++b)
    if (d.KNAMES[b].empty()) d.KNAMES[b] = EQUILIBRIUM_LABELS[b];
  for (int b = 1; b <= MAXK; ++b) {
    // Search from the top of the file; the first line naming the constant
    // counts.
    bool found = false;
    for (int i = 0; i < nlines && !found; ++i) {
      const ConstantLine c = parse_constant_line(lines[i], d, name, i + 1);
      if (c.blank || c.text.find(d.KNAMES[b]) == std::string::npos) continue;
      found = true;
      d.KVALUES[b][1] = c.value;
      d.KVALUES[b][2] = c.dH;
      for (int T = -10; T <= 40; ++T) d.KVALUETABLE[b][T + 10] = equilibrium_constant_at(c.value, c.dH, T);
    }
    if (!found) throw InOutError("File incomplete", name);
  }
  s.READEQOK = true;
  s.log.SINGLETRACEWRITELN("Leaving ReadDataEQ");
}

}  // namespace kovalin
