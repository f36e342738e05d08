/*
 * Runs Prefs through its public calls on real files in a temporary folder, covering defaults,
 * reopening, odd keys, damaged stores, failing writes, killed processes and the default folder.
 * The usual path is to set values, destroy the handle and open the folder again, so that the
 * second handle has to read what reached the disk. Other tests plant SQL rows, raw bytes or a side
 * file image before opening, then check the values, the warning on stderr and whether a file was
 * moved aside. Cases that need a kill or fewer rights fork a child and judge it by its exit
 * status.
 */
#include "engine/storage/prefs.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/engine/storage/held_lock.h"
#include "tests/engine/storage/side_file_bytes.h"
#include "tests/engine/storage/store_files.h"
#include "tests/engine/storage/store_sql.h"

namespace {

namespace fs = std::filesystem;
using eng::Prefs;
using test::execSql;
using test::kThreads;
using test::queryColumn;
using test::readFile;

// Replaces the whole file, so no tail of a longer earlier one stays behind. The stream closes on
// return, so a later open sees the bytes.
void writeFile(const fs::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Permission bits only, without the file type, so the result compares directly with octal modes. A
// path that cannot be examined gives 0, which matches neither 0600 nor 0700.
unsigned modeOf(const fs::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return 0;
    return st.st_mode & 0777;
}

// Matches on the prefix alone, since the rest of the name varies. The folder must exist, because
// this iterator throws otherwise, and the order of the result is unspecified.
std::vector<fs::path> brokenFiles(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().filename().string().starts_with("prefs.sqlite3.broken-"))
            out.push_back(e.path());
    }
    return out;
}

// Gives each test a private root_. dir_ is only a path after SetUp: either Prefs::open creates the
// folder or a test that plants files creates it first.
class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so the template has to be a writable
        // string, and afterwards it holds the real name.
        std::string tmpl = (fs::path(::testing::TempDir()) / "prefs-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl;
        dir_ = root_ / "data";
    }
    void TearDown() override {
        std::error_code ec;
        // Tests take rights away from the folder or the file. The owner's rights come back first,
        // since entries cannot normally be removed from a folder without write permission.
        for (const auto& e : fs::recursive_directory_iterator(root_, ec)) {
            fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
        fs::remove_all(root_, ec);
    }

    // A failure is recorded without ending the test, as the fatal assertions work only in void
    // functions. The null result lets the test stop with its own ASSERT_TRUE.
    std::unique_ptr<Prefs> open() {
        auto r = Prefs::open(dir_);
        EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().message);
        return r.ok() ? std::move(r).value() : nullptr;
    }
    fs::path file() const { return dir_ / "prefs.sqlite3"; }

    fs::path root_;
    // The folder passed to Prefs::open. A test may point it elsewhere below root_ before calling
    // open().
    fs::path dir_;
};

TEST_F(PrefsTest, FreshStoreReadsDefaults) {
    auto prefs = open();
    ASSERT_TRUE(prefs);
    EXPECT_EQ(prefs->getInt("tiliCount", 10), 10);
    EXPECT_TRUE(prefs->getBool("isSoundOn", true));
    EXPECT_FALSE(prefs->getBool("s_showTeach", false));
    // Reading with a default must not store that default, so the key is still absent after getInt.
    EXPECT_FALSE(prefs->has("tiliCount"));
    EXPECT_EQ(prefs->file(), file());
    EXPECT_TRUE(fs::exists(file()));
}

TEST_F(PrefsTest, FilesAreTheUsersOnly) {
    // Two missing levels, so that the parent as well as the store's own folder has to be created
    // with private rights.
    dir_ = root_ / "a" / "b";
    auto prefs = open();
    ASSERT_TRUE(prefs);
    prefs->setInt("k", 1);
    EXPECT_EQ(modeOf(root_ / "a"), 0700u);
    EXPECT_EQ(modeOf(dir_), 0700u);
    EXPECT_EQ(modeOf(file()), 0600u);
    // Checked while the store is open, because SQLite removes the -wal file when the last
    // connection closes cleanly.
    EXPECT_EQ(modeOf(file().string() + "-wal"), 0600u);
    if (kThreads) {
        EXPECT_EQ(modeOf(file().string() + "-sets"), 0600u);
    }
}

TEST_F(PrefsTest, StoreFileHasTheDocumentedLayout) {
    auto prefs = open();
    ASSERT_TRUE(prefs);
    prefs->setInt("gamemoney", 7);
    prefs->setBool("isSoundOn", true);
    prefs->settle();  // from the side file into the store
    // WAL mode is recorded in the database file, so the separate connection used for this query
    // sees it too.
    EXPECT_EQ(queryColumn(file(), "PRAGMA journal_mode"), std::vector<std::string>{"wal"});
    // SQLite keeps the column list as it was typed, so even a change of spacing in the statement
    // fails this comparison.
    EXPECT_EQ(queryColumn(file(), "SELECT sql FROM sqlite_schema WHERE name = 'prefs'"),
              std::vector<std::string>{"CREATE TABLE prefs (key TEXT PRIMARY KEY, kind INTEGER NOT "
                                       "NULL, value INTEGER NOT NULL)"});
    EXPECT_EQ(queryColumn(file(), "SELECT sql FROM sqlite_schema WHERE name = 'prefs_sets'"),
              std::vector<std::string>{
                  "CREATE TABLE prefs_sets (id INTEGER PRIMARY KEY, applied INTEGER NOT NULL)"});
    // Each row is printed as key=kind:value. Kind 0 is an integer and kind 1 a bool, so
    // setBool(true) shows up as 1:1.
    EXPECT_EQ(
        queryColumn(file(), "SELECT key || '=' || kind || ':' || value FROM prefs ORDER BY key"),
        (std::vector<std::string>{"gamemoney=0:7", "isSoundOn=1:1"}));
}

struct Stored {
    const char* key;
    bool isBool;
    // For a bool, 0 or 1; otherwise the integer itself.
    int value;
};

TEST_F(PrefsTest, EverySetIsOnDiskWhenReopened) {
    // Covers both ends of the int range, zero, both bools and a key that is set twice.
    const Stored cases[] = {
        {"gamemoney", false, 35},  {"historyScore", false, INT_MAX}, {"neg", false, INT_MIN},
        {"zero", false, 0},        {"isSoundOn", true, 0},           {"s_showTeach", true, 1},
        {"overwritten", false, 1}, {"overwritten", false, 2},
    };
    {
        // The inner scope destroys this handle before the next one opens, so the checks below
        // cannot be answered from its memory.
        auto prefs = open();
        ASSERT_TRUE(prefs);
        for (const Stored& c : cases) {
            if (c.isBool)
                prefs->setBool(c.key, c.value != 0);
            else
                prefs->setInt(c.key, c.value);
        }
    }
    auto prefs = open();
    ASSERT_TRUE(prefs);
    for (const Stored& c : cases) {
        // This key is in the table with 1 and then 2. The loop would expect 1 for the first entry,
        // so the final value is checked on its own below.
        if (std::string_view(c.key) == "overwritten") continue;
        SCOPED_TRACE(c.key);
        EXPECT_TRUE(prefs->has(c.key));
        // The default passed in differs from the expected value, so a lost key cannot pass: a
        // stored false is read with default true, and -7 is not among the integers.
        if (c.isBool)
            EXPECT_EQ(prefs->getBool(c.key, c.value == 0), c.value != 0);
        else
            EXPECT_EQ(prefs->getInt(c.key, -7), c.value);
    }
    EXPECT_EQ(prefs->getInt("overwritten", 0), 2);
    EXPECT_TRUE(brokenFiles(dir_).empty());
}

// Either getter may read either kind: a bool reads as 1 or 0, and a nonzero integer, even -3,
// reads as true.
TEST_F(PrefsTest, TheOtherKindReadsAsTheStoredInteger) {
    struct Case {
        const char* key;
        bool setBool;
        int set;
        int asInt;
        bool asBool;
    };
    const Case cases[] = {
        {"boolTrue", true, 1, 1, true},  {"boolFalse", true, 0, 0, false},
        {"intFive", false, 5, 5, true},  {"intZero", false, 0, 0, false},
        {"intNeg", false, -3, -3, true},
    };
    // The handle dies at the end of each pass. Pass 0 sets and reads back at once, while pass 1
    // sets nothing and depends on the file.
    for (int pass = 0; pass < 2; ++pass) {  // in memory, then from disk
        auto prefs = open();
        ASSERT_TRUE(prefs);
        for (const Case& c : cases) {
            if (pass == 0) {
                if (c.setBool)
                    prefs->setBool(c.key, c.set != 0);
                else
                    prefs->setInt(c.key, c.set);
            }
            SCOPED_TRACE(std::string(c.key) + (pass ? " reopened" : ""));
            // 99 is no case's integer and the bool default is the opposite of the answer, so
            // falling back to a default shows up as a failure.
            EXPECT_EQ(prefs->getInt(c.key, 99), c.asInt);
            EXPECT_EQ(prefs->getBool(c.key, !c.asBool), c.asBool);
        }
    }
}

TEST_F(PrefsTest, KeysAreDataNotSql) {
    using namespace std::string_literals;
    // Quotes, SQL wildcards and control characters must be stored as they are. The s suffix keeps
    // the zero byte inside "a\0b"; a store that cut the key there would confuse it with "a", which
    // would then read 107 instead of 106.
    const std::string keys[] = {
        "it's",        "\"quoted\"", "x'); DROP TABLE prefs; --",
        "%",           "_",          "",
        "a",           "a\0b"s,      "ключ 钥匙",
        "back\\slash", "new\nline",
    };
    {
        auto prefs = open();
        ASSERT_TRUE(prefs);
        // Each key gets its own number, so two keys that fall together are noticed.
        for (size_t i = 0; i < std::size(keys); ++i)
            prefs->setInt(keys[i], static_cast<int>(i) + 100);
        EXPECT_EQ(prefs->unsavedCount(), 0u);
    }
    auto prefs = open();
    ASSERT_TRUE(prefs);
    for (size_t i = 0; i < std::size(keys); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(prefs->getInt(keys[i], -1), static_cast<int>(i) + 100);
    }
    // The key "it's" must not have been cut at its quote.
    EXPECT_FALSE(prefs->has("it"));
    EXPECT_TRUE(brokenFiles(dir_).empty());
}

// Each case leaves something at dir/prefs.sqlite3 that is not our store.
struct BadStore {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    // Gets the store's path; the folder exists and nothing is at the path yet.
    std::function<void(const fs::path&)> make;
    const char* reason;  // part of the warning
};

// GoogleTest finds this by argument lookup when it prints the parameter; without it, the raw bytes
// of the struct would appear.
void PrintTo(const BadStore& bad, std::ostream* os) { *os << bad.name; }

class BadStoreTest : public PrefsTest, public ::testing::WithParamInterface<BadStore> {};

// Follows one bad store through its whole course: it is renamed unchanged, one warning says where
// and why, an empty store takes its place, and that new store is accepted at the next open.
TEST_P(BadStoreTest, IsMovedAsideAndReplaced) {
    const BadStore& bad = GetParam();
    fs::create_directories(dir_);
    bad.make(file());
    // A directory has no bytes to compare, so the content check applies to regular files only.
    const bool isFile = fs::is_regular_file(file());
    const std::string before = isFile ? readFile(file()) : "";

    ::testing::internal::CaptureStderr();
    auto prefs = open();
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(prefs);

    const auto aside = brokenFiles(dir_);
    ASSERT_EQ(aside.size(), 1u);
    if (isFile) {
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing thousands of raw bytes.
        EXPECT_TRUE(readFile(aside[0]) == before) << "the moved file was changed";
    }
    EXPECT_NE(log.find("moved aside to " + aside[0].filename().string()), std::string::npos) << log;
    EXPECT_NE(log.find(bad.reason), std::string::npos) << log;
    // One newline means that the whole report is a single line.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;

    // Some of the bad files hold a gamemoney row of 5. None of it may be carried into the
    // replacement.
    EXPECT_FALSE(prefs->has("gamemoney"));
    prefs->setInt("gamemoney", 12);
    prefs.reset();
    prefs = open();
    ASSERT_TRUE(prefs);
    EXPECT_EQ(prefs->getInt("gamemoney", 0), 12);
    // Still one, so the second open did not reject the replacement.
    EXPECT_EQ(brokenFiles(dir_).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Prefs, BadStoreTest,
    ::testing::Values(
        BadStore{"Garbage", [](const fs::path& f) { writeFile(f, std::string(5000, 'x')); },
                 "not a database"},
        BadStore{"SqliteHeaderThenGarbage",
                 [](const fs::path& f) {
                     // The length is given because the text contains a zero byte, at which the
                     // plain constructor would stop. With the 4080 bytes below the file is 4096
                     // bytes long.
                     std::string bytes("SQLite format 3\0", 16);
                     bytes += std::string(4080, '\x7f');
                     writeFile(f, bytes);
                 },
                 "not a database"},
        BadStore{
            "ForeignDatabase",
            [](const fs::path& f) { execSql(f, "CREATE TABLE scores (name TEXT, score INTEGER)"); },
            "foreign database"},
        BadStore{"WrongSchema",
                 [](const fs::path& f) { execSql(f, "CREATE TABLE prefs (key TEXT, value TEXT)"); },
                 "unexpected schema"},
        BadStore{"OverwrittenTablePage",
                 [](const fs::path& f) {
                     // With a DELETE journal the rows end up in the main file, leaving no -wal
                     // beside it that could supply good pages after the damage.
                     execSql(f,
                             "PRAGMA journal_mode=DELETE;"
                             "CREATE TABLE prefs (key TEXT PRIMARY KEY, kind INTEGER NOT NULL, "
                             "value INTEGER NOT NULL);"
                             "INSERT INTO prefs VALUES ('gamemoney', 0, 5);");
                     std::string bytes = readFile(f);
                     ASSERT_GT(bytes.size(), 8192u);
                     // With 4096-byte pages this spares the first page, which holds the header and
                     // schema, and ruins the table and index pages after it. The file therefore
                     // still looks like the right store until its content is checked.
                     std::fill(bytes.begin() + 4096, bytes.end(), '\xee');
                     writeFile(f, bytes);
                 },
                 "integrity check failed"},
        BadStore{"NewerWriteFormat",  // SQLite reads such a file but will never write it
                 [](const fs::path& f) {
                     execSql(f,
                             "PRAGMA journal_mode=DELETE;"
                             "CREATE TABLE prefs (key TEXT PRIMARY KEY, kind INTEGER NOT NULL, "
                             "value INTEGER NOT NULL);"
                             "INSERT INTO prefs VALUES ('gamemoney', 0, 5);");
                     std::string bytes = readFile(f);
                     // Offset 18 of the SQLite header is the write version. The read version at
                     // offset 19 stays as it was, so only writing is refused.
                     bytes[18] = '\x03';
                     writeFile(f, bytes);
                 },
                 "cannot write"},
        BadStore{"Directory", [](const fs::path& f) { fs::create_directory(f); },
                 "not a regular file"}),
    [](const auto& p) { return std::string(p.param.name); });

// A damaged index (here: it lost the last row) passes SQLite's quick check; writing through it
// would add a second row for a stored key. The rows are fine, so the store keeps them.
TEST_F(PrefsTest, AnIndexThatLostRowsIsRebuiltAndEveryValueKept) {
    fs::create_directories(dir_);
    // The page size is fixed because the test swaps whole pages by offset, and the DELETE journal
    // puts all the rows in the main file.
    execSql(
        file(),
        "PRAGMA page_size=4096; PRAGMA journal_mode=DELETE;"
        "CREATE TABLE prefs (key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value INTEGER NOT NULL);"
        "INSERT INTO prefs VALUES ('gamemoney', 0, 5), ('isSoundOn', 1, 0);");
    // The snapshot is taken with two rows stored, so its index page knows nothing of the third.
    const std::string before = readFile(file());
    execSql(file(), "INSERT INTO prefs VALUES ('historyScore', 0, 900)");
    std::string bytes = readFile(file());
    ASSERT_EQ(bytes.size(), 3u * 4096);  // header + schema, table, index
    // Puts the old third page, bytes 8192 to 12287, back into the new file. The table now has
    // three rows while its index lists two.
    std::copy(before.begin() + 2 * 4096, before.begin() + 3 * 4096, bytes.begin() + 2 * 4096);
    writeFile(file(), bytes);

    ::testing::internal::CaptureStderr();
    auto prefs = open();
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(prefs);
    EXPECT_NE(log.find("damaged index was rebuilt"), std::string::npos) << log;
    // The file is repaired in place and not replaced, as the rows themselves are intact.
    EXPECT_TRUE(brokenFiles(dir_).empty());
    EXPECT_EQ(prefs->getInt("historyScore", 0), 900);
    // Sets the very key the index had lost. If the index were still short, a second row could be
    // added, so the value is checked again after reopening.
    prefs->setInt("historyScore", 1000);
    prefs.reset();

    prefs = open();
    ASSERT_TRUE(prefs);
    EXPECT_EQ(prefs->getInt("historyScore", 0), 1000);
    EXPECT_EQ(prefs->getInt("gamemoney", 0), 5);
    EXPECT_FALSE(prefs->getBool("isSoundOn", true));
}

// SQLite takes a file of zero bytes as a new, empty database, so this one is filled in and not
// moved aside.
TEST_F(PrefsTest, AnEmptyFileIsAnEmptyStore) {
    fs::create_directories(dir_);
    writeFile(file(), "");
    auto prefs = open();
    ASSERT_TRUE(prefs);
    prefs->setBool("isSoundOn", false);
    prefs.reset();
    prefs = open();
    EXPECT_FALSE(prefs->getBool("isSoundOn", true));
    EXPECT_TRUE(brokenFiles(dir_).empty());
}

TEST_F(PrefsTest, MalformedRowsReadTheirDefaults) {
    {
        auto prefs = open();
        ASSERT_TRUE(prefs);
        prefs->setInt("good", 3);
    }
    // Four rows that the table accepts and the store must skip: an unknown kind, text that cannot
    // become an integer, 4294967296, which is 2^32 and too large for a 32-bit int, and a fraction
    // that stays a real number.
    execSql(file(),
            "INSERT INTO prefs VALUES ('unknownKind', 7, 1);"
            "INSERT INTO prefs VALUES ('textValue', 0, 'lots');"
            "INSERT INTO prefs VALUES ('tooBig', 0, 4294967296);"
            "INSERT INTO prefs VALUES ('realValue', 0, 1.5);");
    ::testing::internal::CaptureStderr();
    auto prefs = open();
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(prefs);
    EXPECT_NE(log.find("4 malformed row(s) ignored"), std::string::npos) << log;
    // Bad rows are skipped one by one, so a good row in the same table still counts.
    EXPECT_EQ(prefs->getInt("good", 0), 3);
    for (const char* key : {"unknownKind", "textValue", "tooBig", "realValue"}) {
        EXPECT_FALSE(prefs->has(key)) << key;
        EXPECT_EQ(prefs->getInt(key, -5), -5) << key;
    }
    prefs->setInt("tooBig", 1);  // a set repairs the row
    prefs.reset();
    EXPECT_EQ(open()->getInt("tooBig", 0), 1);
}

TEST_F(PrefsTest, ValueSurvivesSigkillRightAfterSet) {
    fs::create_directories(dir_);
    // The child writes one byte here once both sets have returned, so the kill cannot come too
    // early.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        // The child calls Prefs directly and leaves through _exit, so it does not run the parent's
        // test cleanup on the shared folder.
        auto r = Prefs::open(dir_);
        if (!r.ok()) ::_exit(2);
        r.value()->setInt("gamemoney", 1234);
        r.value()->setBool("isSoundOn", false);
        const char done = 1;
        if (::write(ready[1], &done, 1) != 1) ::_exit(3);
        // Waits with the handle still open. No destructor runs before the kill, so only what the
        // sets themselves did can survive.
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char done = 0;
    // The parent has closed its own write end, so if the child exits early this returns 0 and the
    // test fails instead of hanging.
    ASSERT_EQ(::read(ready[0], &done, 1), 1);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(ready[0]);
    // Confirms that the signal ended the child, and not one of its own error exits.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    auto prefs = open();
    ASSERT_TRUE(prefs);
    EXPECT_EQ(prefs->getInt("gamemoney", 0), 1234);
    EXPECT_FALSE(prefs->getBool("isSoundOn", true));
}

// Sends stderr into a pipe (which no file size limit touches) until text() is called.
class StderrToPipe {
public:
    StderrToPipe() {
        if (::pipe(fds_) != 0) return;
        // Empties the buffer first, so text written earlier goes to the real stderr and not into
        // the pipe.
        std::fflush(stderr);
        saved_ = ::dup(2);
        ::dup2(fds_[1], 2);
    }
    // Call it once, since it closes the descriptors. Nothing reads the pipe before this, so the
    // captured text has to fit in the pipe's buffer.
    std::string text() {
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        ::close(fds_[1]);
        std::string out;
        char buf[4096];
        // The read ends at end of file, which comes only when no write end is left open. That is
        // why descriptor 2 is restored and the pipe's write end closed first.
        for (ssize_t n; (n = ::read(fds_[0], buf, sizeof buf)) > 0;)
            out.append(buf, static_cast<size_t>(n));
        ::close(fds_[0]);
        return out;
    }

private:
    int fds_[2] = {-1, -1};
    int saved_ = -1;
};

// Makes every write that grows a file fail (EFBIG), as a full disk would.
class FileSizeLimit {
public:
    FileSizeLimit() {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // The default action of SIGXFSZ ends the process. With the signal ignored, the write
        // returns an error that the store can handle.
        oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit tiny = saved_;
        // Only the soft limit drops. The hard limit stays, so the destructor may raise it again
        // without privileges. The limit covers the whole process, including other threads.
        tiny.rlim_cur = 1;
        ::setrlimit(RLIMIT_FSIZE, &tiny);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit saved_{};
    sighandler_t oldHandler_;
};

// Written directly, a value whose write fails waits in memory and the observer hears nothing
// of it; set through the side file, the set itself works (it is on disk) and the value waits
// there, safe from a kill, while the thread's commits fail. Either way the player is told
// once, and all is saved once the disk takes writes again.
TEST_F(PrefsTest, FailedWritesAreLoggedOnceKeptInMemoryAndSavedLater) {
    struct Case {
        const char* name;
        // When false, the test holds the side file's lock itself, which makes the store write
        // directly.
        bool sideFile;
        const char* said;       // in the one warning
        // Directly, only the first set is heard, so 1. Through the side file the three later sets
        // reach the disk as well, so 1 + 3 = 4.
        int heardWhileFailing;  // by the write observer, after the first set and three failing
    };
    const Case cases[] = {
        {"written directly (another process holds the side file)", false,
         "cannot save \"gamemoney\"", 1},
        {"through the side file", true, "prefs.sqlite3-sets", 4},
    };
    for (const Case& c : cases) {
        if (c.sideFile && !kThreads) continue;
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        std::optional<test::HeldLock> held;
        // The lock has to be taken before the store opens.
        if (!c.sideFile) held.emplace(dir_ / "prefs.sqlite3-sets");
        auto prefs = open();
        ASSERT_TRUE(prefs);
        int written = 0;  // the write observer hears only of values that reached the disk
        prefs->setWriteObserver([&] { ++written; });
        prefs->setInt("gamemoney", 1);
        EXPECT_EQ(written, 1);
        std::string log;
        {
            StderrToPipe capture;
            FileSizeLimit full;
            prefs->setInt("gamemoney", 2);
            prefs->setInt("tiliCount", 9);
            prefs->setBool("isSoundOn", false);
            // Makes the attempt happen while the limit is still in force, so its warning is in the
            // captured text.
            prefs->settle();  // the thread has tried
            log = capture.text();
        }
        // Three sets fail to reach the store, yet there is one line.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find(c.said), std::string::npos) << log;
        EXPECT_EQ(prefs->getInt("gamemoney", 0), 2);
        EXPECT_EQ(prefs->getInt("tiliCount", 0), 9);
        EXPECT_FALSE(prefs->getBool("isSoundOn", true));
        // Values that are only in the side file count as unsaved too, so both cases give 3.
        EXPECT_EQ(prefs->unsavedCount(), 3u);
        EXPECT_EQ(written, c.heardWhileFailing);
        if (c.sideFile) {  // what a kill now would leave: the side file has them
            // A second handle, opened while the first is alive, shares none of its memory and so
            // shows what is on disk.
            auto beside = Prefs::open(dir_, Prefs::Folding::QuietMoments);
            ASSERT_TRUE(beside.ok());
            EXPECT_EQ(beside.value()->getInt("gamemoney", 0), 2);
            EXPECT_EQ(beside.value()->getInt("tiliCount", 0), 9);
            EXPECT_FALSE(beside.value()->getBool("isSoundOn", true));
        }

        prefs->setInt("skillCount", 4);  // the disk works again
        prefs->settle();
        EXPECT_EQ(prefs->unsavedCount(), 0u);
        // One more call for the set of skillCount; the three values saved along with it are not
        // announced again. The totals are 2 and 5.
        EXPECT_EQ(written, c.heardWhileFailing + 1);
        prefs.reset();
        // Released after the store is closed, so the next open can use the side file.
        held.reset();
        prefs = open();
        ASSERT_TRUE(prefs);
        EXPECT_EQ(prefs->getInt("gamemoney", 0), 2);
        EXPECT_EQ(prefs->getInt("tiliCount", 0), 9);
        EXPECT_FALSE(prefs->getBool("isSoundOn", true));
        EXPECT_EQ(prefs->getInt("skillCount", 0), 4);
    }
}

// Runs body in a child process as an unprivileged user (root ignores file permissions) and
// returns its exit code.
int runUnprivileged(const fs::path& owned, const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            if (nobody == nullptr) ::_exit(90);
            // Ownership changes while the child is still root, since an ordinary user may not give
            // files away.
            for (const auto& e : fs::recursive_directory_iterator(owned)) {
                if (::lchown(e.path().c_str(), nobody->pw_uid, nobody->pw_gid) != 0) ::_exit(91);
            }
            if (::lchown(owned.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) ::_exit(91);
            // The group goes first: after setuid the process no longer has the right to change it.
            if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(92);
        }
        ::_exit(body());
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -2;
    return WEXITSTATUS(status);
}

TEST_F(PrefsTest, ReadOnlyFolderStillReadsAndKeepsChangesInMemory) {
    {
        auto prefs = open();
        ASSERT_TRUE(prefs);
        prefs->setInt("historyScore", 5000);
    }
    ASSERT_TRUE(fs::exists(file()));
    ASSERT_FALSE(fs::exists(file().string() + "-wal"));  // closed cleanly
    // And a value a killed session left in the side file, newer than the store's.
    test::SideFileImage left;
    // Slot 0, first copy: the integer 77 under sequence number 1000000.
    left.put(0, 0, {"gamemoney", 0, 77, 1'000'000});
    left.writeTo(dir_ / "prefs.sqlite3-sets");
    const int rc = runUnprivileged(root_, [&] {
        ::chmod(dir_.c_str(), 0500);
        // Mode 0500 allows listing and reading but not creating, renaming or deleting entries. The
        // different return values below show which check failed.
        auto r = Prefs::open(dir_);
        if (!r.ok()) return 10;
        Prefs& p = *r.value();
        if (p.getInt("historyScore", 0) != 5000) return 11;
        if (p.getInt("gamemoney", 0) != 77) return 14;
        p.setInt("historyScore", 6000);
        if (p.getInt("historyScore", 0) != 6000) return 12;
        // Only the new historyScore waits. The 77 read from the side file is not counted.
        if (p.unsavedCount() != 1) return 13;
        return 0;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(brokenFiles(dir_).empty());
    EXPECT_EQ(readFile(dir_ / "prefs.sqlite3-sets"), left.bytes()) << "read as it is";
}

TEST_F(PrefsTest, UnreadableFileIsMovedAside) {
    {
        auto prefs = open();
        ASSERT_TRUE(prefs);
        prefs->setInt("gamemoney", 3);
    }
    const int rc = runUnprivileged(root_, [&] {
        ::chmod(file().c_str(), 0);
        // With mode 0 even the owner cannot open the file, but the folder is still writable, so
        // the file can be renamed and a new one made.
        auto r = Prefs::open(dir_);
        if (!r.ok()) return 10;
        if (r.value()->has("gamemoney")) return 11;
        r.value()->setInt("gamemoney", 4);
        // Zero unsaved values shows that the replacement really takes writes.
        return r.value()->unsavedCount() == 0 ? 0 : 12;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(brokenFiles(dir_).size(), 1u);
}

TEST_F(PrefsTest, FolderThatCannotBeMadeIsAnError) {
    fs::create_directories(root_);
    writeFile(root_ / "plain", "x");
    // A regular file stands where a parent folder would have to be, so creating the path fails
    // even for root.
    auto r = Prefs::open(root_ / "plain" / "data");
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().message.find("Prefs: "), std::string::npos);
    EXPECT_NE(r.error().message.find("plain"), std::string::npos) << r.error().message;
}

TEST(PrefsInMemory, HasNoFileToTellAWriteObserverAbout) {
    auto prefs = Prefs::inMemory();
    int written = 0;
    prefs->setWriteObserver([&] { ++written; });
    prefs->setInt("gamemoney", 3);
    // The observer reports values that reached the disk, and here there is no disk behind the
    // store.
    EXPECT_EQ(written, 0);
}

TEST(PrefsInMemory, KeepsValuesWithoutAFile) {
    auto prefs = Prefs::inMemory();
    EXPECT_TRUE(prefs->file().empty());
    EXPECT_EQ(prefs->getInt("k", 4), 4);
    prefs->setInt("k", 5);
    prefs->setBool("b", true);
    EXPECT_EQ(prefs->getInt("k", 4), 5);
    EXPECT_EQ(prefs->getInt("b", 0), 1);
    // Nothing is waiting to be written, so the count is zero even though the values live in memory
    // only.
    EXPECT_EQ(prefs->unsavedCount(), 0u);
}

// Restores one environment variable when it goes out of scope.
class EnvVar {
public:
    // A null value removes the variable. The name is kept as a pointer, so it must outlive this
    // object; the callers pass literals.
    EnvVar(const char* name, const char* value) : name_(name) {
        // Copied before the change, because setenv may invalidate the pointer that getenv
        // returned.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvVar() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    // Empty when the variable was not set, so the destructor removes it again instead of leaving
    // an empty one.
    std::optional<std::string> old_;
};

TEST(PrefsDefaultDir, FollowsXdgDataHomeThenHome) {
    const std::string base = ::testing::TempDir() + "base";
    struct Case {
        const char* xdg;
        const char* home;
        std::string want;
    };
    // An absolute XDG_DATA_HOME wins whatever HOME says. A relative, empty or unset one is passed
    // over in favour of .local/share below HOME.
    const Case cases[] = {
        {base.c_str(), "elsewhere", base + "/updraft"},
        {"relative/ignored", base.c_str(), base + "/.local/share/updraft"},
        {"", base.c_str(), base + "/.local/share/updraft"},
        {nullptr, base.c_str(), base + "/.local/share/updraft"},
    };
    for (const Case& c : cases) {
        // Both variables are restored at the end of each round, before the next case sets its own.
        EnvVar xdg("XDG_DATA_HOME", c.xdg);
        EnvVar home("HOME", c.home);
        EXPECT_EQ(Prefs::defaultDir(), fs::path(c.want)) << (c.xdg ? c.xdg : "(unset)");
    }
}

}  // namespace
