// The real program, run as a child process: headless with screenshots and a report, the
// window path on SDL's offscreen driver, and start-up faults.
#include <SDL_image.h>
#include <fcntl.h>
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <algorithm>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Outcome {
    // Stays -1 when the program could not be started, a value that no exit status can have.
    int exitCode = -1;
    std::string out, err;
};

// A file that does not exist gives an empty string, so the tests fail on the missing text and not
// here.
std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct E2E : ::testing::Test {
    fs::path dir;

    // Each test gets a folder named after itself and emptied first, so screenshots and reports
    // from an earlier run cannot be mistaken for new ones.
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) /
              (std::string("updraft_e2e_") +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }

    // Runs the program with `args`; `env` entries (NAME=value) replace those of this process,
    // "NAME" alone removes a variable.
    Outcome run(std::vector<std::string> args, const std::vector<std::string>& env = {}) {
        // Copies this process's variables except those named in `env`. With "DISPLAY" in the list,
        // an inherited "DISPLAY=:0" is dropped by its name, and nothing takes its place because
        // the loop below adds only entries with an equals sign.
        std::vector<std::string> environment;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            bool replaced = false;
            for (const std::string& x : env)
                replaced = replaced || x.substr(0, x.find('=')) == name;
            if (!replaced) environment.push_back(entry);
        }
        for (const std::string& x : env)
            if (x.find('=') != std::string::npos) environment.push_back(x);
        // The program path is both the first argument and the file that posix_spawn starts, so it
        // must be in place before the pointers are taken.
        args.insert(args.begin(), UPDRAFT_BIN);
        // These arrays point into the strings of `args` and `environment`, which must not change
        // until the spawn is done. Both end with a null pointer, as posix_spawn requires.
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);

        const fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
        // The child opens these files as its descriptors 1 and 2 before the program starts. They
        // are truncated each time, so a second run in the same test replaces the first one's
        // output.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        pid_t pid = 0;
        Outcome o;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
            int status = 0;
            // Waiting for the child to end comes before the files are read, so its output is
            // complete.
            waitpid(pid, &status, 0);
            // Death by a signal is reported the way a shell does it: signal 6 gives 134, which no
            // test takes for success.
            o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        posix_spawn_file_actions_destroy(&actions);
        o.out = slurp(out);
        o.err = slurp(err);
        return o;
    }

    // Distinct colours on a coarse grid of a PNG; 0 when it cannot be read.
    static std::size_t colours(const fs::path& png, int* w = nullptr, int* h = nullptr) {
        SDL_Surface* s = IMG_Load(png.string().c_str());
        if (s == nullptr) return 0;
        // RGBA32 puts red, green, blue and alpha in this byte order on every machine, which the
        // reads of p[0] to p[2] rely on, whatever format the PNG was loaded in.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(s);
        if (rgba == nullptr) return 0;
        std::set<std::tuple<int, int, int>> seen;
        // Looks at every seventh pixel in both directions: 78 by 138 points for a picture of 540
        // by 960. Small details can fall between them.
        for (int y = 0; y < rgba->h; y += 7)
            for (int x = 0; x < rgba->w; x += 7) {
                // Rows are found by the pitch, since a surface row may be longer than its width
                // times four bytes.
                const auto* p =
                    static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
                seen.insert({p[0], p[1], p[2]});
            }
        // Reached only when the picture was read; otherwise the caller's width and height keep
        // their old values.
        if (w) *w = rgba->w;
        if (h) *h = rgba->h;
        SDL_FreeSurface(rgba);
        return seen.size();
    }
};

TEST_F(E2E, HeadlessRunWritesAScreenshotAndAReport) {
    const Outcome o = run({"--headless", "--seconds", "2", "--screenshot",
                           "1:" + (dir / "m.png").string(), "--report", (dir / "r.json").string()});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    int w = 0, h = 0;
    EXPECT_GT(colours(dir / "m.png", &w, &h), 8u) << "blank or single-coloured";
    EXPECT_EQ(w, 540);
    EXPECT_EQ(h, 960);
    const auto report = nlohmann::json::parse(slurp(dir / "r.json"));
    // Two seconds make exactly 120 frames, 60 for each second of game time, however fast the
    // machine is. The wall time does depend on the machine, so only its type is checked.
    EXPECT_EQ(report["frames"], 120);
    EXPECT_EQ(report["gameSeconds"], 2.0);
    EXPECT_TRUE(report["wallSeconds"].is_number());
}

TEST_F(E2E, HeadlessRunFollowsAScript) {
    // The temporary stream is destroyed at the end of the statement, which closes the file before
    // the program reads it.
    std::ofstream(dir / "s.txt") << "0.5 tap 270 480\n1 tilt 0.5\n";
    const Outcome o = run({"--headless", "--seconds", "1.5", "--script", (dir / "s.txt").string()});
    EXPECT_EQ(o.exitCode, 0) << o.err;
    std::ofstream(dir / "bad.txt") << "0.5 tap 270\n";
    const Outcome bad = run({"--headless", "--script", (dir / "bad.txt").string()});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.err.find("bad.txt: line 1: tap takes two numbers"), std::string::npos) << bad.err;
}

TEST_F(E2E, WindowRunDrawsOnTheOffscreenDriver) {
    // The variables select drivers that need neither a screen nor a sound device. The screenshot
    // has the size of the window, 360 by 640, not the 540 by 960 of the headless run.
    const Outcome o = run(
        {"--seconds", "1", "--window", "360x640", "--data-dir", (dir / "data").string(),
         "--screenshot", "0.5:" + (dir / "w.png").string(), "--report", (dir / "r.json").string()},
        {"SDL_VIDEODRIVER=offscreen", "SDL_RENDER_DRIVER=software",
         "SDL_FRAMEBUFFER_ACCELERATION=0", "SDL_AUDIODRIVER=dummy"});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    int w = 0, h = 0;
    EXPECT_GT(colours(dir / "w.png", &w, &h), 8u);
    EXPECT_EQ(w, 360);
    EXPECT_EQ(h, 640);
    EXPECT_EQ(nlohmann::json::parse(slurp(dir / "r.json"))["frames"], 60);
    // The test did not create the data folder, so the program must have made it along with its
    // settings store.
    EXPECT_TRUE(fs::exists(dir / "data" / "prefs.sqlite3"));
}

TEST_F(E2E, NoDisplayIsOneClearLineAndExitOne) {
    const Outcome o =
        run({"--data-dir", (dir / "data").string()},
            {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_AUDIODRIVER=dummy"});
    // With the usual variables removed, SDL may still find another way to draw; then there is no
    // failure to check.
    if (o.exitCode == 0)
        GTEST_SKIP() << "a display back end other than X11/Wayland is reachable here";
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_NE(o.err.find("updraft: SDL: video: no display"), std::string::npos) << o.err;
}

TEST_F(E2E, StartupFaultsExitNonZeroWithTheirReason) {
    // A faulty command line exits with 2, while the faults below, found after parsing, exit with
    // 1.
    const Outcome bad = run({"--window", "huge"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("updraft: --window huge"), std::string::npos) << bad.err;

    // The folder exists, so the option itself is accepted and the fault comes from its being
    // empty.
    fs::create_directories(dir / "no_assets");
    const Outcome missing = run({"--headless", "--assets", (dir / "no_assets").string()});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("updraft: "), std::string::npos);
    EXPECT_NE(missing.err.find("none of the game's files are there"), std::string::npos)
        << missing.err;
    EXPECT_EQ(std::count(missing.err.begin(), missing.err.end(), '\n'), 1)
        << "one line for a folder that is not the game's: " << missing.err;

    // Said before the display is asked for, in a window run as well as headless.
    for (const bool headless : {false, true}) {
        std::vector<std::string> args = {"--replay", (dir / "no-such-log.jsonl").string()};
        if (headless) args.insert(args.begin(), "--headless");
        // With the display variables removed, asking for the display first could end in a display
        // error instead; the message about the log shows the order.
        const Outcome replay = run(args, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
        EXPECT_EQ(replay.exitCode, 1);
        EXPECT_NE(replay.err.find("no-such-log.jsonl: no such file"), std::string::npos)
            << replay.err;
    }

    // A regular file cannot hold a subfolder, so the settings store cannot be created under this
    // path, whatever rights the test runs with.
    std::ofstream(dir / "file") << "x";
    const Outcome prefs = run({"--headless", "--data-dir", (dir / "file" / "sub").string()});
    EXPECT_EQ(prefs.exitCode, 1);
    EXPECT_NE(prefs.err.find("updraft: cannot open the settings store"), std::string::npos)
        << prefs.err;
}

TEST_F(E2E, VersionAndHelp) {
    const Outcome v = run({"--version"});
    EXPECT_EQ(v.exitCode, 0);
    // Compares the whole output, so anything else printed to stdout fails the test.
    EXPECT_EQ(v.out, std::string("updraft ") + UPDRAFT_VERSION + "\n");
    const Outcome h = run({"--help"});
    EXPECT_EQ(h.exitCode, 0);
    EXPECT_NE(h.out.find("--screenshot"), std::string::npos);
}

}  // namespace
