#include "shell/between_years/event_series.h"

#include <algorithm>
#include <system_error>

#include "core/constants.h"
#include "core/errors.h"
#include "core/textio.h"

namespace kovalin {

namespace {

void check_values(const EventLine& e, SeriesLine& values) {
  if (e.keyword == "Plowing") {
    const double f = values.real("mixing fraction");
    if (f < 0 || f > 1) values.fail("mixing fraction " + fmt_f(f, 0, 3) + " outside 0..1");
  } else if (e.keyword == "SlashBurn") {
    const char* names[3] = {"fraction to the atmosphere", "fraction to inert organic matter",
                            "fraction to humus"};
    double sum = 0;
    for (const char* n : names) {
      const double f = values.real(n);
      if (f < 0) values.fail(std::string(n) + " cannot be negative");
      sum += f;
    }
    if (!(sum > 0)) values.fail("the three fractions of a SlashBurn are all 0");
  } else if (e.keyword == "Deposition") {
    for (int k = 1; k <= 49; ++k) values.real("deposited property " + std::to_string(k) + " of 49");
  } else if (e.keyword == "VGNChange") {
    if (values.at_end()) values.fail("the parameter file name of a VGNChange is missing");
  }
}

void write_none(TextWriter& f, long long year) { f.writeln(fmt_i(year) + " none  0 NoData"); }
void write_event(TextWriter& f, const EventLine& e) {
  f.writeln(fmt_i(e.year) + " " + e.keyword + " " + fmt_i(e.compartments) + " " + e.rest);
}

}  // namespace

std::vector<EventLine> read_event_source(const std::filesystem::path& path) {
  std::vector<EventLine> out;
  for (SeriesLine& l : read_series_lines(path, true)) {
    EventLine e;
    e.line = l.line();
    e.year = l.year("simulated year");
    e.keyword = LEESWOORD(l);
    e.compartments = l.integer("number of compartments");
    if (e.compartments < 0) l.fail("the number of compartments cannot be negative");
    if (e.compartments > MAXLAYERS)
      l.fail("the number of compartments cannot exceed " + std::to_string(MAXLAYERS));
    e.rest = l.rest();
    // The event's values, read from a copy: they stay as written.
    SeriesLine values(e.rest, l.file(), l.line());
    check_values(e, values);
    out.push_back(std::move(e));
  }
  return out;
}

int max_compartments(const std::vector<EventLine>& src, int layers, const std::string& file) {
  long long count = layers, most = layers;
  for (const EventLine& e : src) {
    if (e.keyword == "Erosion") count -= e.compartments;
    else if (e.keyword == "Deposition") count += e.compartments;
    if (count < 1)
      throw InOutError("the erosion events remove the whole profile", file, e.line);
    if (count > MAXLAYERS)
      throw InOutError("the deposition events make the profile thicker than " +
                           std::to_string(MAXLAYERS) + " compartments",
                       file, e.line);
    most = std::max(most, count);
  }
  return static_cast<int>(most);
}

void write_event_years(const std::vector<EventLine>& src, int N, const std::filesystem::path& out) {
  TextWriter f(out);
  const long long n = N;
  if (src.empty()) {
    for (long long y = 1; y <= n; ++y) write_none(f, y);
    f.close();
    return;
  }
  for (long long y = 1; y <= std::min(n, src.front().year - 1); ++y) write_none(f, y);
  for (size_t b = 1; b < src.size(); ++b) {
    const EventLine& A = src[b - 1];
    if (A.year >= 1 && A.year <= n) write_event(f, A);
    if (src[b].year - A.year >= 2)
      for (long long y = std::min(n, A.year) + 1; y <= std::min(n, src[b].year - 1); ++y)
        if (y >= 1) write_none(f, y);
  }
  const EventLine& B = src.back();
  if (B.year >= 1 && B.year <= n) write_event(f, B);
  for (long long y = std::max(1LL, B.year + 1); y <= n; ++y) write_none(f, y);
  f.close();
}

EventYear parse_event_year(SeriesLine& l) {
  EventYear e;
  e.year = l.real("year");
  e.keyword = LEESWOORD(l);
  e.compartments = l.integer("number of compartments");
  e.rest = l.rest();
  return e;
}

std::string event_source_name(const std::filesystem::path& dir) {
  return present_series_file(dir, {"Events.txt", "events.txt"});
}

bool READCHECKEVENTS(const std::filesystem::path& dir, int N, bool switched_on, int layers,
                     int& MAXPLUSCOMPARTMENTS) {
  MAXPLUSCOMPARTMENTS = layers;
  const std::string name = event_source_name(dir);
  if (!name.empty() && switched_on) {
    const std::vector<EventLine> src = read_event_source(dir / name);
    MAXPLUSCOMPARTMENTS = max_compartments(src, layers, name);
    write_event_years(src, N, dir / "EventsINT.txt");
    return true;
  }
  std::error_code ec;
  std::filesystem::remove(dir / "EventsINT.txt", ec);
  return false;
}

}  // namespace kovalin
