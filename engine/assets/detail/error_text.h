// Helpers for composing error messages of the asset module from the messages of the readers
// it calls, so that one line names each file and fault once.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/result.h"

namespace eng::detail {

// The message without a leading "<subsystem>: <file>: " (when it starts that way), for
// wrapping an inner error that names the same file.
inline std::string withoutSubject(std::string_view message, std::string_view subsystem,
                                  std::string_view file) {
    std::string prefix;
    prefix.append(subsystem).append(": ").append(file).append(": ");
    if (message.substr(0, prefix.size()) == prefix) message.remove_prefix(prefix.size());
    return std::string(message);
}

// An inner error about the same file, re-tagged: "FS: a.fnt: not found" -> "FONT: a.fnt: not
// found". Other errors (about other files) are kept as they are.
inline Error retagged(const Error& e, std::string_view from, std::string_view to,
                      std::string_view file) {
    std::string rest = withoutSubject(e.message, from, file);
    if (rest.size() == e.message.size()) return e;
    return Error{std::string(to) + ": " + std::string(file) + ": " + rest};
}

}  // namespace eng::detail
