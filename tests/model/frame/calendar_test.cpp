#include "model/frame/calendar.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "model/process_model.h"

namespace kovalin {
namespace {

// Gregorian day count of a two-digit date taken in 1950..2049; for the
// years used here (1901..2099) the Gregorian leap rule equals "divisible by
// four", so the standard library calendar is an independent reference.
std::chrono::sys_days gregorian(int d, int m, int yy) {
  const int year = yy < 50 ? 2000 + yy : 1900 + yy;
  return std::chrono::year_month_day{std::chrono::year{year}, std::chrono::month{unsigned(m)},
                                     std::chrono::day{unsigned(d)}};
}

TEST(Calendar, NextDayAcrossMonthAndYearEnds) {
  struct Case { int d, m, y, nd, nm, ny; };
  const Case cases[] = {
      {15, 6, 99, 16, 6, 99},   // inside a month
      {31, 1, 99, 1, 2, 99},    // 31-day month
      {30, 4, 1, 1, 5, 1},      // 30-day month
      {28, 2, 99, 1, 3, 99},    // common year
      {28, 2, 96, 29, 2, 96},   // leap year
      {29, 2, 96, 1, 3, 96},
      {28, 2, 0, 29, 2, 0},     // year 00 is a leap year
      {29, 2, 0, 1, 3, 0},
      {31, 12, 99, 1, 1, 0},    // century wrap of the two-digit year
      {31, 12, 0, 1, 1, 1},
      {30, 11, 50, 1, 12, 50},
  };
  auto pm = std::make_unique<ProcessModel>();
  for (const Case& c : cases) {
    pm->clock.DAYM = c.d;
    pm->clock.MONTH = c.m;
    pm->clock.YEAR = c.y;
    CADATE(*pm);
    EXPECT_EQ(pm->clock.DAYM, c.nd) << c.d << "/" << c.m << "/" << c.y;
    EXPECT_EQ(pm->clock.MONTH, c.nm) << c.d << "/" << c.m << "/" << c.y;
    EXPECT_EQ(pm->clock.YEAR, c.ny) << c.d << "/" << c.m << "/" << c.y;
    // Independent check of the same step with the Gregorian calendar.
    EXPECT_EQ(gregorian(c.nd, c.nm, c.ny) - gregorian(c.d, c.m, c.y), std::chrono::days{1});
  }
}

TEST(Calendar, DayNumbersOfDateCodes) {
  struct Case { int idate, start_d, start_m, start_y, d, m, y; };
  const Case cases[] = {
      {1, 1, 1, 99, 1, 1, 99},     // the start date is day 1
      {1, 1, 1, 99, 1, 2, 99},
      {1, 1, 1, 99, 1, 3, 99},     // after a common February
      {1, 1, 1, 99, 31, 12, 99},
      {1, 1, 1, 99, 1, 1, 0},      // across the year end
      {1, 1, 1, 99, 1, 3, 0},      // after the leap February of year 00
      {2, 1, 1, 99, 29, 2, 0},
      {2, 15, 10, 95, 3, 3, 96},   // leap year 96, start inside a year
      {2, 15, 10, 95, 28, 2, 97},
      {1, 31, 12, 3, 1, 1, 4},
  };
  auto pm = std::make_unique<ProcessModel>();
  pm->clock.CUMT = 5000;
  for (const Case& c : cases) {
    pm->clock.IDATE = c.idate;
    pm->clock.ADAY = c.start_d;
    pm->clock.AMONTH = c.start_m;
    pm->clock.AYEAR = c.start_y;
    const int code = c.idate == 1 ? c.m * 10000 + c.d * 100 + c.y : c.d * 10000 + c.m * 100 + c.y;
    const auto expected = (gregorian(c.d, c.m, c.y) - gregorian(c.start_d, c.start_m, c.start_y)).count() + 1;
    EXPECT_EQ(DAYCALC(*pm, code), expected) << "code " << code;
  }
}

// The period's length from CUMT1: a day count stays, an end date counts
// from the start date with the end day included (before the fix a date was
// converted while the period was still 0 days long, giving 1).
TEST(Calendar, PeriodLengthFromADayCountOrAnEndDate) {
  struct Case {
    int idate, start_d, start_m, start_y, CUMT1, days;
  };
  const Case cases[] = {
      {1, 1, 1, 99, 365, 365},      // a day count
      {1, 1, 1, 99, 123199, 365},   // MMDDYY end date
      {2, 1, 1, 99, 311299, 365},   // DDMMYY end date
      {1, 1, 7, 99, 63000, 366},    // across the year end, leap February of 00
      {1, 1, 1, 96, 123196, 366},   // a leap year
  };
  for (const Case& c : cases) {
    auto pm = std::make_unique<ProcessModel>();
    pm->clock.IDATE = c.idate;
    pm->clock.ADAY = c.start_d;
    pm->clock.AMONTH = c.start_m;
    pm->clock.AYEAR = c.start_y;
    EXPECT_EQ(period_length(*pm, c.CUMT1), c.days) << "CUMT1 " << c.CUMT1;
  }
}

TEST(Calendar, DateOutsideThePeriodLiesAfterIt) {
  auto pm = std::make_unique<ProcessModel>();
  pm->clock.IDATE = 1;
  pm->clock.ADAY = 1;
  pm->clock.AMONTH = 1;
  pm->clock.AYEAR = 99;
  pm->clock.CUMT = 365;
  EXPECT_EQ(DAYCALC(*pm, 123199), 365);   // last day of the period
  EXPECT_EQ(DAYCALC(*pm, 10100), 366);    // 1 Jan 00: one day too late
  EXPECT_EQ(DAYCALC(*pm, 123198), 366);   // before the start
}

}  // namespace
}  // namespace kovalin
