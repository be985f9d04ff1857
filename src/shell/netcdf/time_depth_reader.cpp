/*
 * Parses a time-depth file from top to bottom: the three header lines give the row count, units,
 * announced years and thickness, and the row count then governs every year line. The first
 * departure from the layout raises InOutError, so the caller gets a whole table or none. The
 * number of lines returned may differ from the announced years; only `max_lines` sets a number
 * that has to be reached.
 */
#include "shell/netcdf/time_depth_reader.h"

#include <fstream>
#include <sstream>

#include "core/errors.h"
#include "core/textio.h"

namespace kovalin {

namespace {

// The first blank-separated word of a line as a whole number.
bool leading_int(const std::string& line, long long& v) {
  std::istringstream in(line);
  std::string word;
  return static_cast<bool>(in >> word) && parse_int(word, v);
}

}  // namespace

TimeDepthTable read_time_depth_file(const std::filesystem::path& path, int max_lines) {
  const std::string name = path.string();
  std::ifstream in(path, std::ios::binary);
  if (!in || !std::filesystem::is_regular_file(path)) throw InOutError("cannot open " + name, name, 0);
  TimeDepthTable t;
  std::string line;
  long long v = 0;
  // Header.
  if (!std::getline(in, line) || !leading_int(line, v) || v < 1 || v > 202 ||
      line.find("UNITS=") == std::string::npos)
    throw InOutError("not the first header line of a time-depth file", name, 1);
  t.rows = static_cast<int>(v);
  // The 6 is the length of "UNITS=". The file is opened in binary mode, so a carriage return can
  // still end the line and is trimmed here together with trailing blanks.
  t.units = line.substr(line.find("UNITS=") + 6);
  while (!t.units.empty() && (t.units.back() == '\r' || t.units.back() == ' ')) t.units.pop_back();
  if (!std::getline(in, line) || !leading_int(line, v) || v < 0 || v > 35000)
    throw InOutError("not the second header line of a time-depth file", name, 2);
  t.years = static_cast<int>(v);
  if (!std::getline(in, line)) throw InOutError("no third header line", name, 3);
  {
    std::istringstream h(line);
    std::string word;
    if (!(h >> word) || !parse_real(word, t.DLZ) || t.DLZ <= 0)
      throw InOutError("not the third header line of a time-depth file", name, 3);
  }
  // Year lines.
  int lineno = 3;
  // The count is tested before the next line is fetched, so with `max_lines` 0 no year line is
  // read, and whatever follows the last wanted line is neither parsed nor checked.
  while ((max_lines < 0 || static_cast<int>(t.lines.size()) < max_lines) && std::getline(in, line)) {
    ++lineno;
    // A row takes at most 25 characters; anything far longer is not ours.
    if (line.size() > static_cast<size_t>(t.rows) * 32 + 64)
      throw InOutError("line too long for " + std::to_string(t.rows) + " values", name, lineno);
    std::vector<double> values;
    values.reserve(static_cast<size_t>(t.rows));
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
      double x;
      if (!parse_real(word, x)) throw InOutError("\"" + printable(word) + "\" is not a number", name, lineno);
      values.push_back(x);
    }
    // With a limit set, a blank line falls through to the count test below and raises, because
    // `rows` is at least 1.
    if (values.empty() && max_lines < 0) continue;  // a blank line at the end
    if (static_cast<int>(values.size()) != t.rows)
      throw InOutError(std::to_string(values.size()) + " values on a line of " + std::to_string(t.rows),
                       name, lineno);
    t.lines.push_back(std::move(values));
  }
  if (max_lines >= 0 && static_cast<int>(t.lines.size()) < max_lines)
    throw InOutError(std::to_string(t.lines.size()) + " year lines, " + std::to_string(max_lines) +
                         " expected",
                     name, lineno);
  return t;
}

}  // namespace kovalin
