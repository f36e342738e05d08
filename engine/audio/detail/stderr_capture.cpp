/*
 * Swaps descriptor 2 for a temporary file in the constructor and swaps it back in finish(), which
 * the destructor also runs. A saved_ of 0 or more marks an active capture; without capture support
 * all of it does nothing.
 */
#include "engine/audio/detail/stderr_capture.h"

#include <cstdio>

#if defined(__unix__) && !defined(__EMSCRIPTEN__)
#include <unistd.h>
#define UPDRAFT_CAN_CAPTURE_STDERR 1
#endif

namespace eng::detail {

#ifdef UPDRAFT_CAN_CAPTURE_STDERR

StderrCapture::StderrCapture() {
    std::FILE* tmp = std::tmpfile();
    if (tmp == nullptr) return;
    file_ = ::dup(::fileno(tmp));
    std::fclose(tmp);  // the duplicate keeps the (already unlinked) file open
    if (file_ < 0) return;
    // Text still buffered goes to the real standard error before the switch.
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    if (saved_ < 0 || ::dup2(file_, STDERR_FILENO) < 0) {
        if (saved_ >= 0) ::close(saved_);
        saved_ = -1;
    }
}

StderrCapture::~StderrCapture() { (void)finish(); }

std::string StderrCapture::finish() {
    std::string text;
    if (saved_ >= 0) {
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
        // Both descriptors share one file offset, which the writes left at the end, so rewind
        // before reading.
        if (::lseek(file_, 0, SEEK_SET) == 0) {
            char buf[4096];
            ssize_t n = 0;
            while ((n = ::read(file_, buf, sizeof buf)) > 0)
                text.append(buf, static_cast<std::size_t>(n));
        }
    }
    if (file_ >= 0) ::close(file_);
    file_ = -1;
    return text;
}

#else

StderrCapture::StderrCapture() = default;
StderrCapture::~StderrCapture() = default;
std::string StderrCapture::finish() { return {}; }

#endif

}  // namespace eng::detail
