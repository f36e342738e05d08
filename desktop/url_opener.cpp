/*
 * Starts an external program with the URL as its last argument and keeps the child's pid until
 * waitpid has collected it, through one reaping pass that blocks only when called from waitAll().
 */
#include "desktop/url_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

#include "engine/core/log.h"

extern char** environ;

namespace updraft {

UrlOpener::UrlOpener(std::vector<std::string> command) : command_(std::move(command)) {}

UrlOpener::~UrlOpener() { reap(false); }

bool UrlOpener::open(std::string_view url) {
    reap(false);
    if (command_.empty()) return false;
    std::vector<std::string> args = command_;
    args.emplace_back(url);
    std::vector<char*> argv;
    // argv points into the strings of args, so args must be complete before this loop and must
    // outlive the spawn call.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
#if defined(__EMSCRIPTEN__)
    // WebAssembly has no processes: the command-line program run by Node cannot start one.
    const int rc = ENOSYS;
#else
    const int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
#endif
    // posix_spawnp returns the error number itself, so rc rather than errno goes to strerror.
    if (rc != 0) {
        eng::log::warn("desktop", "cannot start " + command_[0] + ": " + std::strerror(rc));
        return false;
    }
    children_.push_back(pid);
    return true;
}

void UrlOpener::waitAll() { reap(true); }

void UrlOpener::reap(bool wait) {
    std::erase_if(children_, [wait](pid_t pid) {
        int status = 0;
        pid_t r;
        do {
            r = waitpid(pid, &status, wait ? 0 : WNOHANG);
        } while (r < 0 && errno == EINTR);
        // With WNOHANG, 0 means the child is still running and its pid stays listed.
        return r != 0;  // finished (or no longer ours)
    });
}

}  // namespace updraft
