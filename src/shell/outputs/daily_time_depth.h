// The daily time-depth files of the selected screen variables: opened at the
// start of a year ("12_Alkalinity(mmol-perl).tdd" in year 12), one line per
// simulated day written and flushed at the end of the day from the process
// model's node arrays, closed after the year.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/constants.h"
#include "core/textio.h"
#include "model/process_model.h"

namespace kovalin {

// SELECTDAILYTIMEDEPTH: the daily value of the variable `NAME` at the soil
// nodes 2..KK-1 of `pm`; every node holds -999 unless a variable whose name
// occurs in NAME has a daily value.
void select_daily_time_depth(const ProcessModel& pm, std::string_view NAME, PROFILE& daily);

class DailyTimeDepthFiles : public DayObserver {
 public:
  // ASSIGNDAILYTDD: one file per selected name that is an output variable
  // (other names are skipped), each with its three header lines.
  void open_year(const std::filesystem::path& dir, int year,
                 const std::vector<std::string>& selected, int MAXPLUSCOMPARTMENTS, double DLZ);
  // WRITEDAILYTDD: the day's line in every open file.
  void end_of_day(const ProcessModel& pm) override;
  // CLOSEDAILYTDD.
  void close_year();
  size_t open_files() const { return files_.size(); }

 private:
  struct File {
    std::string name;  // the variable's shown name
    TextWriter f;
  };
  std::vector<File> files_;
  int max_rows_ = 0;
  PROFILE values_{};
  std::string line_;
};

}  // namespace kovalin
