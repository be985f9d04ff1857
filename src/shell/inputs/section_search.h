// Section search of the user's initial input files: lines are read until one
// contains a key; the search is bounded by the file's line count.
#pragma once

#include <string>

#include "core/errors.h"
#include "core/textio.h"
#include "model/datarec.h"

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

// The carbon and mineralogy files are read onto the profile of the soil and
// water file: without a profile of 1..MAXLAYERS compartments of a positive
// thickness there is nothing to read them onto.
inline void require_profile(const DATAREC& d, const std::string& file) {
  if (d.NOLAYERS < 1 || d.NOLAYERS > MAXLAYERS || !(d.DLZ > 0))
    throw InOutError("no profile to read onto: the soil & water file must be read first", file);
}

}  // namespace kovalin
