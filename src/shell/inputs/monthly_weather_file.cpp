#include "shell/inputs/monthly_weather_file.h"

#include "core/errors.h"
#include "core/numerics.h"
#include "core/textio.h"
#include "shell/inputs/series_line.h"

namespace kovalin {

void MonthlyWeatherFile::open(const std::filesystem::path& path, const std::string& what,
                              bool non_negative) {
  lines_.clear();
  next_ = 0;
  name_ = path.filename().string();
  static const char* const months[13] = {"",    "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (SeriesLine& l : read_series_lines(path, true)) {
    MonthlyLine m;
    m.line = l.line();
    m.yearbp = l.real("years before present");
    for (int k = 1; k <= 12; ++k) {
      m.v[k] = l.real(what + " " + months[k]);
      if (non_negative && m.v[k] < 0) l.fail(what + " " + months[k] + " cannot be negative");
    }
    lines_.push_back(m);
  }
  open_ = true;
}

bool MonthlyWeatherFile::read_year(double yearbp, MONTHLY& values) {
  if (next_ >= lines_.size())
    throw InOutError("no line left for the year " + fmt_f(yearbp, 0, 0) + " years before present",
                     name_);
  const MonthlyLine& m = lines_[next_];
  if (round_even(m.yearbp) != round_even(yearbp)) return false;
  values = m.v;
  ++next_;
  return true;
}

}  // namespace kovalin
