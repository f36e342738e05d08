/*
 * Reads the trace switch from the environment and writes trace lines to stderr; writing doesn't
 * check the switch, so that is left to the caller.
 */
#include "engine/storage/detail/prefs_trace.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace eng::detail {

bool traceEnabled() {
    const char* env = std::getenv("UPDRAFT_PREFS_TRACE");
    // Unset, empty and exactly "0" mean off; "false" or "00" turns it on.
    return env != nullptr && env[0] != '\0' && std::strcmp(env, "0") != 0;
}

void traceLine(std::string_view what, std::string_view key, int value) {
    std::string line = "PREFS: ";
    line.append(what)
        .append(" ")
        .append(key)
        .append("=")
        .append(std::to_string(value))
        .append("\n");
    for (std::string_view rest = line; !rest.empty();) {
        const ssize_t n = ::write(STDERR_FILENO, rest.data(), rest.size());
        // An interrupted write retries the same bytes; another error silently drops what is left.
        if (n <= 0 && errno != EINTR) return;
        if (n > 0) rest.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace eng::detail
