// Private helpers of the SQLite layer.
#pragma once

#include <string>

struct sqlite3;

namespace database {
namespace detail {

// One line to the installed log's error stream, else to standard error; never throws.
void log_error(const std::string& line) noexcept;
// The same to the warning stream.
void log_warning(const std::string& line) noexcept;

// A handle on the existing file, read-only as open_options_t::read_only
// says. Throws database_error "error opening or creating database".
sqlite3* open_read_only(const std::string& file);

}  // namespace detail
}  // namespace database
