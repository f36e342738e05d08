/*
 * Turns failed store writes into log warnings without flooding the log. A failure takes one of two
 * paths: lack of room sets a flag that the next success clears, while other faults are remembered
 * by primary code for the object's lifetime.
 */
#include "engine/storage/detail/write_faults.h"

#include <cstring>

#include "engine/core/log.h"
#include "engine/storage/detail/prefs_db.h"

namespace eng::detail {
namespace {

constexpr std::string_view kTag = "Prefs";

}  // namespace

WriteFaults::WriteFaults(std::filesystem::path file, std::string keptWhere, std::string noRoomNote)
    : file_(std::move(file)),
      keptWhere_(std::move(keptWhere)),
      noRoomNote_(std::move(noRoomNote)) {}

std::string WriteFaults::describe(int rc, int err) {
    std::string text = PrefsDb::describe(rc);
    if (err != 0) text.append(": ").append(std::strerror(err));
    return text;
}

void WriteFaults::failed(std::string_view key, int rc, int err) {
    // Kept even when nothing is logged, so last() can still explain a repeated failure.
    last_ = describe(rc, err);
    if (PrefsDb::isNoRoom(rc, err)) {
        if (!noRoom_) {
            log::warn(kTag, file_.string() + ": no room to save (" + last_ + "): " + noRoomNote_ +
                                "; the values are kept " + keptWhere_ +
                                " and saved as soon as there is room");
        }
        noRoom_ = true;
    } else if (reported_.insert(PrefsDb::primary(rc)).second) {
        // Extended codes share one entry: 778 and 1034 both reduce to 10, so the second stays
        // silent.
        log::warn(kTag, file_.string() + ": cannot save \"" + std::string(key) + "\": " + last_ +
                            "; the value is kept " + keptWhere_ +
                            " and saved with the next write that works"
                            " (further failures of this kind are not logged)");
    }
}

void WriteFaults::succeeded() {
    // Success ends only a no-room spell; codes in reported_ stay muted.
    if (!noRoom_) return;
    noRoom_ = false;
    log::warn(kTag, file_.string() + ": there is room again; progress is being saved");
}

}  // namespace eng::detail
