// Result<T>: a value or an Error, for every operation that reads outside input.
// Loaders never throw and never crash on bad input; they return an Error whose message names
// the subsystem, the file and the fault, e.g. "TMX: map/map7.tmx: layer itemground not found".
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace eng {

struct Error {
    std::string message;
};

// Builds an Error "<subsystem>: <file>: <what>".
inline Error makeError(std::string_view subsystem, std::string_view file, std::string_view what) {
    std::string m;
    m.reserve(subsystem.size() + file.size() + what.size() + 4);
    m.append(subsystem).append(": ");
    if (!file.empty()) m.append(file).append(": ");
    m.append(what);
    return Error{std::move(m)};
}

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : v_(std::move(value)) {}
    Result(Error error) : v_(std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Contract: only call value() when ok(), error() when !ok().
    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    const Error& error() const { return std::get<1>(v_); }

    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() { return value(); }

private:
    std::variant<T, Error> v_;
};

// Result of an operation that yields nothing but may fail.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error)), ok_(false) {}
    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const Error& error() const { return error_; }

private:
    Error error_;
    bool ok_ = true;
};

}  // namespace eng
