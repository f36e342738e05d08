// The settings store opened on arbitrary bytes: the input is the store file, after kWalMarker
// (when present) its write-ahead log, and after kSetsMarker (when present) its side file as
// SideFileInput reads it. Each run opens it, reads and writes a few keys, closes it and opens
// it again; whatever the files held, the store must open, take the writes and give them back,
// keep the values it had loaded, and leave no side file behind once everything is saved. When
// the sets went through the side file, what a kill right after them would have left (the store
// as it was before them, the side file as it is) must open with them too.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "engine/storage/prefs.h"
#include "fuzz/targets/checks.h"
#include "fuzz/targets/side_file_input.h"

namespace fuzz {
namespace {

namespace fs = std::filesystem;

// Between the store and its -wal in a prefs input.
constexpr std::string_view kWalMarker = "\n--updraft-wal--\n";
// Before the side file's section, which ends the input.
constexpr std::string_view kSetsMarker = "\n--updraft-sets--\n";

// Keys the game keeps; seeds hold some of them.
constexpr std::string_view kGameKeys[] = {"isSoundOn", "gamemoney", "historyScore", "tiliCount",
                                          "s_curRoleID"};
constexpr std::string_view kIntKey = "fuzz.count";
constexpr std::string_view kBoolKey = "fuzz.flag";

const fs::path& workDir() {
    static const TempDir dir("updraft-prefs-fuzz");
    return dir.path();
}

// Where what a kill would have left is opened.
const fs::path& killDir() {
    static const TempDir dir("updraft-prefs-fuzz-killed");
    return dir.path();
}

// Makes dir an empty folder; false when it cannot be made.
bool emptyFolder(const fs::path& dir) {
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    return !ec;
}

std::optional<std::string> readIfThere(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A store's files as they are on disk (its -shm index is made again from them).
struct StoreFiles {
    std::optional<std::string> store, wal;
};

StoreFiles readStore(const fs::path& dir) {
    return {readIfThere(dir / "prefs.sqlite3"), readIfThere(dir / "prefs.sqlite3-wal")};
}

void writeStore(const fs::path& dir, const StoreFiles& files) {
    if (files.store) writeFile(dir / "prefs.sqlite3", *files.store);
    if (files.wal) writeFile(dir / "prefs.sqlite3-wal", *files.wal);
}

size_t brokenFiles(const fs::path& dir) {
    size_t n = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        n += e.path().filename().string().find(".broken-") != std::string::npos;
    }
    return n;
}

struct Snapshot {
    std::optional<int> values[std::size(kGameKeys)];
};

Snapshot snapshot(const eng::Prefs& p) {
    Snapshot s;
    for (size_t i = 0; i < std::size(kGameKeys); ++i) {
        if (p.has(kGameKeys[i])) s.values[i] = p.getInt(kGameKeys[i], 0);
    }
    return s;
}

// What the first session leaves: its sets, and the values it loaded that it did not change.
struct Expected {
    int count = 0;  // kIntKey; kBoolKey is false
    Snapshot kept;
};

// The sets are in the side file as a kill right now would leave it.
bool setsInSideFile(std::string_view side, const Expected& e) {
    const auto holds = [&](std::string_view key, int kind, int value) {
        const std::optional<SideValue> v = newestCopy(side, key);
        return v && v->kind == kind && v->value == value;
    };
    return holds(kGameKeys[0], 1, 1) && holds(kIntKey, 0, e.count) && holds(kBoolKey, 1, 0);
}

void checkValues(const eng::Prefs& p, std::string_view after, const Expected& e, Checker& c) {
    const std::string when(after);
    c.expect(p.getInt(kIntKey, 0) == e.count, "an integer set is lost after " + when);
    c.expect(p.has(kBoolKey) && !p.getBool(kBoolKey, true), "a boolean set is lost after " + when);
    Snapshot now = snapshot(p);
    for (size_t i = 0; i < std::size(kGameKeys); ++i) {
        c.expect(now.values[i] == e.kept.values[i],
                 "value of '" + std::string(kGameKeys[i]) + "' changed after " + when);
    }
}

std::unique_ptr<eng::Prefs> openStore(const fs::path& dir, std::string_view when, Checker& c,
                                      eng::Prefs::Folding folding = eng::Prefs::Folding::Thread) {
    auto p = eng::Prefs::open(dir, folding);
    if (p) return std::move(p).value();
    c.add(checkError(p.error(), {"Prefs"}, (dir / "prefs.sqlite3").string()));
    c.expect(false, std::string(when) +
                        ": no store could be opened in a writable folder: " + p.error().message);
    return nullptr;
}

}  // namespace

Verdict prefs(Input input) {
    Checker c;
    const fs::path& dir = workDir();
    if (!emptyFolder(dir)) return "cannot make the work folder " + dir.string();

    std::string_view text = asText(input);
    SideFileInput side;
    if (size_t sets = text.find(kSetsMarker); sets != std::string_view::npos) {
        side = SideFileInput::decode(text.substr(sets + kSetsMarker.size()));
        writeFile(dir / "prefs.sqlite3-sets", side.bytes);
        text = text.substr(0, sets);
    }
    size_t marker = text.find(kWalMarker);
    writeFile(dir / "prefs.sqlite3", text.substr(0, marker));
    if (marker != std::string_view::npos) {
        writeFile(dir / "prefs.sqlite3-wal", text.substr(marker + kWalMarker.size()));
    }
    const auto firstFolding = (side.flags & SideFileInput::kQuietMoments) != 0
                                  ? eng::Prefs::Folding::QuietMoments
                                  : eng::Prefs::Folding::Thread;

    Expected e;
    e.count = static_cast<int>(input.size()) - 999;  // any value; negative ones too
    StoreFiles beforeSets;
    std::optional<std::string> sideAfterSets;
    {
        auto p = openStore(dir, "first open", c, firstFolding);
        if (!p) return c.take();
        e.kept = snapshot(*p);
        // Nothing is on its way to the store yet: these files are what a kill now would leave.
        beforeSets = readStore(dir);
        c.expect(p->getInt(kIntKey, 7) == 7 || p->has(kIntKey), "a missing key reads no default");
        // Overwrite one of the loaded keys with another kind; keep the rest as loaded.
        p->setBool(kGameKeys[0], true);
        e.kept.values[0] = 1;
        p->setInt(kIntKey, e.count - 1);
        p->setBool(kBoolKey, false);
        p->setInt(kIntKey, e.count);
        c.expect(p->getInt(kIntKey, 0) == e.count, "a set is not read back at once");
        sideAfterSets = readIfThere(dir / "prefs.sqlite3-sets");
        c.expect(p->unsavedCount() == 0, "a write to a working disk was not saved");
    }
#if !defined(__EMSCRIPTEN__)
    // The browser's store never takes a side file over: it writes in what one holds and
    // leaves it, its mark past every copy.
    std::error_code ec;
    c.expect(!fs::exists(dir / "prefs.sqlite3-sets", ec),
             "the side file outlived a close that had saved everything");
#endif

    // Killed right after the sets, before the store's thread wrote any of them.
    if (sideAfterSets && setsInSideFile(*sideAfterSets, e)) {
        const fs::path& killed = killDir();
        if (!emptyFolder(killed)) return "cannot make the work folder " + killed.string();
        writeStore(killed, beforeSets);
        writeFile(killed / "prefs.sqlite3-sets", *sideAfterSets);
        auto p = openStore(killed, "open after a kill", c);
        if (!p) return c.take();
        c.expect(brokenFiles(killed) == 0, "a file it wrote itself was moved aside after a kill");
        checkValues(*p, "a kill", e, c);
    }

    const size_t brokenBefore = brokenFiles(dir);
    {
        auto p = openStore(dir, "second open", c);
        if (!p) return c.take();
        c.expect(brokenFiles(dir) == brokenBefore, "the store it wrote itself was moved aside");
        checkValues(*p, "closing", e, c);
    }
    return c.take();
}

}  // namespace fuzz
