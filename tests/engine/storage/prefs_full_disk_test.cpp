// The store on a disk that fills up (tests/engine/storage/full_disk_vfs.h): nothing that was
// acknowledged is lost, values that could not be written are written once there is room (or
// at close), the player is told once, and a store found on a full disk is read untouched.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/storage/prefs.h"
#include "tests/engine/storage/full_disk_vfs.h"
#include "tests/engine/storage/store_files.h"

namespace {

namespace fs = std::filesystem;
using eng::Prefs;
using test::readFile;

constexpr std::int64_t kRoomy = 64 << 20;

int lines(const std::string& text, const std::string& containing) {
    int n = 0;
    for (std::size_t at = text.find(containing); at != std::string::npos;
         at = text.find(containing, at + 1))
        ++n;
    return n;
}

class PrefsFullDiskTest : public ::testing::Test {
protected:
    PrefsFullDiskTest() {
        std::string tmpl = (fs::path(::testing::TempDir()) / "prefs-full-XXXXXX").string();
        if (::mkdtemp(tmpl.data()) != nullptr) dir_ = tmpl;
    }
    ~PrefsFullDiskTest() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Quiet moments only: no thread folds behind the test's back.
    std::unique_ptr<Prefs> open() {
        auto r = Prefs::open(dir_, Prefs::Folding::QuietMoments);
        EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().message);
        return r.ok() ? std::move(r).value() : nullptr;
    }
    // Closed and opened again: the log is gone, so the next write needs new room on the disk
    // (a folded log is reused in place and takes none).
    void reopen(std::unique_ptr<Prefs>& p) {
        p.reset();
        p = open();
        ASSERT_TRUE(p);
    }
    fs::path file() const { return dir_ / "prefs.sqlite3"; }
    bool exists(const char* suffix) const { return fs::exists(file().string() + suffix); }

    fs::path dir_;
    test::FullDiskVfs disk_{kRoomy};
};

// The log fills what little room there is; a write that meets the full disk folds it, cuts it
// to nothing and goes through. Nobody needs to hear of it.
TEST_F(PrefsFullDiskTest, ALogThatFillsTheDiskIsFoldedAndTheWriteGoesThrough) {
    auto p = open();
    ASSERT_TRUE(p);
    p->setInt("historyScore", 10);
    // Room for a couple of dozen pages more, fewer than the log may hold before it is folded
    // anyway (the browser's bound is small).
    disk_.setFree(std::min(24, Prefs::kMaxLogFrames / 2) * 4120);
    ::testing::internal::CaptureStderr();
    for (int i = 1; i <= 300; ++i) p->setInt("gamemoney", i);
    p->setInt("historyScore", 20);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_GT(disk_.refusals(), 0) << "the disk never filled: the test shows nothing";
    EXPECT_EQ(log, "");
    EXPECT_EQ(p->unsavedCount(), 0u);
    p.reset();
    disk_.setFree(kRoomy);
    p = open();
    EXPECT_EQ(p->getInt("gamemoney", 0), 300);
    EXPECT_EQ(p->getInt("historyScore", 0), 20);
}

// Something else filled the disk: values wait in memory, with one warning, and go to disk with
// the next write once there is room; the values saved before stay as they were meanwhile.
TEST_F(PrefsFullDiskTest, ValuesWaitForRoomWithOneWarning) {
    auto p = open();
    ASSERT_TRUE(p);
    p->setInt("historyScore", 500);
    p->setInt("gamemoney", 7);
    reopen(p);
    disk_.setFree(0);
    ::testing::internal::CaptureStderr();
    p->setInt("historyScore", 900);
    for (int i = 8; i < 40; ++i) p->setInt("gamemoney", i);
    p->setBool("isSoundOn", false);
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(lines(log, "\n"), 1) << log;
    EXPECT_EQ(lines(log, "progress is not being saved"), 1) << log;
    EXPECT_EQ(p->unsavedCount(), 3u);
    EXPECT_EQ(p->getInt("historyScore", 0), 900);

    {  // what a crash now would leave: the values saved before the disk filled
        auto r = Prefs::open(dir_, Prefs::Folding::QuietMoments);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.value()->getInt("historyScore", 0), 500);
        EXPECT_EQ(r.value()->getInt("gamemoney", 0), 7);
    }

    disk_.setFree(kRoomy);
    ::testing::internal::CaptureStderr();
    p->setInt("skillCount", 1);
    log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(lines(log, "room again"), 1) << log;
    EXPECT_EQ(p->unsavedCount(), 0u);
    p.reset();
    p = open();
    EXPECT_EQ(p->getInt("historyScore", 0), 900);
    EXPECT_EQ(p->getInt("gamemoney", 0), 39);
    EXPECT_FALSE(p->getBool("isSoundOn", true));
    EXPECT_EQ(p->getInt("skillCount", 0), 1);
}

// Room came back, but no set followed: a quiet moment saves, and so does closing.
TEST_F(PrefsFullDiskTest, WaitingValuesAreSavedAtAQuietMomentAndAtClose) {
    for (bool quietMoment : {true, false}) {
        SCOPED_TRACE(quietMoment ? "quiet moment" : "close");
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        disk_.setFree(kRoomy);
        auto p = open();
        ASSERT_TRUE(p);
        p->setInt("gamemoney", 1);
        reopen(p);
        disk_.setFree(0);
        ::testing::internal::CaptureStderr();
        p->setInt("gamemoney", 2);
        disk_.setFree(kRoomy);
        if (quietMoment) {
            p->useQuietMoment();
            EXPECT_EQ(p->unsavedCount(), 0u);
        }
        p.reset();
        ::testing::internal::GetCapturedStderr();
        p = open();
        EXPECT_EQ(p->getInt("gamemoney", 0), 2);
    }
}

// Still no room at close: the player hears what was not saved, and the store keeps what it had.
TEST_F(PrefsFullDiskTest, ClosingWithoutRoomSaysWhatIsLost) {
    auto p = open();
    ASSERT_TRUE(p);
    p->setInt("historyScore", 300);
    reopen(p);
    disk_.setFree(0);
    ::testing::internal::CaptureStderr();
    p->setInt("historyScore", 400);
    p.reset();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(lines(log, "1 value(s) could not be saved"), 1) << log;
    disk_.setFree(kRoomy);
    p = open();
    EXPECT_EQ(p->getInt("historyScore", 0), 300);
}

// Starting on a full disk: the saves are read, progress is kept in memory only (said once),
// and the folder is left exactly as it was.
TEST_F(PrefsFullDiskTest, StartingOnAFullDiskReadsTheSavesAndTouchesNothing) {
    {
        auto p = open();
        ASSERT_TRUE(p);
        p->setInt("historyScore", 1234);
        p->setBool("s_showTeach", true);
    }
    ASSERT_FALSE(exists("-wal"));  // closed cleanly: folded, log gone
    const std::string before = readFile(file());
    disk_.setFree(0);
    ::testing::internal::CaptureStderr();
    auto p = open();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->getInt("historyScore", 0), 1234);
    EXPECT_TRUE(p->getBool("s_showTeach", false));
    p->setInt("historyScore", 2000);
    p->setInt("gamemoney", 5);
    EXPECT_EQ(p->getInt("historyScore", 0), 2000);
    EXPECT_EQ(p->unsavedCount(), 2u);
    p.reset();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(lines(log, "\n"), 1) << log;
    EXPECT_EQ(lines(log, "the disk is full"), 1) << log;
    EXPECT_EQ(lines(log, "progress will not be kept"), 1) << log;
    EXPECT_EQ(readFile(file()), before);
    EXPECT_FALSE(exists("-wal"));
    EXPECT_FALSE(exists("-shm"));
}

TEST_F(PrefsFullDiskTest, StartingANewStoreOnAFullDiskLeavesNoFile) {
    disk_.setFree(0);
    ::testing::internal::CaptureStderr();
    auto p = open();
    ASSERT_TRUE(p);
    p->setInt("gamemoney", 3);
    EXPECT_EQ(p->getInt("gamemoney", 0), 3);
    EXPECT_EQ(p->unsavedCount(), 1u);
    p.reset();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(lines(log, "progress will not be kept"), 1) << log;
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_FALSE(exists("-wal"));
    EXPECT_FALSE(exists("-shm"));
}

}  // namespace
