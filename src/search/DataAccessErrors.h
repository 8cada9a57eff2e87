#pragma once
// The errors of the search database's data access classes. Every error
// carries a text and a number; callers tell the kinds apart by type:
// an access error concerns one row and callers that work through many rows
// go on after it, any other error ends their work.

#include "common/ErrorCodes.h"

#include <stdexcept>
#include <string>

class QSqlError;

namespace libraxis {

class IDAException : public std::runtime_error {
public:
    explicit IDAException(const std::string& text, long number = 0, ErrorCodes code = NoError)
        : std::runtime_error(text), number_(number), code_(code) {}
    const std::string text() const { return what(); }
    long errorId() const { return number_; }
    // The error code the user is told ("error CODE: TEXT"): one of the search
    // database's (900 to 903). A locked or a full database has its own.
    ErrorCodes code() const;
    // The class name shown in "Unexpected error" messages.
    virtual const char* name() const { return "IDAException"; }

private:
    long number_;
    ErrorCodes code_;
};

// A row could not be added, read, changed or deleted, or the object may not do it.
class IDAAccessError : public IDAException {
public:
    using IDAException::IDAException;
    const char* name() const override { return "IDAAccessError"; }
};

// An attribute value did not fit (it was stored cut to size).
class IDAAttributeError : public IDAException {
public:
    using IDAException::IDAException;
    const char* name() const override { return "IDAAttributeError"; }
};

// The data source could not be opened, or its tables could not be created.
class IDAConnectionError : public IDAException {
public:
    using IDAException::IDAException;
    const char* name() const override { return "IDAConnectionError"; }
};

// The error code of a database error: busy or locked, full, or any other.
ErrorCodes searchDatabaseErrorCode(const QSqlError& error);

// "error CODE: TEXT (what the database said)", the line the command-line tools print.
std::string errorLine(const IDAException& error);

} // namespace libraxis
