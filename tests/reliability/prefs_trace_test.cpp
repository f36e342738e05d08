// The settings store's write trace (UPDRAFT_PREFS_TRACE), which the kill tests read: a line
// before each commit and one after it, for stores on disk only, and nothing unless asked for.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/storage/prefs.h"

namespace {

namespace fs = std::filesystem;

class PrefsTraceTest : public ::testing::Test {
protected:
    PrefsTraceTest() {
        // The name is the same for all tests of one process, so the directory is removed before
        // each test as well as after it; a run that broke off leaves nothing for the next.
        dir = fs::temp_directory_path() / ("updraft_prefs_trace_" + std::to_string(::getpid()));
        fs::remove_all(dir);
    }
    ~PrefsTraceTest() override {
        ::unsetenv("UPDRAFT_PREFS_TRACE");
        fs::remove_all(dir);
    }

    // An empty optional removes the variable, while "" sets it to an empty value. These are
    // different states of the environment, and the tests need both.
    static void setTrace(std::optional<const char*> value) {
        if (value) {
            ::setenv("UPDRAFT_PREFS_TRACE", *value, 1);
        } else {
            ::unsetenv("UPDRAFT_PREFS_TRACE");
        }
    }

    // What two sets print on stderr, on a store opened in dir.
    std::string twoSets() {
        ::testing::internal::CaptureStderr();
        {
            // The store lives in an inner block, so it is closed before the capture ends and the
            // directory can be opened again afterwards.
            auto store = eng::Prefs::open(dir);
            EXPECT_TRUE(store.ok());
            if (store.ok()) {
                store.value()->setInt("gamemoney", 35);
                // A bool is traced as a number: false appears as isSoundOn=0.
                store.value()->setBool("isSoundOn", false);
            }
        }
        return ::testing::internal::GetCapturedStderr();
    }

    fs::path dir;
};

TEST_F(PrefsTraceTest, TracesEachWriteBeforeAndAfterItsCommitWhenAskedFor) {
    setTrace("1");
    EXPECT_EQ(twoSets(),
              "PREFS: write gamemoney=35\nPREFS: set gamemoney=35\n"
              "PREFS: write isSoundOn=0\nPREFS: set isSoundOn=0\n");
    // Opened anew on the same directory, so the 35 comes from what was written to disk and not
    // from the first store's memory.
    auto reopened = eng::Prefs::open(dir);
    ASSERT_TRUE(reopened.ok());
    EXPECT_EQ(reopened.value()->getInt("gamemoney", 0), 35) << "the traced value is the stored one";
}

TEST_F(PrefsTraceTest, PrintsNothingUnlessTheVariableIsSet) {
    for (std::optional<const char*> value :
         {std::optional<const char*>(), std::optional<const char*>(""),
          std::optional<const char*>("0")}) {
        SCOPED_TRACE(value ? *value : "(unset)");
        setTrace(value);
        EXPECT_EQ(twoSets(), "");
    }
}

// The trace is switched on here, so the silence can only come from the store being in memory.
TEST_F(PrefsTraceTest, AStoreInMemoryIsNeverTraced) {
    setTrace("1");
    ::testing::internal::CaptureStderr();
    eng::Prefs::inMemory()->setInt("gamemoney", 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
