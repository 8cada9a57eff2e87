#pragma once
// What an operation of the core came to: its value, or the failure that says
// why there is none. The one way the core reports a failure to its callers
// (the platform layer below keeps the system's error numbers, errno, which
// its callers turn into a Failure with a text that names the file).
//
//     Outcome<FileDigest> digest = digestFile(path);
//     if (!digest)
//         return Failure{digest.failure()};   // or show digest.message()
//     use(digest->size);
//
// Outcome<> carries no value: success, or a failure.

#include "common/ErrorCodes.h"

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace libraxis {

struct Failure {
    // The code of the failure where one of the program's codes names it
    // (a damaged file, a full archive); NoError where only the message does
    // (a refused name).
    ErrorCodes code = NoError;
    std::string message; // for the user, in the program's language; never empty
};

template <typename T = void>
class [[nodiscard]] Outcome {
public:
    Outcome(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Outcome(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value()
    {
        assert(ok());
        return std::get<0>(state_);
    }
    const T& value() const
    {
        assert(ok());
        return std::get<0>(state_);
    }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }

    const Failure& failure() const
    {
        assert(!ok());
        return std::get<1>(state_);
    }
    const std::string& message() const { return failure().message; }

private:
    std::variant<T, Failure> state_;
};

template <>
class [[nodiscard]] Outcome<void> {
public:
    Outcome() = default;
    Outcome(Failure failure) : failure_(std::move(failure)), ok_(false) {}

    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }

    const Failure& failure() const
    {
        assert(!ok_);
        return failure_;
    }
    const std::string& message() const { return failure().message; }

private:
    Failure failure_;
    bool ok_ = true;
};

} // namespace libraxis
