#include "core/textio.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cctype>
#include <fstream>
#include <sstream>

#if !defined(_WIN32)
#include <unistd.h>
#endif

#include "core/errors.h"

namespace kovalin {

std::string fmt_s(std::string_view s, int w) {
  std::string out;
  if (static_cast<int>(s.size()) < w) out.assign(w - s.size(), ' ');
  out.append(s);
  return out;
}

std::string fmt_f(double x, int w, int d) {
  if (std::isnan(x)) return fmt_s("Nan", w);
  if (std::isinf(x)) return fmt_s(x > 0 ? "+Inf" : "-Inf", w);
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.*f", d < 0 ? 0 : d, x);
  return fmt_s(buf, w);
}

std::string fmt_i(long long i, int w) { return fmt_s(std::to_string(i), w); }

// Scientific form with nd digits after the point and a three-digit exponent;
// the first character is a blank or the minus sign.
static std::string sci(double x, int nd) {
  if (std::isnan(x)) return "Nan";
  if (std::isinf(x)) return x > 0 ? "+Inf" : "-Inf";
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.*E", nd, x);
  std::string s(buf);
  const size_t e = s.find('E');
  std::string mant = s.substr(0, e);
  const char sign = s[e + 1];
  int expo = std::atoi(s.c_str() + e + 2);
  char eb[16];
  std::snprintf(eb, sizeof eb, "E%c%03d", sign, expo);
  if (mant[0] != '-') mant.insert(mant.begin(), ' ');
  return mant + eb;
}

std::string fmt_real(double x) { return fmt_s(sci(x, 16), 24); }

std::string fmt_e(double x, int w) {
  int nd = w - 8;  // sign, digit, point, E, sign, three exponent digits
  if (nd < 1) nd = 1;
  if (nd > 16) nd = 16;
  return fmt_s(sci(x, nd), w);
}

static std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

bool parse_real(std::string_view s, double& out) {
  s = trim(s);
  if (s.empty()) return false;
  if (s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  const char* b = s.data();
  const char* e = b + s.size();
  // Only digits, a point, an exponent and signs make a number: "nan",
  // "inf" and hexadecimal forms are not numbers of any file of the system.
  for (const char c : s)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == 'e' || c == 'E' ||
          c == '+' || c == '-'))
      return false;
  auto [p, ec] = std::from_chars(b, e, out, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // Underflow to zero is harmless; overflow is not a number we accept.
    std::string tmp(s);
    out = std::strtod(tmp.c_str(), nullptr);
    return std::isfinite(out) && p == e;
  }
  return ec == std::errc() && p == e && std::isfinite(out);
}

bool parse_int(std::string_view s, long long& out) {
  s = trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  if (ec == std::errc() && p == s.data() + s.size()) return true;
  // Accept an integral value written as a real ("5.0").
  double d;
  if (parse_real(s, d) && d == std::floor(d) && std::fabs(d) < 9e18) {
    out = static_cast<long long>(d);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------- reader

TextReader::TextReader(std::string content, std::string name)
    : content_(std::move(content)), name_(std::move(name)) {}

TextReader TextReader::open(const std::filesystem::path& path) {
  return TextReader(read_file(path), path.filename().string());
}

void TextReader::fail(const std::string& what) const { throw InOutError(what, name_, line_); }

void TextReader::skip_space() {
  while (pos_ < content_.size()) {
    const char c = content_[pos_];
    if (c == '\n') {
      ++line_;
      ++pos_;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v' || c == '\x1a') {
      ++pos_;
    } else {
      break;
    }
  }
}

namespace {
// A token as it may be shown in a message: control characters escaped,
// at most 40 characters.
std::string shown_token(const std::string& tok) {
  return printable(tok.size() > 40 ? tok.substr(0, 40) + "..." : tok);
}
std::string field_suffix(const char* field) {
  return field ? std::string(" (") + field + ")" : std::string();
}
}  // namespace

std::string TextReader::read_token(const char* field) {
  skip_space();
  if (pos_ >= content_.size()) fail("unexpected end of file, a value is missing" + field_suffix(field));
  const size_t start = pos_;
  while (pos_ < content_.size()) {
    const char c = content_[pos_];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') break;
    ++pos_;
  }
  return content_.substr(start, pos_ - start);
}


double TextReader::read_real(const char* field) {
  const std::string tok = read_token(field);
  double v;
  if (!parse_real(tok, v)) fail("invalid number \"" + shown_token(tok) + "\"" + field_suffix(field));
  return v;
}

long long TextReader::read_int(const char* field) {
  const std::string tok = read_token(field);
  long long v;
  if (!parse_int(tok, v)) fail("invalid integer \"" + shown_token(tok) + "\"" + field_suffix(field));
  return v;
}

void TextReader::readln() {
  while (pos_ < content_.size() && content_[pos_] != '\n') ++pos_;
  if (pos_ < content_.size()) {
    ++pos_;
    ++line_;
  }
}

std::string TextReader::read_line() {
  const size_t start = pos_;
  while (pos_ < content_.size() && content_[pos_] != '\n') ++pos_;
  size_t end = pos_;
  if (end > start && content_[end - 1] == '\r') --end;
  std::string s = content_.substr(start, end - start);
  if (pos_ < content_.size()) {
    ++pos_;
    ++line_;
  }
  return s;
}

bool TextReader::eof() const { return pos_ >= content_.size(); }

bool TextReader::seek_eof() {
  skip_space();
  return eof();
}

bool TextReader::eoln() const {
  return pos_ >= content_.size() || content_[pos_] == '\n' ||
         (content_[pos_] == '\r' && (pos_ + 1 >= content_.size() || content_[pos_ + 1] == '\n'));
}

int TextReader::line_count() const {
  int n = 0;
  for (char c : content_) n += (c == '\n');
  if (!content_.empty() && content_.back() != '\n') ++n;
  return n;
}

void TextReader::rewind() {
  pos_ = 0;
  line_ = 1;
}

void find_section(TextReader& r, std::string_view key) {
  int last = r.line();
  while (!r.eof()) {
    last = r.line();
    if (r.read_line().find(key) != std::string::npos) return;
  }
  throw InOutError("File incomplete", r.name(), last);
}

// ---------------------------------------------------------------- writer

TextWriter::TextWriter(const std::filesystem::path& path, bool append) { open(path, append); }

TextWriter::~TextWriter() {
  if (f_) std::fclose(f_);
}

TextWriter::TextWriter(TextWriter&& o) noexcept : f_(o.f_), name_(std::move(o.name_)) { o.f_ = nullptr; }

TextWriter& TextWriter::operator=(TextWriter&& o) noexcept {
  if (this != &o) {
    if (f_) std::fclose(f_);
    f_ = o.f_;
    name_ = std::move(o.name_);
    o.f_ = nullptr;
  }
  return *this;
}

void TextWriter::open(const std::filesystem::path& path, bool append) {
  close();
  name_ = path.filename().string();
  f_ = std::fopen(path.c_str(), append ? "ab" : "wb");
  if (!f_) throw InOutError(std::string("cannot open for writing: ") + std::strerror(errno), path.string());
}

void TextWriter::open_as(const std::filesystem::path& path, std::string name) {
  close();
  name_ = std::move(name);
  f_ = std::fopen(path.c_str(), "wb");
  if (!f_) throw InOutError(std::string("cannot open for writing: ") + std::strerror(errno), name_);
}

void TextWriter::write(std::string_view s) {
  if (!f_) throw InOutError("file not open for writing", name_);
  if (!s.empty() && std::fwrite(s.data(), 1, s.size(), f_) != s.size())
    throw InOutError(std::string("write failed: ") + std::strerror(errno), name_);
}

void TextWriter::writeln(std::string_view s) {
  write(s);
  write("\n");
}

void TextWriter::flush() {
  if (f_ && std::fflush(f_) != 0) throw InOutError("write failed", name_);
}

void TextWriter::sync() {
  flush();
#if !defined(_WIN32)
  if (f_ && ::fsync(::fileno(f_)) != 0)
    throw InOutError(std::string("sync to disk failed: ") + std::strerror(errno), name_);
#endif
}

void TextWriter::close() {
  if (f_) {
    const int rc = std::fclose(f_);
    f_ = nullptr;
    if (rc != 0) throw InOutError("closing the file failed", name_);
  }
}

std::string read_file(const std::filesystem::path& path) {
  // Only a regular file is read: a pipe would block and a device may never
  // end. A link counts as what it points to.
  std::error_code ec;
  const auto st = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(st))
    throw InOutError("file not found or not readable", path.string());
  if (!std::filesystem::is_regular_file(st))
    throw InOutError("not a regular file (a folder, pipe or device cannot be read)", path.string());
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec && size > kMaxFileBytes)
    throw InOutError("file too large (" + std::to_string(size) + " bytes; at most " +
                         std::to_string(kMaxFileBytes) + ")",
                     path.string());
  std::ifstream in(path, std::ios::binary);
  if (!in) throw InOutError("file not found or not readable", path.string());
  std::string text;
  char buf[65536];
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    text.append(buf, static_cast<size_t>(in.gcount()));
    if (text.size() > kMaxFileBytes)
      throw InOutError("file too large (more than " + std::to_string(kMaxFileBytes) + " bytes)",
                       path.string());
  }
  if (in.bad()) throw InOutError("read failed", path.string());
  check_line_lengths(text, path.string());
  return text;
}

void check_line_lengths(const std::string& text, const std::string& name) {
  size_t start = 0;
  int line = 1;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    if (nl - start > kMaxLineBytes)
      throw InOutError("line longer than " + std::to_string(kMaxLineBytes) + " characters", name,
                       line);
    start = nl + 1;
    ++line;
  }
}

std::string printable(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (const char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", u);
      out += buf;
    } else {
      out += c;
    }
  }
  return out;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    size_t end = nl;
    if (end > start && text[end - 1] == '\r') --end;
    lines.emplace_back(text.substr(start, end - start));
    start = nl + 1;
  }
  return lines;
}

}  // namespace kovalin
