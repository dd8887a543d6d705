// Private helpers of the SQLite layer.
#pragma once

#include <string>

namespace database {
namespace detail {

// One line to the installed log's error stream, else to standard error; never throws.
void log_error(const std::string& line) noexcept;
// The same to the warning stream.
void log_warning(const std::string& line) noexcept;

}  // namespace detail
}  // namespace database
