#pragma once
// The errors of the search database's data access classes. Every error
// carries a text and a number; callers tell the kinds apart by type:
// an access error concerns one row and callers that work through many rows
// go on after it, any other error ends their work.

#include <stdexcept>
#include <string>

namespace libraxis {

class IDAException : public std::runtime_error {
public:
    explicit IDAException(const std::string& text, long number = 0)
        : std::runtime_error(text), number_(number) {}
    const std::string text() const { return what(); }
    long errorId() const { return number_; }
    // The class name shown in "Unexpected error" messages.
    virtual const char* name() const { return "IDAException"; }

private:
    long number_;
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

} // namespace libraxis
