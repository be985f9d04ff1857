// Text I/O with the conventions of every file of the system: fixed F(w.d) and
// I(w) fields, the 24-character default real form, free-format number
// reading across blanks and line ends, read-to-end-of-line.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kovalin {

// x:w:d — fixed point, d decimals, right-aligned in w (wider when needed).
std::string fmt_f(double x, int w, int d);
// i:w — integer right-aligned in w (w = 0: no padding).
std::string fmt_i(long long i, int w = 0);
// Default real form: blank or minus, digit, point, 16 digits, E, sign, 3 digits.
std::string fmt_real(double x);
// x:w — scientific form with as many digits as width w allows (at least one).
std::string fmt_e(double x, int w);
// Text s right-aligned in w characters.
std::string fmt_s(std::string_view s, int w);

// Parses a whole string as a finite number (leading/trailing blanks
// allowed; "nan", "inf" and overflowing values are not numbers).
bool parse_real(std::string_view s, double& out);
bool parse_int(std::string_view s, long long& out);

// Reads a text file held in memory. Line numbers are 1-based; errors raise
// InOutError naming the file, the line and the offending token.
class TextReader {
 public:
  TextReader(std::string content, std::string name);
  static TextReader open(const std::filesystem::path& path);

  // Next number, skipping blanks and line ends; `field`, when given, names
  // the value in the error message.
  double read_real(const char* field = nullptr);
  long long read_int(const char* field = nullptr);  // a token with a fraction is an error
  std::string read_token(const char* field = nullptr);  // next blank-separated token
  void readln();                 // skip the rest of the current line
  std::string read_line();       // rest of the current line, then go to the next
  bool eof() const;              // no characters left
  bool seek_eof();               // only blanks and line ends left
  bool eoln() const;             // at a line end (or end of file)
  int line() const { return line_; }
  int line_count() const;        // lines in the file
  const std::string& name() const { return name_; }
  void rewind();
  [[noreturn]] void fail(const std::string& what) const;

 private:
  void skip_space();
  std::string content_;
  std::string name_;
  size_t pos_ = 0;
  int line_ = 1;
};

// Section search of every sectioned text file: reads lines from the current
// position until one contains `key`; the reader then stands at the start of
// the line after it. Raises InOutError "File incomplete" (naming the file and
// the last line read) when the file ends first.
void find_section(TextReader& r, std::string_view key);

// Writes a text file; every write is checked. Lines end in "\n".
class TextWriter {
 public:
  TextWriter() = default;
  TextWriter(const std::filesystem::path& path, bool append = false);
  ~TextWriter();
  TextWriter(TextWriter&& o) noexcept;
  TextWriter& operator=(TextWriter&& o) noexcept;
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  void open(const std::filesystem::path& path, bool append = false);
  // Opens `path` for writing; error messages name the file `name`.
  void open_as(const std::filesystem::path& path, std::string name);
  bool is_open() const { return f_ != nullptr; }
  void write(std::string_view s);
  void writeln(std::string_view s = {});
  TextWriter& operator<<(std::string_view s) { write(s); return *this; }
  void flush();
  // Flush and wait until the data are on disk.
  void sync();
  void close();
  const std::string& name() const { return name_; }

 private:
  std::FILE* f_ = nullptr;
  std::string name_;
};

// Limits of every text file read: its size and the length of one line.
inline constexpr size_t kMaxFileBytes = size_t{64} << 20;
inline constexpr size_t kMaxLineBytes = size_t{1} << 20;

// Reads a whole regular file of at most kMaxFileBytes with no line longer
// than kMaxLineBytes; raises InOutError naming the file otherwise.
std::string read_file(const std::filesystem::path& path);
// Raises InOutError (file `name`, the line) for a line longer than kMaxLineBytes.
void check_line_lengths(const std::string& text, const std::string& name);
// Text as it may be shown on a terminal: control characters as \xNN.
std::string printable(std::string_view s);
// Splits text into lines (without line ends; a final newline adds no line).
std::vector<std::string> split_lines(const std::string& text);

}  // namespace kovalin
