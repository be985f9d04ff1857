// The 88 output variables shared by the time-depth files and the screen:
// their names (the text shown to the user, blanks included), units texts,
// file names and the number format of the annual time-depth file.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace kovalin {

constexpr int NOUTPUTVARIABLES = 88;

// Number format of an annual value: fixed point with `decimals` in a field
// of `width`, or the 24-character default real form.
struct ValueFormat {
  bool real = false;
  int width = 0, decimals = 0;
};

struct OutputVariable {
  std::string_view name;  // shown name, exactly (variable 72 ends with a blank)
  ValueFormat format;     // annual time-depth file
};

// Variables 1..88 (index 0 unused).
const std::array<OutputVariable, NOUTPUTVARIABLES + 1>& output_variables();

// EENHEDEN[k]: the part of name k from its first "(" to the end.
std::string units_text(int k);
// Name k with every blank removed (the list of time-depth names).
std::string blank_free_name(int k);
// File name of the annual time-depth file of variable k: the blank-free
// name + ".tdd".
std::string time_depth_file_name(int k);
// A value written in the variable's annual format (no trailing blank); the
// absent value -999 as "-999" right-aligned where its fixed-point text would
// not fit the field.
std::string format_value(int k, double value);

// The variable a user names, by its shown name or its blank-free name
// (a command line rarely keeps blanks and brackets intact); none when
// nothing matches.
std::optional<int> find_output_variable(std::string_view text);

}  // namespace kovalin
