// StderrCapture: holds back what the process writes to standard error while it lives, so a
// library's chatter (ALSA's dozen lines on a machine without a sound card) can be dropped or
// passed on once the outcome is known. Private to engine/audio.
//
// Captures file descriptor 2 into a temporary file, so C libraries writing directly to it are
// caught too and a long message never blocks. Where that cannot be done (no such descriptor,
// a platform without dup2), nothing is captured and text() is empty. Main thread only: other
// threads writing meanwhile are captured as well.
#pragma once

#include <string>

namespace eng::detail {

class StderrCapture final {
public:
    StderrCapture();
    ~StderrCapture();  // restores standard error; what was captured and not taken is lost
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Restores standard error and returns what was written meanwhile (once).
    std::string finish();

private:
    // Unused where nothing can be captured (the WebAssembly build).
    [[maybe_unused]] int saved_ = -1;  // the original descriptor 2, while capturing
    [[maybe_unused]] int file_ = -1;   // the temporary file
};

}  // namespace eng::detail
