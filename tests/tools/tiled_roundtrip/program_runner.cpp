/*
 * Launches a batch of child processes with posix_spawn and polls them until all have ended or a
 * shared deadline passes. runAll builds one environment for the batch, start launches each run
 * with its output going to its log, and the poll loop collects the exit statuses. Entry i of pids
 * and faults belongs to runs[i] throughout: a pid of -1 means nothing is left to wait for, and an
 * empty fault means success.
 */
#include "tests/tools/tiled_roundtrip/program_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace tiledtest {
namespace {

constexpr std::size_t kLogQuote = 4000;
constexpr auto kPollInterval = std::chrono::milliseconds(2);

std::vector<std::string> childEnvironment(const std::filesystem::path& runtimeDir) {
    const std::vector<std::string> ours = {"QT_QPA_PLATFORM=offscreen",
                                           "XDG_RUNTIME_DIR=" + runtimeDir.string()};
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry(*e);
        bool replaced = false;
        // The compared prefix keeps its '=', so an inherited QT_QPA_PLATFORM=xcb is dropped while
        // QT_QPA_PLATFORMTHEME=gtk3 stays.
        for (const std::string& o : ours)
            replaced = replaced || entry.starts_with(o.substr(0, o.find('=') + 1));
        if (!replaced) env.emplace_back(entry);
    }
    env.insert(env.end(), ours.begin(), ours.end());
    return env;
}

// The result points into `strings`, which must outlive it and stay unchanged. The closing null
// marks the end of argv and envp for posix_spawn.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (std::string& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

// runAll calls this once the child has been reaped, so the log already holds all the child itself
// wrote. A log that cannot be read is quoted as empty text.
std::string withLog(std::string fault, const ProgramRun& run) {
    std::ifstream in(run.log, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string log = text.str();
    if (log.size() > kLogQuote) log = log.substr(0, kLogQuote) + "...";
    return run.argv.front() + ": " + fault + "; its output:\n" + log;
}

// Empty stands for exit status 0, which runAll takes as no fault.
std::string describeStatus(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status) == 0
                   ? ""
                   : "exited with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "died of signal " + std::to_string(WTERMSIG(status));
    return "stopped";
}

pid_t start(const ProgramRun& run, std::vector<char*>& envp, std::string& fault) {
    std::vector<std::string> args = run.argv;
    std::vector<char*> argv = pointers(args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, run.log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // This must follow the redirection of standard output: the duplicate then sends errors to the
    // same log through one shared file offset, so neither stream overwrites the other.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv.front(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number instead of setting errno, hence strerror(rc).
    if (rc != 0) {
        fault = run.argv.front() + ": could not start: " + std::strerror(rc);
        return -1;
    }
    return pid;
}

}  // namespace

std::filesystem::path findOnPath(std::string_view program) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return {};
    std::stringstream folders(path);
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (folder.empty()) continue;
        const std::filesystem::path candidate = std::filesystem::path(folder) / program;
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

std::vector<std::string> runAll(std::span<const ProgramRun> runs,
                                const std::filesystem::path& runtimeDir,
                                std::chrono::seconds limit) {
    std::vector<std::string> env = childEnvironment(runtimeDir);
    std::vector<char*> envp = pointers(env);
    std::vector<std::string> faults(runs.size());
    std::vector<pid_t> pids(runs.size(), -1);
    for (std::size_t i = 0; i < runs.size(); ++i) pids[i] = start(runs[i], envp, faults[i]);

    // The clock starts after the last launch, and the limit covers the batch as a whole, not each
    // run in turn.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        bool waiting = false;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            if (pids[i] < 0) continue;
            int status = 0;
            // WNOHANG makes this return 0 at once while the child still runs, its pid when it has
            // ended, and -1 on an error.
            const pid_t done = ::waitpid(pids[i], &status, WNOHANG);
            if (done == 0) {
                waiting = true;
                continue;
            }
            if (done < 0) {
                faults[i] =
                    runs[i].argv.front() + ": lost track of the process: " + std::strerror(errno);
            } else if (std::string what = describeStatus(status); !what.empty()) {
                faults[i] = withLog(what, runs[i]);
            }
            // A reaped pid may be reused by the system, so it is forgotten here; otherwise the
            // kill below could hit an unrelated process.
            pids[i] = -1;
        }
        if (!waiting) break;
        if (std::chrono::steady_clock::now() > deadline) {
            // Stop exactly the children this call started and still runs.
            for (std::size_t i = 0; i < runs.size(); ++i) {
                if (pids[i] < 0) continue;
                ::kill(pids[i], SIGKILL);
                // SIGKILL cannot be caught, so a blocking wait is fine here; it also keeps the
                // child from staying behind as a zombie.
                int status = 0;
                ::waitpid(pids[i], &status, 0);
                faults[i] = withLog(
                    "still running after " + std::to_string(limit.count()) + " s, killed", runs[i]);
                pids[i] = -1;
            }
            break;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    return faults;
}

}  // namespace tiledtest
