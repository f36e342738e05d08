/*
 * Checks how asset names become files: cleaning a path, resolving it against an ordered list of
 * roots, reading it, and choosing the default roots. The path tests are pure string work, while
 * the others build a throwaway folder tree and point a FileSystem at folders inside it. A name is
 * cleaned before any root is searched, so one that would climb out of the roots is refused even
 * when the file it points at exists. Failures come back as results whose messages the tests
 * compare, since they must name the asset and say what is wrong.
 */
#include "engine/assets/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>

namespace eng {
namespace {

namespace fs = std::filesystem;

// A fresh folder tree under the system temp dir, removed at the end of the test.
class TempTree {
public:
    // Two random numbers in the name make it very unlikely that test processes running side by
    // side share a folder.
    TempTree() {
        std::random_device rd;
        dir_ = fs::temp_directory_path() /
               ("updraft-fs-test-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(dir_);
    }
    ~TempTree() {
        // The error_code overload reports a failed removal instead of throwing, and an exception
        // leaving a destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // A copy would delete the same folder a second time, possibly while the other object still
    // uses it.
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    fs::path write(const std::string& rel, std::string_view content) const {
        fs::path p = dir_ / rel;
        fs::create_directories(p.parent_path());
        // Binary mode keeps the bytes as given. The stream is a temporary, so it is closed at the
        // end of this statement and the content can be read as soon as write returns.
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }
    const fs::path& dir() const { return dir_; }

private:
    fs::path dir_;
};

struct NormalizeCase {
    const char* in;
    // nullopt means the path must be refused.
    std::optional<std::string> out;
};

TEST(FileSystemPaths, NormalizeKeepsSafeRelativePathsAndRefusesEscapes) {
    // A ".." removes the part before it, so "a/b/.." gives "a", and one with nothing left to
    // remove is refused. Backslashes count as separators, or "a\..\..\secret.txt" would pass as
    // one odd file name. Paths that clean to nothing, such as "." and "", are refused too, as they
    // name no file.
    const NormalizeCase cases[] = {
        {"common/item.plist", "common/item.plist"},
        {"./common//item.plist", "common/item.plist"},
        {"map/../common/item.png", "common/item.png"},
        {"a/b/..", "a"},
        {"a\\b.png", "a/b.png"},
        {"../secret.txt", std::nullopt},
        {"a/../../secret.txt", std::nullopt},
        {"a\\..\\..\\secret.txt", std::nullopt},
        {"..", std::nullopt},
        {".", std::nullopt},
        {"", std::nullopt},
        {"/abs/item.png", std::nullopt},
        {"\\server\\share", std::nullopt},
        {"C:/Windows/win.ini", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileSystem::normalize(c.in), c.out) << "'" << c.in << "'";
    }
    // The length is given because a plain C string would end at the NUL and arrive as the harmless
    // "a".
    EXPECT_EQ(FileSystem::normalize(std::string_view("a\0b", 3)), std::nullopt);
}

struct SiblingCase {
    const char* base;
    const char* target;
    std::optional<std::string> out;
};

TEST(FileSystemPaths, SiblingPathIsRelativeToTheBaseFilesFolder) {
    // The target is taken from the base's folder and then cleaned: "map/map7.tmx" with
    // "../tiles/items.tsx" goes through "map/../tiles/items.tsx" to "tiles/items.tsx". A base at
    // the top has no folder to climb from, so a single ".." is refused there. An empty target is
    // refused rather than giving the folder itself.
    const SiblingCase cases[] = {
        {"map/map7.tmx", "items.tsx", "map/items.tsx"},
        {"map/map7.tmx", "../tiles/items.tsx", "tiles/items.tsx"},
        {"map/map7.tmx", "./sub/a.tsx", "map/sub/a.tsx"},
        {"top.tmx", "items.tsx", "items.tsx"},
        {"map/map7.tmx", "../../outside.tsx", std::nullopt},
        {"top.tmx", "../outside.tsx", std::nullopt},
        {"map/map7.tmx", "/abs/items.tsx", std::nullopt},
        {"map/map7.tmx", "", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileSystem::siblingPath(c.base, c.target), c.out) << c.base << " + " << c.target;
    }
}

TEST(FileSystemSearch, FirstRootHoldingTheFileWins) {
    TempTree t;
    t.write("a/common/both.txt", "from a");
    t.write("b/common/both.txt", "from b");
    t.write("b/only_b.txt", "b only");
    fs::create_directories(t.dir() / "a/folder.txt");  // a folder never matches a file name

    FileSystem files({t.dir() / "a"});
    files.addRoot(t.dir() / "b");
    ASSERT_EQ(files.roots().size(), 2u);

    EXPECT_EQ(files.resolve("common/both.txt"), t.dir() / "a/common/both.txt");
    EXPECT_EQ(files.resolve("only_b.txt"), t.dir() / "b/only_b.txt");
    EXPECT_EQ(files.resolve("folder.txt"), std::nullopt);
    EXPECT_EQ(files.resolve("missing.txt"), std::nullopt);
    EXPECT_EQ(files.readText("common/both.txt").value(), "from a");
    // The name is cleaned to "only_b.txt" first, then missed in root a and found in root b.
    EXPECT_EQ(files.readText("./common/../only_b.txt").value(), "b only");

    // Replaces the whole list, and the next read must follow it: the earlier answer from root a
    // may not linger.
    files.setRoots({t.dir() / "b"});
    EXPECT_EQ(files.readText("common/both.txt").value(), "from b");
}

TEST(FileSystemSearch, ReadBytesReturnsTheExactContents) {
    TempTree t;
    // The length is explicit because the content holds a NUL. The line-ending bytes and 0x1a would
    // show up a read that treats the file as text.
    const std::string content("\x89PNG\0\r\n\x1a\xff", 9);
    t.write("r/pic.png", content);
    t.write("r/empty.txt", "");
    FileSystem files({t.dir() / "r"});
    auto bytes = files.readBytes("pic.png");
    ASSERT_TRUE(bytes.ok()) << bytes.error().message;
    // Fatal, since the memcmp below would read past a shorter buffer.
    ASSERT_EQ(bytes->size(), content.size());
    EXPECT_EQ(std::memcmp(bytes->data(), content.data(), content.size()), 0);
    // An empty file is a successful read of nothing, not an error.
    auto empty = files.readText("empty.txt");
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty->empty());
}

TEST(FileSystemSearch, ErrorsNameThePathAndTheFault) {
    TempTree t;
    t.write("root/inside.txt", "x");
    // Really exists, one level above the root, so the "../secret.txt" case shows a refusal and not
    // just a missing file.
    t.write("secret.txt", "must stay unreachable");
    FileSystem files({t.dir() / "root"});

    struct Case {
        const char* path;
        std::string message;
    } const cases[] = {
        {"nope.png", "FS: nope.png: not found in [" + (t.dir() / "root").string() + "]"},
        {"../secret.txt", "FS: ../secret.txt: unsafe asset path"},
        {"/abs/item.png", "FS: /abs/item.png: unsafe asset path"},
        {"", "FS: unsafe asset path"},
    };
    for (const auto& c : cases) {
        auto r = files.readBytes(c.path);
        ASSERT_FALSE(r.ok()) << c.path;
        // rfind with position 0 tests for a prefix, so the message may carry more text after the
        // expected part.
        EXPECT_EQ(r.error().message.rfind(c.message, 0), 0u) << r.error().message;
        EXPECT_FALSE(files.readText(c.path).ok());
        EXPECT_EQ(files.resolve(c.path), std::nullopt);
    }
}

// Names that exist but are no file to read say what they are instead of "not found", and
// resolve() passes them over like a missing name.
TEST(FileSystemSearch, OddFilesSayWhatTheyAre) {
    TempTree t;
    fs::create_directories(t.dir() / "root" / "folder.png");
    // Opening a pipe for reading normally waits for a writer, and /dev/zero below never ends. The
    // kind of file must therefore be known before it is opened or read, or this test would hang
    // instead of failing.
    ASSERT_EQ(::mkfifo((t.dir() / "root" / "pipe.tmx").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", t.dir() / "root" / "zero.png");
    // Each link names the other, so following them never reaches a file. The first can be made
    // before its target exists, because a symbolic link only stores a name.
    fs::create_symlink("loop_b.json", t.dir() / "root" / "loop_a.json");
    fs::create_symlink("loop_a.json", t.dir() / "root" / "loop_b.json");
    FileSystem files({t.dir() / "root"});
    struct Case {
        const char* path;
        const char* message;
    } const cases[] = {
        {"folder.png", "FS: folder.png: is a folder, not a regular file"},
        {"pipe.tmx", "FS: pipe.tmx: is a named pipe, not a regular file"},
        {"zero.png", "FS: zero.png: is a device, not a regular file"},
        {"loop_a.json", "FS: loop_a.json: is a loop of symbolic links"},
    };
    for (const auto& c : cases) {
        auto bytes = files.readBytes(c.path);
        ASSERT_FALSE(bytes.ok()) << c.path;
        EXPECT_EQ(bytes.error().message, c.message);
        auto text = files.readText(c.path);
        ASSERT_FALSE(text.ok()) << c.path;
        EXPECT_EQ(text.error().message, c.message);
        EXPECT_EQ(files.resolve(c.path), std::nullopt) << c.path;
    }
}

// A file above the limit of its kind is refused before it is read; a head read takes its
// start whatever its size.
TEST(FileSystemSearch, FilesAboveTheirLimitAreRefusedByName) {
    TempTree t;
    t.write("root/big.json", std::string(1000, 'x'));
    FileSystem files({t.dir() / "root"});
    auto refused = files.readText("big.json", 999);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message,
              "FS: big.json: is 1000 bytes, above the limit of 999 bytes for this kind of file");
    EXPECT_FALSE(files.readBytes("big.json", 999).ok());
    // The limit is inclusive: 1000 bytes pass a limit of 1000 and fail one of 999.
    auto exact = files.readText("big.json", 1000);
    ASSERT_TRUE(exact.ok()) << exact.error().message;
    EXPECT_EQ(exact->size(), 1000u);
    auto head = files.readHead("big.json", 10);
    ASSERT_TRUE(head.ok()) << head.error().message;
    EXPECT_EQ(head->size(), 10u);
}

// Restores an environment variable when the test ends.
class EnvGuard {
public:
    explicit EnvGuard(const char* name) : name_(name) {
        // Copied into a string, because the memory getenv returns may change once the test calls
        // setenv.
        if (const char* v = std::getenv(name)) old_ = v;
    }
    ~EnvGuard() {
        // A variable that was not set is removed again, which is not the same as setting it to an
        // empty string.
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the guard, as a string literal does.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(FileSystemDefaults, EnvironmentFolderComesFirstWhenItExists) {
    // Must come before the first setenv, or the guard would save the test's own value as the old
    // one.
    EnvGuard guard("UPDRAFT_ASSETS");
    TempTree t;
    t.write("assets/x.txt", "x");
    setenv("UPDRAFT_ASSETS", (t.dir() / "assets").c_str(), 1);
    EXPECT_EQ(FileSystem::defaultRoots(), std::vector<fs::path>{t.dir() / "assets"});
    EXPECT_EQ(FileSystem().readText("x.txt").value(), "x");

    // A folder that does not exist is passed over, and the fallback is a single root whose last
    // part is "assets".
    setenv("UPDRAFT_ASSETS", (t.dir() / "missing").c_str(), 1);
    auto roots = FileSystem::defaultRoots();
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_NE(roots[0], t.dir() / "missing");
    EXPECT_EQ(roots[0].filename(), "assets");
}

}  // namespace
}  // namespace eng
