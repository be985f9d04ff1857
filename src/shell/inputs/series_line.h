// One line of a scenario series file, read field by field. A missing or
// malformed value raises an input error that names the file, the line and
// the field, so that a series never feeds a silent zero into a run.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kovalin {

class SeriesLine {
 public:
  SeriesLine(std::string text, std::string file, int line);

  // Next blank-separated field as a finite number / as an integer.
  double real(const std::string& field);
  long long integer(const std::string& field);
  // Next field as a year number (an integer within +-1000000).
  long long year(const std::string& field);
  // Next word: blanks skipped, then characters up to the next blank or the
  // line end; the blank that ends the word is consumed (LEESWOORD).
  std::string word();
  // The rest of the line from the current position, as it stands
  // (including its leading blanks).
  std::string rest() const;
  bool at_end() const;  // only blanks left

  const std::string& text() const { return text_; }
  const std::string& file() const { return file_; }
  int line() const { return line_; }
  [[noreturn]] void fail(const std::string& what) const;

 private:
  std::string token(const std::string& field);
  std::string text_;
  std::string file_;
  int line_;
  size_t pos_ = 0;
  int fields_read_ = 0;
};

// LEESWOORD: the next word of the line (see SeriesLine::word).
inline std::string LEESWOORD(SeriesLine& l) { return l.word(); }

// The data lines of a series file: the header line (when `header`) is
// skipped, so are blank lines; every line keeps its line number. Raises an
// input error when the file cannot be read.
std::vector<SeriesLine> read_series_lines(const std::filesystem::path& path, bool header);

// The name under which a series file is present in `dir`: the first of
// `names` that exists, or empty.
std::string present_series_file(const std::filesystem::path& dir,
                                std::initializer_list<const char*> names);

}  // namespace kovalin
