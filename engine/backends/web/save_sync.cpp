#include "engine/backends/web/save_sync.h"

namespace eng {

bool SaveSync::begin() {
    running_ = true;
    pending_ = false;
    ++started_;
    return true;
}

bool SaveSync::request() {
    if (running_) {
        pending_ = true;
        return false;
    }
    return begin();
}

bool SaveSync::finished(bool ok) {
    running_ = false;
    if (!ok) ++failures_;
    if (pending_) return begin();
    return false;
}

}  // namespace eng
