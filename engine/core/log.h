// Tagged debug log. Lines go to stderr as "[tag] message" and only when the environment
// variable UPDRAFT_LOG is "debug" (checked once); errors and warnings always print.
// Thread-safe: each line is written with one call.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace eng::log {

bool debugEnabled();
void setDebugEnabled(bool on);

// One debug line under a tag ("main", "TMX", ...). Cheap when debug is off.
void debug(std::string_view tag, std::string_view message);
// Always printed: recoverable faults (a settings file moved aside, audio falling back).
void warn(std::string_view tag, std::string_view message);
// Always printed: the fault that stops the program.
void error(std::string_view tag, std::string_view message);

// printf-style helper for the few places that format numbers ("%d").
template <class... A>
std::string format(const char* fmt, A... args) {
    int n = std::snprintf(nullptr, 0, fmt, args...);
    std::string s(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) std::snprintf(s.data(), s.size() + 1, fmt, args...);
    return s;
}

}  // namespace eng::log
