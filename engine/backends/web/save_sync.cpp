#include "engine/backends/web/save_sync.h"

namespace eng {

bool SaveSync::begin() {
    running_ = true;
    dirty_ = false;
    ++started_;
    return true;
}

bool SaveSync::request() {
    dirty_ = true;
    // A running sync is followed by one more when it ends (finished), an arranged one covers
    // this write too.
    if (running_ || arranged_) return false;
    arranged_ = true;
    return true;
}

bool SaveSync::due() {
    arranged_ = false;
    if (running_ || !dirty_) return false;
    return begin();
}

bool SaveSync::leaving() {
    dirty_ = true;
    if (running_) return false;
    return begin();
}

bool SaveSync::finished(bool ok) {
    running_ = false;
    if (!ok) ++failures_;
    // With a call of due() on its way, that call starts the next sync.
    if (dirty_ && !arranged_) return begin();
    return false;
}

}  // namespace eng
