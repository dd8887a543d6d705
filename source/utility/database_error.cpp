/*
 * Builds the texts of the two SQLite exceptions from the source location that the default argument
 * captures where each is thrown; only database_error also keeps the code as a number for handlers.
 */
#include "utility/database_error.h"

database_error::database_error(const std::string& message, int code, std::source_location where)
    : std::runtime_error("database error at " + std::string(where.file_name()) + " " + std::to_string(where.line()) +
                         ": " + message + ": " + std::to_string(code)),
      mCode(code)
{
}

database_transaction_error::database_transaction_error(int code, std::source_location where)
    : std::runtime_error("database transaction error at " + std::string(where.file_name()) + " " +
                         std::to_string(where.line()) + ", error code " + std::to_string(code))
{
}
