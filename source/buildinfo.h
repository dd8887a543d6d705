// What is fixed when the program is built: its build number (a positive
// integer, the floor of the latest version the update check knows) and its
// version text. Set with -DBRINDLE_BUILD_NUMBER=... and -DBRINDLE_VERSION=...
#pragma once

#ifndef BRINDLE_BUILD_NUMBER
#define BRINDLE_BUILD_NUMBER 1
#endif
#ifndef BRINDLE_VERSION
#define BRINDLE_VERSION "0.1"
#endif

namespace constants {
inline constexpr unsigned long long buildNumber = BRINDLE_BUILD_NUMBER;
inline constexpr char version[] = BRINDLE_VERSION;
}  // namespace constants
