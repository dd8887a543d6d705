// The date-time picker's calendar rules, kept beside it without a window so
// that they can be checked on their own. Years before 1583 follow the Julian
// leap rule; 5 to 14 October 1582 never existed. Pure functions.
#pragma once

namespace gui::detail {

bool isLeapYear(int year);
// Days in `month` (1 to 12; anything else stops the program) of `year`.
int highestValidDay(int year, int month);
bool isValidGregorianDate(int year, int month, int day);
// The picker's day correction after an edit: stepping up past the month's
// end starts again at day 1; otherwise a day above 28 comes down to the
// month's last. Returns the corrected day (unchanged when valid).
int correctedDay(int year, int month, int day, bool up);

}  // namespace gui::detail
