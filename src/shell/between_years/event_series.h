// The event series: the user's "Events.txt" (header, then per event the
// simulated year, the keyword, the number of compartments and the event's
// own values) and its year file "EventsINT.txt" with one line for every
// simulated year ("none  0 NoData" in a year without an event).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "shell/inputs/series_line.h"

namespace kovalin {

struct EventLine {
  long long year = 0;         // simulated year
  std::string keyword;        // "Erosion", "Deposition", "WaterTable", "VGNChange", "Plowing", "SlashBurn"
  long long compartments = 0; // number of compartments concerned
  std::string rest;           // the event's own values, as written
  int line = 0;
};

// Reads the source file (header skipped). The year and the number of
// compartments are integers, the number not negative; the values of a
// known keyword are checked as the event will read them (one mixing
// fraction 0..1 for "Plowing", three fractions not all 0 for "SlashBurn",
// 49 numbers for "Deposition", a file name for "VGNChange"). No line is
// required.
std::vector<EventLine> read_event_source(const std::filesystem::path& path);

// Largest number of compartments the profile reaches through the erosion
// and deposition lines (every line counts, whatever its year), starting from
// `layers`. An erosion of the whole profile or a deposition beyond the
// largest profile the records hold is an input error naming the line.
int max_compartments(const std::vector<EventLine>& src, int layers, const std::string& file);

void write_event_years(const std::vector<EventLine>& src, int N, const std::filesystem::path& out);

struct EventYear {
  double year = 0;
  std::string keyword;
  long long compartments = 0;
  std::string rest;  // the keyword's own values
};
EventYear parse_event_year(SeriesLine& l);

// "Events.txt" or "events.txt" when present, else empty.
std::string event_source_name(const std::filesystem::path& dir);

// READCHECKEVENTS: MAXPLUSCOMPARTMENTS starts at `layers`; with a source
// present and the series switched on, writes "EventsINT.txt" and returns
// true; otherwise removes "EventsINT.txt" when present.
bool READCHECKEVENTS(const std::filesystem::path& dir, int N, bool switched_on, int layers,
                     int& MAXPLUSCOMPARTMENTS);

}  // namespace kovalin
