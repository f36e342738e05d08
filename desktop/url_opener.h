// UrlOpener: hands a web address to the desktop's opener program (xdg-open by default) as a
// separate argument of a new process; no shell ever sees it. Finished openers are reaped on
// the next open() and at destruction, so none lingers as a zombie. Main thread only.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace updraft {

class UrlOpener final {
public:
    // command: the program and its leading arguments; the URL is appended as the last one.
    explicit UrlOpener(std::vector<std::string> command = {"xdg-open"});
    ~UrlOpener();
    UrlOpener(const UrlOpener&) = delete;
    UrlOpener& operator=(const UrlOpener&) = delete;

    // Starts the opener; false (logged) when the program cannot be started.
    bool open(std::string_view url);
    // Waits for every opener started so far (tests).
    void waitAll();
    std::size_t running() const { return children_.size(); }

private:
    void reap(bool wait);

    std::vector<std::string> command_;
    std::vector<pid_t> children_;
};

}  // namespace updraft
