#include "shell/inputs/series_line.h"

#include <cmath>
#include <initializer_list>
#include <system_error>

#include "core/errors.h"
#include "core/textio.h"

namespace kovalin {

namespace {
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
}  // namespace

SeriesLine::SeriesLine(std::string text, std::string file, int line)
    : text_(std::move(text)), file_(std::move(file)), line_(line) {
  if (!text_.empty() && text_.back() == '\r') text_.pop_back();
}

void SeriesLine::fail(const std::string& what) const { throw InOutError(what, file_, line_); }

std::string SeriesLine::token(const std::string& field) {
  ++fields_read_;
  while (pos_ < text_.size() && is_blank(text_[pos_])) ++pos_;
  if (pos_ >= text_.size())
    fail("field " + std::to_string(fields_read_) + " (" + field + ") is missing");
  const size_t start = pos_;
  while (pos_ < text_.size() && !is_blank(text_[pos_])) ++pos_;
  return text_.substr(start, pos_ - start);
}

double SeriesLine::real(const std::string& field) {
  const std::string tok = token(field);
  double v;
  if (!parse_real(tok, v) || !std::isfinite(v))
    fail("field " + std::to_string(fields_read_) + " (" + field + "): invalid number \"" + tok +
         "\"");
  return v;
}

long long SeriesLine::integer(const std::string& field) {
  const std::string tok = token(field);
  long long v;
  if (!parse_int(tok, v))
    fail("field " + std::to_string(fields_read_) + " (" + field + "): invalid integer \"" + tok +
         "\"");
  return v;
}

long long SeriesLine::year(const std::string& field) {
  constexpr long long kLimit = 1000000;
  const long long y = integer(field);
  if (y < -kLimit || y > kLimit)
    fail("field " + std::to_string(fields_read_) + " (" + field + "): " + std::to_string(y) +
         " outside -1000000..1000000");
  return y;
}

std::string SeriesLine::word() {
  ++fields_read_;
  while (pos_ < text_.size() && is_blank(text_[pos_])) ++pos_;
  const size_t start = pos_;
  while (pos_ < text_.size() && !is_blank(text_[pos_])) ++pos_;
  std::string w = text_.substr(start, pos_ - start);
  if (pos_ < text_.size()) ++pos_;  // the blank that ends the word
  return w;
}

std::string SeriesLine::rest() const { return text_.substr(pos_); }

bool SeriesLine::at_end() const {
  for (size_t k = pos_; k < text_.size(); ++k)
    if (!is_blank(text_[k])) return false;
  return true;
}

std::vector<SeriesLine> read_series_lines(const std::filesystem::path& path, bool header) {
  const std::vector<std::string> lines = split_lines(read_file(path));
  const std::string name = path.filename().string();
  std::vector<SeriesLine> out;
  for (size_t k = header ? 1 : 0; k < lines.size(); ++k) {
    SeriesLine l(lines[k], name, static_cast<int>(k + 1));
    if (!l.at_end()) out.push_back(std::move(l));
  }
  return out;
}

std::string present_series_file(const std::filesystem::path& dir,
                                std::initializer_list<const char*> names) {
  std::error_code ec;
  for (const char* n : names)
    if (std::filesystem::is_regular_file(dir / n, ec)) return n;
  return {};
}

}  // namespace kovalin
