#include "model/frame/calendar.h"

#include "model/process_model.h"

namespace kovalin {

int days_in_month(int month, int year) {
  static constexpr int LENGTH[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && year % 4 == 0) return 29;
  if (month < 1 || month > 12) return 31;
  return LENGTH[month];
}

namespace {

// One day later in the two-digit calendar.
void next_day(int& day, int& month, int& year) {
  day += 1;
  if (day > days_in_month(month, year)) {
    day = 1;
    month += 1;
    if (month > 12) {
      month = 1;
      year = (year + 1) % 100;
    }
  }
}

}  // namespace

namespace {

// Day number of `date` counted from the start date, at most `limit` days.
int day_number(const ProcessModel& pm, int date, int limit) {
  int day = 0, month = 0, year = date % 100;
  switch (pm.clock.IDATE) {
    case 1:  // MMDDYY
      month = date / 10000;
      day = (date / 100) % 100;
      break;
    case 2:  // DDMMYY
      day = date / 10000;
      month = (date / 100) % 100;
      break;
    default:  // YYMMDD: the code is the start date itself
      return 1;
  }
  int d = pm.clock.ADAY, m = pm.clock.AMONTH, y = pm.clock.AYEAR;
  for (int n = 1; n <= limit; ++n) {
    if (d == day && m == month && y == year) return n;
    next_day(d, m, y);
  }
  return limit + 1;  // not reached
}

}  // namespace

int DAYCALC(const ProcessModel& pm, int date) { return day_number(pm, date, pm.clock.CUMT); }

int period_length(const ProcessModel& pm, int CUMT1) {
  // The period itself is not known yet: count without its limit.
  return CUMT1 >= 10100 ? day_number(pm, CUMT1, 36525) : CUMT1;
}

void CADATE(ProcessModel& pm) { next_day(pm.clock.DAYM, pm.clock.MONTH, pm.clock.YEAR); }

}  // namespace kovalin
