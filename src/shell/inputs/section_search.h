// Section search of the user's initial input files: lines are read until one
// contains a key; the search is bounded by the file's line count.
#pragma once

#include <string>

#include "core/errors.h"
#include "core/textio.h"

namespace kovalin {

// Reads lines from the current position until one contains `key`, counting
// them; raises InOutError "File incomplete" when `nlines` lines have been
// counted without a match. Returns the number of lines read; the reader is
// left at the start of the line after the match.
inline int find_section(TextReader& r, const std::string& key, int nlines) {
  int count = 0;
  int last = r.line();
  while (count < nlines && !r.eof()) {
    ++count;
    last = r.line();
    if (r.read_line().find(key) != std::string::npos) return count;
  }
  throw InOutError("File incomplete", r.name(), last);
}

}  // namespace kovalin
