/*
 * Checks and corrects calendar days, with Julian leap years before 1583 and the ten days dropped
 * in October 1582.
 */
#include "gui/daterules.h"

#include <cstdio>
#include <cstdlib>

namespace gui::detail {

bool isLeapYear(int year)
{
    return year % 4 == 0 && (year < 1583 || year % 100 != 0 || year % 400 == 0);
}

int highestValidDay(int year, int month)
{
    if (!(month >= 1 && month <= 12)) {
        std::fprintf(stderr, "assertion failed: month >= 1 && month <= 12\n");
        std::abort();
    }
    if (month == 2)
        return isLeapYear(year) ? 29 : 28;
    // July gives 7 + 0, odd, so 31; September 9 + 1, even, so 30.
    return 30 + ((month + month / 8) % 2);
}

bool isValidGregorianDate(int year, int month, int day)
{
    if (year == 0 || month < 1 || month > 12 || day < 1 || day > highestValidDay(year, month))
        return false;
    return !(year == 1582 && month == 10 && day >= 5 && day <= 14);
}

int correctedDay(int year, int month, int day, bool up)
{
    if (up && !isValidGregorianDate(year, month, day))
        return 1;
    // Stops at 28, so 10 October 1582 comes back unchanged.
    while (!isValidGregorianDate(year, month, day) && day > 28)
        --day;
    return day;
}

}  // namespace gui::detail
