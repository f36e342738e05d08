// Sets through the side file (prefs.sqlite3-sets): in the file when the set returns, in the
// store once the store's thread has written them, taken over from a killed session at the next
// open (torn and stale copies never misread), a foreign file moved aside, and the direct way
// wherever the side file cannot take a set.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/storage/prefs.h"
#include "tests/engine/storage/held_lock.h"
#include "tests/engine/storage/side_file_bytes.h"
#include "tests/engine/storage/store_files.h"
#include "tests/engine/storage/store_sql.h"

namespace {

namespace fs = std::filesystem;
using eng::Prefs;
using test::kThreads;
using test::readFile;
using test::SideCopy;
using test::SideFileImage;

int lines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

class PrefsSideFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!kThreads) GTEST_SKIP() << "no threads: every set is written directly";
        std::string tmpl = (fs::path(::testing::TempDir()) / "prefs-sets-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::unique_ptr<Prefs> open(Prefs::Folding folding = Prefs::Folding::Thread) {
        auto r = Prefs::open(dir_, folding);
        EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().message);
        return r.ok() ? std::move(r).value() : nullptr;
    }
    fs::path file() const { return dir_ / "prefs.sqlite3"; }
    fs::path side() const { return dir_ / "prefs.sqlite3-sets"; }
    std::optional<int> stored(const std::string& key) const {
        return test::storedValue(file(), key);
    }
    std::vector<fs::path> aside() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir_)) {
            if (e.path().filename().string().starts_with("prefs.sqlite3-sets.broken-"))
                out.push_back(e.path());
        }
        return out;
    }
    // A store holding gamemoney = 10 whose mark says the side file's values up to 100 are in it.
    void storeMarkedAt100() {
        fs::remove_all(dir_);
        {
            auto p = open(Prefs::Folding::QuietMoments);
            ASSERT_TRUE(p);
            p->setInt("gamemoney", 10);
        }
        test::execSql(file(), "INSERT OR REPLACE INTO prefs_sets (id, applied) VALUES (1, 100)");
    }

    fs::path dir_;
};

TEST_F(PrefsSideFileTest, ASetIsInTheSideFileWhenItReturnsAndInTheStoreOnceSettled) {
    auto p = open();
    ASSERT_TRUE(p);
    int heard = 0;
    p->setWriteObserver([&] { ++heard; });
    p->setInt("gamemoney", 35);
    p->setBool("isSoundOn", false);
    // Read from the file, not the store: what a kill right now would leave.
    const auto money = test::sideValue(side(), "gamemoney");
    const auto sound = test::sideValue(side(), "isSoundOn");
    ASSERT_TRUE(money && sound);
    EXPECT_EQ(money->value, 35);
    EXPECT_EQ(money->kind, 0);
    EXPECT_EQ(sound->value, 0);
    EXPECT_EQ(sound->kind, 1);
    EXPECT_GT(sound->seq, money->seq);
    p->setInt("gamemoney", 36);
    EXPECT_EQ(test::sideValue(side(), "gamemoney")->value, 36);
    EXPECT_EQ(heard, 3) << "every set is complete on disk when it returns";

    p->settle();
    EXPECT_EQ(stored("gamemoney"), 36);
    EXPECT_EQ(stored("isSoundOn"), 0);
    EXPECT_EQ(test::queryColumn(file(), "SELECT applied FROM prefs_sets"),
              std::vector<std::string>{std::to_string(test::sideValue(side(), "gamemoney")->seq)});
    EXPECT_EQ(heard, 3) << "the thread's writes change no value the caller lacks";
    EXPECT_EQ(p->unsavedCount(), 0u);

    p.reset();
    EXPECT_FALSE(fs::exists(side())) << "closed with every value in the store";
    EXPECT_FALSE(fs::exists(file().string() + "-wal"));
    p = open();
    EXPECT_EQ(p->getInt("gamemoney", 0), 36);
    EXPECT_FALSE(p->getBool("isSoundOn", true));
}

// What a session killed at some moment leaves in the side file, beside a store that holds
// gamemoney = 10 and whose mark is 100.
struct LeftBehind {
    const char* name;
    std::function<void(SideFileImage&)> make;
    int money;   // what gamemoney reads after the next open, and what the store then holds
    bool warns;  // about damaged slots
};

TEST_F(PrefsSideFileTest, WhatAKilledSessionLeftIsAppliedAtTheNextOpen) {
    const SideCopy money42{"gamemoney", 0, 42, 101};
    const SideCopy money43{"gamemoney", 0, 43, 102};
    const LeftBehind cases[] = {
        {"a value newer than the store's", [&](SideFileImage& f) { f.put(0, 0, money42); }, 42,
         false},
        {"the newer copy torn: the one before it",
         [&](SideFileImage& f) { f.put(0, 0, money42).put(0, 1, money43).tear(0, 1); }, 42, false},
        {"a first copy torn beside a blank one: the store's",
         [&](SideFileImage& f) { f.put(0, 1, money42).tear(0, 1); }, 10, false},
        {"both copies torn: the store's",
         [&](SideFileImage& f) { f.put(0, 0, money42).put(0, 1, money43).tear(0, 0).tear(0, 1); },
         10, true},
        {"older than the store's mark (left stale by a power cut): the store's",
         [&](SideFileImage& f) {
             f.put(0, 0, {"gamemoney", 0, 42, 99});
         },
         10, false},
        {"a checksum over a kind that does not exist: the store's",
         [&](SideFileImage& f) {
             f.put(0, 0, money42);
             f.bytes()[SideFileImage::copyAt(0, 0) + 12] = 7;
             f.reseal(0, 0);
         },
         10, false},
        {"the key in two slots: the newer",
         [&](SideFileImage& f) {
             f.put(0, 0, money43).put(9, 1, {"gamemoney", 0, 44, 103});
         },
         44, false},
        {"a boolean set last",
         [&](SideFileImage& f) {
             f.put(3, 1, {"gamemoney", 1, 1, 101});
         },
         1, false},
        {"nothing", [](SideFileImage&) {}, 10, false},
    };
    for (Prefs::Folding folding : {Prefs::Folding::Thread, Prefs::Folding::QuietMoments}) {
        for (const LeftBehind& c : cases) {
            SCOPED_TRACE(std::string(c.name) +
                         (folding == Prefs::Folding::Thread ? ", thread" : ", quiet moments"));
            storeMarkedAt100();
            SideFileImage image;
            c.make(image);
            image.writeTo(side());
            std::uint64_t newest = 100;  // the store's mark
            for (const SideCopy& left : test::readSideFile(side()))
                newest = std::max(newest, left.seq);

            ::testing::internal::CaptureStderr();
            auto p = open(folding);
            const std::string log = ::testing::internal::GetCapturedStderr();
            ASSERT_TRUE(p);
            EXPECT_EQ(p->getInt("gamemoney", -1), c.money);
            EXPECT_EQ(log.find("damaged slot") != std::string::npos, c.warns) << log;
            EXPECT_EQ(lines(log), c.warns ? 1 : 0) << log;
            EXPECT_EQ(stored("gamemoney"), c.money) << "written into the store at the open";
            EXPECT_TRUE(test::readSideFile(side()).empty()) << "the side file starts over";
            if (folding == Prefs::Folding::Thread) {
                p->setInt("historyScore", 5);
                const auto next = test::sideValue(side(), "historyScore");
                ASSERT_TRUE(next);
                EXPECT_GT(next->seq, newest) << "numbered after everything seen before";
            }
            p.reset();
            EXPECT_FALSE(fs::exists(side()));
            EXPECT_EQ(stored("gamemoney"), c.money);
            EXPECT_TRUE(aside().empty());
        }
    }
}

TEST_F(PrefsSideFileTest, ABlankSideFileIsTakenWithoutAWord) {
    // Longer than ours too: cut to size, or the next open would move it aside as foreign.
    for (std::size_t size :
         {std::size_t{0}, std::size_t{100}, SideFileImage::kSize, 2 * SideFileImage::kSize}) {
        SCOPED_TRACE(size);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        std::ofstream(side(), std::ios::binary) << std::string(size, '\0');
        ::testing::internal::CaptureStderr();
        auto p = open();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        ASSERT_TRUE(p);
        p->setInt("gamemoney", 3);
        EXPECT_EQ(test::sideValue(side(), "gamemoney")->value, 3);
        EXPECT_EQ(fs::file_size(side()), SideFileImage::kSize);
    }
}

// Sequence numbers near the top of their range come only from a damaged or hostile side file
// or store, beside a store holding gamemoney = 10. A copy out of range is not valid; beside a
// blank copy it reads as a first write cut short, without a warning.
struct HighNumbers {
    const char* name;
    std::uint64_t mark;  // the store's
    std::uint64_t seq;   // of a copy gamemoney = 42 (0: none)
    int money;           // what gamemoney then reads (10: the copy is not valid)
    std::uint64_t next;  // the number of the next set (1: the numbers started over)
};

TEST_F(PrefsSideFileTest, NumbersNearTheirLimitStartOverWithEveryValueKept) {
    constexpr std::uint64_t kHalf = test::kMaxSeq / 2;
    const HighNumbers cases[] = {
        {"a copy below the half of the range", 100, kHalf, 42, kHalf + 1},
        {"a copy above it", 100, kHalf + 1, 42, 1},
        {"a copy at the largest number", 100, test::kMaxSeq, 42, 1},
        {"a copy beyond it (would wrap to 0 on the next set)", 100, ~std::uint64_t{0}, 10, 101},
        {"a copy beyond the store's signed mark", 100, test::kMaxSeq + 1, 10, 101},
        {"the store's mark at the largest number", test::kMaxSeq, 0, 10, 1},
    };
    for (const HighNumbers& c : cases) {
        SCOPED_TRACE(c.name);
        storeMarkedAt100();
        test::execSql(file(), ("UPDATE prefs_sets SET applied = " +
                               std::to_string(static_cast<std::int64_t>(c.mark)))
                                  .c_str());
        SideFileImage image;
        if (c.seq != 0) image.put(0, 0, {"gamemoney", 0, 42, c.seq});
        image.writeTo(side());

        ::testing::internal::CaptureStderr();
        auto p = open();
        const std::string log = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(p);
        EXPECT_EQ(p->getInt("gamemoney", 0), c.money);
        EXPECT_EQ(stored("gamemoney"), c.money);
        const bool restarted = c.next == 1;
        EXPECT_EQ(log.find("numbering starts over") != std::string::npos, restarted) << log;
        EXPECT_EQ(lines(log), restarted ? 1 : 0) << log;

        p->setInt("historyScore", 5);
        p->setInt("historyScore", 6);
        // A valid copy, as a kill right now would leave it, numbered after the store's mark.
        const auto inFile = test::sideValue(side(), "historyScore");
        ASSERT_TRUE(inFile);
        EXPECT_EQ(inFile->value, 6);
        EXPECT_EQ(inFile->seq, c.next + 1);
        p->settle();
        EXPECT_EQ(stored("historyScore"), 6);
        EXPECT_EQ(test::queryColumn(file(), "SELECT applied FROM prefs_sets"),
                  std::vector<std::string>{std::to_string(c.next + 1)});
        p.reset();
        p = open();  // (after the first case, its numbers past the half start over here)
        EXPECT_EQ(p->getInt("historyScore", 0), 6);
        EXPECT_EQ(p->getInt("gamemoney", 0), c.money);
    }
}

struct Foreign {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* reason;  // part of the warning
};

TEST_F(PrefsSideFileTest, AForeignSideFileIsMovedAsideWithAWarningNamingIt) {
    const auto writeBytes = [](const fs::path& f, std::string bytes) {
        std::ofstream(f, std::ios::binary) << bytes;
    };
    const Foreign cases[] = {
        {"garbage of the right size",
         [&](const fs::path& f) { writeBytes(f, std::string(SideFileImage::kSize, 'x')); },
         "no magic"},
        {"a short file", [&](const fs::path& f) { writeBytes(f, "not ours"); }, "size 8 bytes"},
        {"a damaged header",
         [&](const fs::path& f) {
             SideFileImage image;
             image.bytes()[12] ^= 1;
             writeBytes(f, image.bytes());
         },
         "damaged header"},
        {"a newer format",
         [&](const fs::path& f) {
             SideFileImage image;
             image.bytes()[8] = 2;
             writeBytes(f, image.resealHeader().bytes());
         },
         "format 2"},
        {"a directory", [](const fs::path& f) { fs::create_directory(f); }, "not a regular file"},
    };
    for (const Foreign& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        c.make(side());
        const bool isFile = fs::is_regular_file(side());
        const std::string before = isFile ? readFile(side()) : "";

        ::testing::internal::CaptureStderr();
        auto p = open();
        const std::string log = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(p);
        const auto moved = aside();
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_EQ(lines(log), 1) << log;
        EXPECT_NE(log.find(side().string()), std::string::npos) << log;
        EXPECT_NE(log.find(c.reason), std::string::npos) << log;
        EXPECT_NE(log.find("moved aside to " + moved[0].filename().string()), std::string::npos)
            << log;
        if (isFile) {
            EXPECT_EQ(readFile(moved[0]), before) << "the moved file was changed";
        }

        p->setInt("gamemoney", 12);
        EXPECT_EQ(test::sideValue(side(), "gamemoney")->value, 12) << "a fresh side file";
        p.reset();
        ::testing::internal::CaptureStderr();
        p = open();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(p->getInt("gamemoney", 0), 12);
    }
}

struct Direct {
    const char* name;
    Prefs::Folding folding;
    bool holdSideFile;  // as another process of ours would
    std::string key;
    bool throughSideFile;
};

TEST_F(PrefsSideFileTest, SetsGoDirectlyWhereTheSideFileCannotTakeThem) {
    const Direct cases[] = {
        {"another process holds the side file", Prefs::Folding::Thread, true, "gamemoney", false},
        {"a key too long for a slot", Prefs::Folding::Thread, false, std::string(45, 'k'), false},
        {"a key that just fits", Prefs::Folding::Thread, false, std::string(44, 'k'), true},
        {"no thread asked for", Prefs::Folding::QuietMoments, false, "gamemoney", false},
    };
    for (const Direct& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        std::optional<test::HeldLock> held;
        if (c.holdSideFile) {
            held.emplace(side());
            ASSERT_TRUE(held->held());
        }
        auto p = open(c.folding);
        ASSERT_TRUE(p);
        p->setInt(c.key, 77);
        const auto inSideFile = test::sideValue(side(), c.key);
        EXPECT_EQ(inSideFile.has_value(), c.throughSideFile);
        if (!c.throughSideFile) {
            EXPECT_EQ(stored(c.key), 77) << "committed before the set returned";
        }
        if (c.folding == Prefs::Folding::QuietMoments) {
            EXPECT_FALSE(fs::exists(side()));
        }
        if (c.holdSideFile) {
            EXPECT_EQ(readFile(side()), "") << "another's side file is left alone";
        }
        p.reset();
        EXPECT_EQ(open(c.folding)->getInt(c.key, 0), 77);
    }
}

TEST_F(PrefsSideFileTest, AKeyBeyondTheLastSlotGoesDirectly) {
    auto p = open();
    ASSERT_TRUE(p);
    for (int i = 0; i < SideFileImage::kSlots; ++i) p->setInt("k" + std::to_string(i), i);
    p->setInt("one too many", 1);
    EXPECT_EQ(stored("one too many"), 1);
    EXPECT_FALSE(test::sideValue(side(), "one too many"));
    EXPECT_EQ(test::readSideFile(side()).size(), static_cast<std::size_t>(SideFileImage::kSlots));
    p.reset();
    p = open();
    for (int i = 0; i < SideFileImage::kSlots; ++i)
        EXPECT_EQ(p->getInt("k" + std::to_string(i), -1), i);
    EXPECT_EQ(p->getInt("one too many", 0), 1);
}

// Another process of ours has the store open, with values still on their way in its side
// file: a store opened beside it reads them.
TEST_F(PrefsSideFileTest, AStoreOpenedBesideALiveOneReadsItsSideFile) {
    storeMarkedAt100();
    SideFileImage image;
    image.put(0, 0, {"gamemoney", 0, 42, 101});
    image.writeTo(side());
    test::HeldLock live(side());
    ASSERT_TRUE(live.held());
    auto p = open();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->getInt("gamemoney", 0), 42);
    EXPECT_EQ(stored("gamemoney"), 10) << "the live one's values are its own to write";
    p->setInt("gamemoney", 50);
    EXPECT_EQ(stored("gamemoney"), 50);
    p.reset();
    EXPECT_EQ(readFile(side()), image.bytes());
}

// The thread folds the log it writes: one batch after another would grow it without end.
TEST_F(PrefsSideFileTest, TheStoresThreadFoldsTheLogItWrites) {
    auto p = open();
    ASSERT_TRUE(p);
    std::uintmax_t largest = 0;
    for (int i = 0; i < 3 * Prefs::kFoldFrames; ++i) {
        p->setInt("gamemoney", i);
        p->settle();  // one batch each
        std::error_code ec;
        largest = std::max(largest, fs::file_size(file().string() + "-wal", ec));
    }
    // A frame is a 4096-byte page and a 24-byte header; the log's own header is 32 bytes.
    EXPECT_LE(largest, 32u + (Prefs::kFoldFrames + 4u) * (4096u + 24u));
    EXPECT_EQ(stored("gamemoney"), 3 * Prefs::kFoldFrames - 1);
}

// A store whose content turns out bad on the thread's write is replaced, as one found broken
// on a direct write is: moved aside, and a fresh one gets every value in memory.
TEST_F(PrefsSideFileTest, AStoreFoundBrokenOnWritingIsReplacedWithEveryValue) {
    for (Prefs::Folding folding : {Prefs::Folding::Thread, Prefs::Folding::QuietMoments}) {
        SCOPED_TRACE(folding == Prefs::Folding::Thread ? "thread" : "quiet moments");
        fs::remove_all(dir_);
        auto p = open(folding);
        ASSERT_TRUE(p);
        p->setInt("gamemoney", 1);
        p->setInt("historyScore", 900);
        p->useQuietMoment();  // folded: the log starts over with the table's page
        p->settle();
        // Damage that page in the log, and change the file from another connection so that
        // the store's connections read it again.
        const fs::path wal = file().string() + "-wal";
        std::string log = readFile(wal);
        ASSERT_GE(log.size(), 32u + 4120u);
        int damaged = 0;
        for (std::size_t at = 32; at + 4120 <= log.size(); at += 4120) {
            const unsigned page = static_cast<unsigned char>(log[at + 3]);
            if (page != 2) continue;
            std::fill(log.begin() + static_cast<long>(at + 24),
                      log.begin() + static_cast<long>(at + 4120), '\xee');
            ++damaged;
        }
        ASSERT_GT(damaged, 0);
        std::fstream(wal, std::ios::binary | std::ios::in | std::ios::out) << log;
        test::execSql(file(), "PRAGMA user_version = 7");

        ::testing::internal::CaptureStderr();
        p->setInt("gamemoney", 2);
        p->settle();
        p->setInt("gamemoney", 3);
        p->settle();
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("on writing; moved aside"), std::string::npos) << said;
        EXPECT_EQ(p->unsavedCount(), 0u);
        p.reset();
        p = open(folding);
        EXPECT_EQ(p->getInt("gamemoney", 0), 3);
        EXPECT_EQ(p->getInt("historyScore", 0), 900);
    }
}

}  // namespace
