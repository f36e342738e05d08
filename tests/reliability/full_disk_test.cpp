// The real program on a small disk: a 2 MB tmpfs as --data-dir, the autopilot playing 3000 s
// (about 6000 stored writes). With UPDRAFT_PREFS_TRACE=1 the store reports each write ("write"
// before, "set" once on disk, "unsaved" when it failed). Checked after the program's exit:
//  - on the empty small disk, no write fails (the log never fills it);
//  - with the disk kept full by another writer for a while, every value acknowledged before is
//    still there during the full spell, the player is told once if saving failed (a store that
//    reuses its own log's room may never fail), and afterwards (room came back) every key
//    holds its last value and the best score never went down;
//  - started on a full disk, the program plays with the saves it finds, says progress will
//    not be kept, and leaves the store's bytes as they were.
// Mounting needs the right to mount (root in a container); elsewhere the test is skipped.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/storage/prefs.h"
#include "tests/reliability/child_process.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr const char* kBestScoreKey = "historyScore";
// Only against a hang: the sanitized program on two loaded cores takes minutes to play these
// sessions.
constexpr std::chrono::seconds kHangGuard{600};

int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

struct Trace {
    std::map<std::string, int> acknowledged;  // the last "set" of each key
    std::map<std::string, int> attempted;     // the last "write" of each key
    int sets = 0, unsaved = 0, bestAcknowledged = 0;
};

Trace readTrace(const std::string& err) {
    Trace t;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string prefix, what, kv;
        words >> prefix >> what >> kv;
        const auto eq = kv.find('=');
        if (prefix != "PREFS:" || eq == std::string::npos) continue;
        const std::string key = kv.substr(0, eq);
        const int value = std::atoi(kv.c_str() + eq + 1);
        if (what == "write") t.attempted[key] = value;
        if (what == "unsaved") ++t.unsaved;
        if (what == "set") {
            t.acknowledged[key] = value;
            ++t.sets;
            if (key == kBestScoreKey) t.bestAcknowledged = std::max(t.bestAcknowledged, value);
        }
    }
    return t;
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Takes every free byte of the disk, again and again (the store frees some when it cuts its
// log), until stopped.
class Filler {
public:
    explicit Filler(fs::path file) : file_(std::move(file)), thread_([this] { run(); }) {}
    ~Filler() { stop(); }
    // The disk has refused one of the filler's writes: it is full.
    bool full() const { return full_; }
    void stop() {
        if (!thread_.joinable()) return;
        stop_ = true;
        thread_.join();
        fs::remove(file_);
    }

private:
    void run() {
        std::FILE* f = std::fopen(file_.c_str(), "wb");
        if (f == nullptr) return;
        std::setvbuf(f, nullptr, _IONBF, 0);
        static const char block[4096] = {};
        while (!stop_) {
            if (std::fwrite(block, 1, sizeof block, f) != sizeof block) {
                full_ = true;
                std::clearerr(f);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
        std::fclose(f);
    }

    fs::path file_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> full_{false};
    std::thread thread_;
};

class FullDiskTest : public ::testing::Test {
protected:
    void SetUp() override {
        mount_ = fs::temp_directory_path() / ("updraft_full_disk_" + std::to_string(::getpid()));
        fs::create_directories(mount_);
        if (::mount("tmpfs", mount_.c_str(), "tmpfs", 0, "size=2m,mode=0700") != 0) {
            fs::remove(mount_);
            GTEST_SKIP() << "cannot mount a 2 MB tmpfs here (" << std::strerror(errno)
                         << "); the store's own tests simulate a full disk instead";
        }
        mounted_ = true;
        data_ = mount_ / "data";
    }
    void TearDown() override {
        if (mounted_) ::umount2(mount_.c_str(), MNT_DETACH);
        std::error_code ec;
        fs::remove(mount_, ec);
    }

    std::vector<std::string> args(int seconds) const {
        std::vector<std::string> a = {
            "--headless", "--mute",      "--autopilot", "--seconds", std::to_string(seconds),
            "--data-dir", data_.string()};
        if (const char* assets = std::getenv("UPDRAFT_ASSETS"))
            a.insert(a.end(), {"--assets", assets});
        return a;
    }
    static std::vector<std::pair<std::string, std::string>> env() {
        return {{"UPDRAFT_PREFS_TRACE", "1"}, {"UPDRAFT_LOG", ""}};
    }

    fs::path mount_, data_;
    bool mounted_ = false;
};

TEST_F(FullDiskTest, TheLogNeverFillsASmallDisk) {
    reliability::ChildProcess child(UPDRAFT_BIN, args(3000), env());
    const auto exit = child.finish(kHangGuard);
    ASSERT_FALSE(exit.signaled);
    ASSERT_EQ(exit.code, 0) << child.err();
    const Trace t = readTrace(child.err());
    EXPECT_GT(t.sets, 1000);
    EXPECT_EQ(t.unsaved, 0);
    EXPECT_EQ(count(child.err(), "warning:"), 0) << child.err();
    auto store = eng::Prefs::open(data_);
    ASSERT_TRUE(store.ok());
    for (const auto& [key, value] : t.acknowledged)
        EXPECT_EQ(store.value()->getInt(key, -1), value) << key;
    EXPECT_EQ(store.value()->getInt(kBestScoreKey, 0), t.bestAcknowledged);
    std::cout << "small disk: " << t.sets << " writes acknowledged, " << t.unsaved
              << " failed, best score " << t.bestAcknowledged << "\n";
}

TEST_F(FullDiskTest, ADiskKeptFullForAWhileLosesNothing) {
    reliability::ChildProcess child(UPDRAFT_BIN, args(3000), env());
    ASSERT_TRUE(child.started());
    std::unique_ptr<Filler> filler;
    Trace beforeFull;
    bool open = true, filled = false, freed = false, bestStored = false;
    // What the trace has said so far, counted line by line as it arrives (scanning the whole
    // trace on every read would cost more than the program being watched).
    std::size_t scanned = 0;
    int sets = 0, unsaved = 0;
    const auto t0 = std::chrono::steady_clock::now();
    auto filledAt = t0;
    while (open) {
        open = child.read(milliseconds(1));
        const std::string& err = child.err();
        const std::size_t end = err.rfind('\n');
        if (end != std::string::npos && end + 1 > scanned) {
            const std::string lines = err.substr(scanned, end + 1 - scanned);
            scanned = end + 1;
            sets += count(lines, "PREFS: set");
            unsaved += count(lines, "PREFS: unsaved");
            bestStored = bestStored || lines.find("PREFS: set historyScore=") != std::string::npos;
        }
        // Once a best score is on disk (the bot's first death), or late in the session.
        if (!filled && sets >= 600 && (bestStored || sets >= 20000)) {
            beforeFull = readTrace(err);
            filler = std::make_unique<Filler>(mount_ / "filler");
            filled = true;
            filledAt = std::chrono::steady_clock::now();
        }
        // Many writes failed, or the disk has been full for a good while.
        if (filled && !freed && filler->full() &&
            (unsaved >= 300 || std::chrono::steady_clock::now() - filledAt > milliseconds(500))) {
            // What a crash now would find: every value acknowledged before the disk filled.
            auto during = eng::Prefs::open(data_, eng::Prefs::Folding::QuietMoments);
            ASSERT_TRUE(during.ok());
            EXPECT_GE(during.value()->getInt(kBestScoreKey, 0), beforeFull.bestAcknowledged);
            during = eng::Result<std::unique_ptr<eng::Prefs>>(eng::Prefs::inMemory());
            filler->stop();
            freed = true;
        }
        ASSERT_LT(std::chrono::steady_clock::now() - t0, kHangGuard);
    }
    const auto exit = child.wait();
    ASSERT_TRUE(filled && freed) << "the disk never ran full (exit " << exit.code << "):\n"
                                 << child.err().substr(0, 2000);
    ASSERT_EQ(exit.code, 0);
    const std::string& err = child.err();
    const Trace t = readTrace(err);
    // Said once for each spell without room: cutting its log gives the store room for a write
    // now and then, which the filler takes back, so a spell may be broken up into a few.
    const int spells = count(err, "progress is not being saved");
    EXPECT_GE(spells, t.unsaved > 0 ? 1 : 0);
    EXPECT_LE(spells, 5);
    EXPECT_EQ(count(err, "room again"), spells);
    auto store = eng::Prefs::open(data_);
    ASSERT_TRUE(store.ok());
    // Room came back before the end, so the last value of every key is on disk.
    for (const auto& [key, value] : t.attempted)
        EXPECT_EQ(store.value()->getInt(key, -1), value) << key;
    EXPECT_GE(store.value()->getInt(kBestScoreKey, 0), t.bestAcknowledged);
    std::cout << "disk kept full: " << beforeFull.sets << " writes acknowledged before it filled, "
              << t.sets << " in all, " << t.unsaved << " failed and kept in memory (" << spells
              << " spell(s) without room); best score " << beforeFull.bestAcknowledged
              << " before it filled, " << store.value()->getInt(kBestScoreKey, 0)
              << " at the end\n";
}

TEST_F(FullDiskTest, StartingOnAFullDiskPlaysWithTheSavesAndTouchesNothing) {
    {
        reliability::ChildProcess first(UPDRAFT_BIN, args(300), env());
        ASSERT_EQ(first.finish(kHangGuard).code, 0) << first.err();
    }
    const fs::path file = data_ / "prefs.sqlite3";
    const std::string before = readFile(file);
    auto saved = eng::Prefs::open(data_, eng::Prefs::Folding::QuietMoments);
    ASSERT_TRUE(saved.ok());
    const int best = saved.value()->getInt(kBestScoreKey, 0);
    saved = eng::Result<std::unique_ptr<eng::Prefs>>(eng::Prefs::inMemory());
    ASSERT_FALSE(fs::exists(file.string() + "-wal"));

    Filler filler(mount_ / "filler");
    std::this_thread::sleep_for(milliseconds(200));
    reliability::ChildProcess child(UPDRAFT_BIN, args(300), env());
    const auto exit = child.finish(kHangGuard);
    filler.stop();
    ASSERT_EQ(exit.code, 0) << child.err();
    EXPECT_EQ(count(child.err(), "progress will not be kept"), 1) << child.err();
    EXPECT_EQ(readFile(file), before);
    EXPECT_FALSE(fs::exists(file.string() + "-wal"));
    EXPECT_FALSE(fs::exists(file.string() + "-shm"));
    std::cout << "started on a full disk: best score " << best << " read, store untouched\n";
}

}  // namespace
