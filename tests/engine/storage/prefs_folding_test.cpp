// The store's write-ahead log off the writing path when sets are written directly: folded by
// the store's thread, or at quiet moments (and at a bound) without it; a set allocating
// nothing, whichever way it goes; the saved-write observer. (The side file's own thread and
// its folds: prefs_side_file_test.cpp.)
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/storage/prefs.h"
#include "tests/engine/storage/held_lock.h"
#include "tests/engine/storage/store_files.h"
#include "tests/engine/storage/thread_allocations.h"

namespace {

namespace fs = std::filesystem;
using eng::Prefs;

constexpr const char* kKeys[] = {"gamemoney", "historyScore", "tiliCount", "wudiCount"};

// The WebAssembly build has no threads: Folding::Thread folds at quiet moments there.
using test::kThreads;
// The browser's bound folds the sets below by itself.
constexpr bool kBoundFolds = Prefs::kMaxLogFrames < Prefs::kFoldFrames + 48;

class PrefsFoldingTest : public ::testing::Test {
protected:
    PrefsFoldingTest() {
        std::string tmpl = (fs::path(::testing::TempDir()) / "prefs-fold-XXXXXX").string();
        if (::mkdtemp(tmpl.data()) != nullptr) dir_ = tmpl;
    }
    ~PrefsFoldingTest() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // directly: sets are committed as they come, the side file held as another process
    // would hold it.
    std::unique_ptr<Prefs> open(Prefs::Folding folding, bool directly = true) {
        held_.reset();
        fs::create_directories(dir_);
        if (directly) held_ = std::make_unique<test::HeldLock>(dir_ / "prefs.sqlite3-sets");
        auto r = Prefs::open(dir_, folding);
        EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().message);
        return r.ok() ? std::move(r).value() : nullptr;
    }
    std::uintmax_t logSize() const {
        std::error_code ec;
        const auto n = fs::file_size(dir_ / "prefs.sqlite3-wal", ec);
        return ec ? 0 : n;
    }
    // Sets values first, first + 1, ... over the keys.
    static void sets(Prefs& p, int first, int count) {
        for (int i = first; i < first + count; ++i) p.setInt(kKeys[i % std::size(kKeys)], i);
    }

    fs::path dir_;
    std::unique_ptr<test::HeldLock> held_;
};

// A log that was folded starts over: later sets overwrite its beginning instead of growing
// the file. Without a fold it grows by a page or so per set.
TEST_F(PrefsFoldingTest, AFoldedLogStartsOverAndEverySetIsKept) {
    struct Case {
        const char* name;
        Prefs::Folding folding;
        bool quietMoment;
        bool startsOver;
    };
    const Case cases[] = {
        {"thread", Prefs::Folding::Thread, false, kThreads || kBoundFolds},
        {"thread at a quiet moment", Prefs::Folding::Thread, true, true},
        {"quiet moments", Prefs::Folding::QuietMoments, true, true},
        {"quiet moments, none came", Prefs::Folding::QuietMoments, false, kBoundFolds},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        auto p = open(c.folding);
        ASSERT_TRUE(p);
        sets(*p, 0, Prefs::kFoldFrames + 8);
        if (c.quietMoment) p->useQuietMoment();
        // The folding thread waits for the writer to pause before it starts the log over.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        p->settle();
        const auto folded = logSize();
        sets(*p, Prefs::kFoldFrames + 8, 40);
        if (c.startsOver) {
            EXPECT_EQ(logSize(), folded);
        } else {
            EXPECT_GT(logSize(), folded + 30 * 4096);
        }
        p.reset();
        p = open(c.folding);
        ASSERT_TRUE(p);
        const int last = Prefs::kFoldFrames + 8 + 40 - 1;
        for (int k = 0; k < 4; ++k) {
            const int want = last - ((last - k) % 4);
            EXPECT_EQ(p->getInt(kKeys[k], -1), want) << kKeys[k];
        }
    }
}

// Without quiet moments the log is still bounded: a set folds it when it reaches the bound.
TEST_F(PrefsFoldingTest, TheLogIsBoundedWithoutQuietMoments) {
    auto p = open(Prefs::Folding::QuietMoments);
    ASSERT_TRUE(p);
    std::uintmax_t largest = 0;
    for (int round = 0; round < 3; ++round) {
        sets(*p, round * Prefs::kMaxLogFrames, Prefs::kMaxLogFrames);
        largest = std::max(largest, logSize());
    }
    // A frame is a 4096-byte page and a 24-byte header; the log's own header is 32 bytes.
    EXPECT_LE(largest, 32u + (Prefs::kMaxLogFrames + 2u) * (4096u + 24u));
    EXPECT_EQ(p->unsavedCount(), 0u);
}

TEST_F(PrefsFoldingTest, ASetAllocatesNothingOnTheCallingThread) {
    if (!test::countsAllocations()) GTEST_SKIP() << "a sanitizer owns malloc in this build";
    struct Case {
        const char* name;
        Prefs::Folding folding;
        bool directly;
    };
    const Case cases[] = {
        {"side file", Prefs::Folding::Thread, false},
        {"thread, written directly", Prefs::Folding::Thread, true},
        {"quiet moments", Prefs::Folding::QuietMoments, true},
    };
    for (const Case& c : cases) {
        fs::remove_all(dir_);
        auto p = open(c.folding, c.directly);
        ASSERT_TRUE(p);
        sets(*p, 0, 8);  // each key's first write prepares its statement (or takes its slot)
        p->setBool("isSoundOn", true);
        const std::uint64_t before = test::threadAllocations();
        for (int i = 0; i < 600; ++i) {
            p->setInt(kKeys[i % std::size(kKeys)], 100 + i);
            if (i % 50 == 0) p->setBool("isSoundOn", i % 100 == 0);
        }
        EXPECT_EQ(test::threadAllocations() - before, 0u) << c.name;
    }
}

TEST_F(PrefsFoldingTest, TheObserverHearsOfEveryWriteOnDisk) {
    auto p = open(Prefs::Folding::QuietMoments);
    ASSERT_TRUE(p);
    int heard = 0;
    p->setWriteObserver([&] { ++heard; });
    sets(*p, 0, 5);
    EXPECT_EQ(heard, 5);
    p->useQuietMoment();  // a fold changes the files too
    EXPECT_EQ(heard, 6);
    p->setWriteObserver({});
    sets(*p, 5, 2);
    EXPECT_EQ(heard, 6);

    auto memory = Prefs::inMemory();
    memory->setWriteObserver([&] { ++heard; });
    memory->setInt("gamemoney", 1);
    EXPECT_EQ(heard, 6) << "nothing of an in-memory store is ever on disk";
}

}  // namespace
