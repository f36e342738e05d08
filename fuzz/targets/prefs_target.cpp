// The settings store opened on arbitrary bytes: the input is the store file, after kWalMarker
// (when present) its write-ahead log, and after kSetsMarker (when present) its side file as
// SideFileInput reads it. Each run opens it, reads and writes a few keys, closes it and opens
// it again; whatever the files held, the store must open, take the writes and give them back,
// keep the values it had loaded, and leave no side file behind once everything is saved.
#include <filesystem>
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
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    if (ec) return "cannot make the work folder " + dir.string() + ": " + ec.message();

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

    const int count = static_cast<int>(input.size()) - 1000;  // any value; negative ones too
    Snapshot kept;
    {
        auto p = openStore(dir, "first open", c, firstFolding);
        if (!p) return c.take();
        kept = snapshot(*p);
        c.expect(p->getInt(kIntKey, 7) == 7 || p->has(kIntKey), "a missing key reads no default");
        // Overwrite one of the loaded keys with another kind; keep the rest as loaded.
        p->setBool(kGameKeys[0], true);
        kept.values[0] = 1;
        p->setInt(kIntKey, count);
        p->setBool(kBoolKey, false);
        p->setInt(kIntKey, count + 1);
        c.expect(p->getInt(kIntKey, 0) == count + 1, "a set is not read back at once");
        c.expect(p->unsavedCount() == 0, "a write to a working disk was not saved");
    }
    c.expect(!fs::exists(dir / "prefs.sqlite3-sets", ec),
             "the side file outlived a close that had saved everything");
    const size_t brokenBefore = brokenFiles(dir);
    {
        auto p = openStore(dir, "second open", c);
        if (!p) return c.take();
        c.expect(brokenFiles(dir) == brokenBefore, "the store it wrote itself was moved aside");
        c.expect(p->getInt(kIntKey, 0) == count + 1, "an integer set before closing is lost");
        c.expect(p->has(kBoolKey) && !p->getBool(kBoolKey, true),
                 "a boolean set before closing is lost");
        Snapshot now = snapshot(*p);
        for (size_t i = 0; i < std::size(kGameKeys); ++i) {
            c.expect(now.values[i] == kept.values[i],
                     "value of '" + std::string(kGameKeys[i]) + "' changed by reopening");
        }
    }
    return c.take();
}

}  // namespace fuzz
