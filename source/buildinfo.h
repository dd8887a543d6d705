// What is fixed when the program is built: its build number (a positive
// integer, the floor of the latest version the update check knows). Set with
// -DBRINDLE_BUILD_NUMBER=... The version texts are in constants.h.
#pragma once

#ifndef BRINDLE_BUILD_NUMBER
#define BRINDLE_BUILD_NUMBER 1
#endif

namespace constants {
inline constexpr unsigned long long buildNumber = BRINDLE_BUILD_NUMBER;
}  // namespace constants
