// The two exceptions in which every SQLite failure leaves the database layer.
// Their texts name the kind, the raising source file and line, the layer's own
// message and SQLite's result code; SQLite's own error text is not used.
//   database_error:             "database error at <file> <line>: <message>: <code>"
//   database_transaction_error: "database transaction error at <file> <line>, error code <code>"
// database_transaction_error is not a database_error: it reports that a
// transaction could not begin, commit or go on (busy inside a transaction).
// Thread-safety: values; no shared state.
#pragma once

#include <source_location>
#include <stdexcept>
#include <string>

class database_error : public std::runtime_error {
public:
    // `where` defaults to the place of the throw.
    database_error(const std::string& message, int code,
                   std::source_location where = std::source_location::current());

    // SQLite's result code.
    int code() const { return mCode; }

private:
    int mCode;
};

class database_transaction_error : public std::runtime_error {
public:
    explicit database_transaction_error(int code, std::source_location where = std::source_location::current());
};
