/*
 * Spawns a program with its stderr on a pipe and gathers that output until the program ends. The
 * constructor leaves a pid and the pipe's read end; read moves bytes into err_, and wait drains
 * the pipe through read before reaping the child. The stored exit_ makes later waits return the
 * same result and stops further signals.
 */
#include "tests/reliability/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>

extern char** environ;

namespace reliability {

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<std::pair<std::string, std::string>>& env) {
    int fds[2];
    // Close-on-exec keeps both pipe ends out of the program; the dup2 copy on stderr lacks the
    // flag and stays open.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return;
    }
    // Keyed by name so that an entry of env replaces the inherited one instead of appearing twice.
    std::map<std::string, std::string> vars;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        const std::size_t eq = entry.find('=');
        if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [name, value] : env) vars[name] = value;
    std::vector<std::string> envStrings;
    for (const auto& [name, value] : vars) envStrings.push_back(name + "=" + value);

    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Built after envStrings is complete, since growing that vector would invalidate these
    // pointers.
    std::vector<char*> envp;
    for (std::string& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    // The parent's write end must close as well, or read would never see the end of the pipe.
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        ADD_FAILURE() << program << ": cannot start: " << std::strerror(rc);
        return;
    }
    pid_ = pid;
    errFd_ = fds[0];
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0 && !exit_) {
        ::kill(pid_, SIGKILL);
        wait();
    }
    if (errFd_ >= 0) ::close(errFd_);
}

bool ChildProcess::read(std::chrono::milliseconds wait) {
    if (errFd_ < 0) return false;
    pollfd p{errFd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(wait.count()));
    // A timeout or a failed poll says nothing about the end, so the pipe counts as open.
    if (ready <= 0) return true;
    char buf[65536];
    const ssize_t n = ::read(errFd_, buf, sizeof buf);
    if (n > 0) {
        err_.append(buf, static_cast<std::size_t>(n));
        return true;
    }
    if (n < 0 && errno == EINTR) return true;
    ::close(errFd_);
    errFd_ = -1;
    return false;
}

void ChildProcess::kill(int signal) {
    // After reaping, the system may give the pid to another process.
    if (pid_ > 0 && !exit_) ::kill(pid_, signal);
}

ChildProcess::Exit ChildProcess::wait() {
    if (exit_) return *exit_;
    if (pid_ <= 0) return {};
    // Draining comes first: a child blocked on a full pipe would never exit.
    while (read(std::chrono::milliseconds(1000))) {
    }
    int status = 0;
    struct rusage usage {};
    while (::wait4(pid_, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    Exit e;
    e.peakRssKiB = usage.ru_maxrss;
    e.signaled = WIFSIGNALED(status);
    e.signal = e.signaled ? WTERMSIG(status) : 0;
    e.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    exit_ = e;
    return e;
}

ChildProcess::Exit ChildProcess::finish(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        // Slices of 50 ms let the limit be checked even when the child is silent.
        if (!read(std::chrono::milliseconds(50))) return wait();
    }
    ADD_FAILURE() << "still running after " << limit.count() << " ms; killed";
    kill(SIGKILL);
    return wait();
}

}  // namespace reliability
