// ChildProcess: runs a program of ours (build/bin/updraft) for the reliability tests, with its
// stderr in a pipe the test reads while it runs, so a test can watch what the program reports
// and kill it at a moment of its choosing. stdout goes to /dev/null. The child is killed and
// reaped at destruction if the test has not done so.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace reliability {

class ChildProcess final {
public:
    // How the child ended.
    struct Exit {
        bool signaled = false;  // killed by `signal`
        int signal = 0;
        int code = 0;         // exit code when not signaled
        long peakRssKiB = 0;  // the child's greatest resident size
    };

    // Starts program with args (argv[1..]); env entries NAME=VALUE are added to (or replace in)
    // the test's own environment. Fails the calling test (and returns an object that is not
    // running) when the program cannot be started.
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::vector<std::pair<std::string, std::string>>& env = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    // Reads what stderr has for at most `wait`; false once the pipe has reached its end.
    bool read(std::chrono::milliseconds wait);
    // Everything read from stderr so far.
    const std::string& err() const { return err_; }
    void kill(int signal);
    // Waits for the end, reading stderr to its end.
    Exit wait();
    // Runs to the end (killed after `limit`): the usual way to run a short program.
    Exit finish(std::chrono::milliseconds limit);

private:
    pid_t pid_ = -1;
    int errFd_ = -1;
    std::string err_;
    std::optional<Exit> exit_;
};

}  // namespace reliability
