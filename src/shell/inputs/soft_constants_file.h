// "SoftConstants.txt": the adjustable model constants. Reading at start-up
// (CHECKSOFTCONSTANTS) and saving from the settings window without the
// window itself (SAVESOFTCONSTANTS on the texts of its fields).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/constants.h"
#include "model/soft_constants.h"
#include "shell/run/shell_state.h"

namespace kovalin {

// One scalar soft constant: the text searched for in a line of the file and
// the member of SoftConstants it sets. In the order of the reading table.
struct SoftConstantKey {
  const char* key;
  double SoftConstants::*member;
};
constexpr int NSOFTSCALARS = 54;
extern const std::array<SoftConstantKey, NSOFTSCALARS> SOFT_CONSTANT_KEYS;

// Titles of the six mineral parameters, 1..6.
extern const std::array<const char*, NRPARAMS + 1> MINERAL_PARAM_TITLES;
// Key of mineral m's parameter p: name + ": " + title.
std::string mineral_key(int m, int p);

// The trimmed line's text before its first blank, as a number. Raises
// ConversionError when it is not one.
double GETAL(const std::string& line);

// Sets the defaults, reads "SoftConstants.txt" from s.dir when it exists,
// normalises the litter fractions, sets the mineral parameters in use in
// DATAINIT.WEGEN.MINDISPAR and pm.link.MINDISPAR_IN_USE, and sets
// s.RESULTTXT and s.SOFTCONSTANTSFROMFILE. A value that is not a number
// raises InOutError naming the file and line.
void CHECKSOFTCONSTANTS(ShellState& s);

// The texts of the settings window's fields.
struct SoftConstantFields {
  std::array<std::string, NSOFTSCALARS> scalars;  // in SOFT_CONSTANT_KEYS order
  // [m][p], minerals 1..16, parameters 1..6: for p = 1 and 4 the log10 of
  // the rate constant ("-999" for an absent mechanism), else the value.
  std::array<std::array<std::string, NRPARAMS + 1>, NRMINERALS + 1> minerals;
};

// The fields as the window shows them for the current values (mineral
// cells with 3 decimals in a field of 7).
SoftConstantFields soft_constant_fields(const SoftConstants& c);

struct SoftConstantSaveResult {
  bool saved = false;                 // "SoftConstants.txt" was written
  std::vector<std::string> messages;  // the message boxes shown, in order
};

// Saves the fields: when any field is not a number, that field's text is
// replaced by "number!", the message "Only numbers allowed!\nRe-enter values
// or press other button." is returned and nothing changes (no value, no
// file). Otherwise the values become current (s.soft, DATAINIT.WEGEN.
// MINDISPAR, pm.link.MINDISPAR_IN_USE), the litter fractions are rescaled
// to sum 1 (with a message when any pair was), an existing
// "SoftConstants.txt" is copied to "OldSoftConstants.txt" and the new file
// is written. File errors raise InOutError.
SoftConstantSaveResult SAVESOFTCONSTANTS(ShellState& s, SoftConstantFields& fields);

// Writes the constants c in the file layout to `path`.
void write_soft_constants(const SoftConstants& c, const std::filesystem::path& path);

}  // namespace kovalin
