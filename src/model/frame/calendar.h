// Calendar of the daily process model: two-digit years, a year divisible by
// four (00 included) is a leap year.
#pragma once

namespace kovalin {

struct ProcessModel;

// Days in `month` (1..12) of the two-digit `year`.
int days_in_month(int month, int year);

// Day number of a date code written in the format pm.clock.IDATE (1 = MMDDYY,
// 2 = DDMMYY, 3 = YYMMDD), counted from the start date ADAY/AMONTH/AYEAR =
// day 1, at most pm.clock.CUMT days forward. A date not reached within CUMT days
// lies outside the period and gives CUMT + 1. With IDATE 3 the code is the
// start date itself, so its day number is 1.
int DAYCALC(const ProcessModel& pm, int date);

// Length of the simulated period in days: CUMT1 itself when it is a day
// count (below 10100), otherwise the day number of the end date CUMT1 counted
// from the start date ADAY/AMONTH/AYEAR (the end date included). An end date
// not reached within a century gives 36526, which the dimension check rejects.
int period_length(const ProcessModel& pm, int CUMT1);

// Advances DAYM, MONTH, YEAR by one day.
void CADATE(ProcessModel& pm);

}  // namespace kovalin
