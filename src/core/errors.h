// Typed failures. Library code never exits or prints: it raises one of these
// and the run's single handler maps the kind to its message.
#pragma once

#include <stdexcept>
#include <string>

namespace kovalin {

enum class FaultKind {
  InOut,          // any file error, a bad input value, the user abort
  Conversion,     // string or object conversion error
  IntDivZero,     // integer division by zero
  FloatDivZero,   // floating-point division by zero
  IntOverflow,    // integer value too large
  InvalidMemory,  // invalid memory access (an index out of its bounds)
  Unrecognized,   // unrecognised exception code
  Other           // no message of its own
};

class RunError : public std::runtime_error {
 public:
  RunError(FaultKind kind, const std::string& what)
      : std::runtime_error(what), kind_(kind) {}
  FaultKind kind() const { return kind_; }

 private:
  FaultKind kind_;
};

// Input/output failure. For errors in a file's content, `file` and `line`
// name where (line 0 when not known).
class InOutError : public RunError {
 public:
  explicit InOutError(const std::string& what, std::string file = {}, int line = 0)
      : RunError(FaultKind::InOut, compose(what, file, line)),
        message_(what), file_(std::move(file)), line_(line) {}
  const std::string& message() const { return message_; }  // without location
  const std::string& file() const { return file_; }
  int line() const { return line_; }

 private:
  static std::string compose(const std::string& what, const std::string& file, int line) {
    if (file.empty()) return what;
    if (line > 0) return file + ":" + std::to_string(line) + ": " + what;
    return file + ": " + what;
  }
  std::string message_;
  std::string file_;
  int line_;
};

class ConversionError : public RunError {
 public:
  explicit ConversionError(const std::string& what) : RunError(FaultKind::Conversion, what) {}
};

class NumericError : public RunError {
 public:
  NumericError(FaultKind kind, const std::string& what) : RunError(kind, what) {}
};

}  // namespace kovalin
