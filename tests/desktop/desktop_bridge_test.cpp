/*
 * Checks that calls made by class, method and signature reach their desktop counterparts, and that
 * web pages are opened by a separate program. The bridge gets a stage, an opener, an optional page
 * and a function that tells the player something; the tests then look at what each of these
 * received. A small shell command stands in for the real opener and writes its arguments to a
 * file, which may be read only after the opener has been waited for.
 */
#include "desktop/desktop_bridge.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "desktop/url_opener.h"
#include "engine/scene/stage.h"

namespace updraft {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// An opener that writes how many arguments it got and each of them, one per line.
struct Recorder {
    // One folder per test: ctest runs the tests of this file in parallel processes.
    fs::path dir = fs::path(::testing::TempDir()) /
                   (std::string("url_opener_") +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Must stay declared after `dir`, because members are initialised in the order of their
    // declaration.
    fs::path out = dir / "args.txt";
    Recorder() {
        // Clears what an earlier run left behind; an old args.txt would break the test that
        // expects none.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    std::vector<std::string> command() const {
        // After the script, sh takes the next word as $0, here the folder, so a URL appended by
        // the opener becomes $1 and $# is 1. A URL split at a space would raise that count.
        return {"sh", "-c", "cd \"$0\" && printf '%s\\n' \"$#\" \"$@\" > args.txt", dir.string()};
    }
};

TEST(UrlOpener, HandsTheUrlOverAsOneArgumentThatNoShellInterprets) {
    Recorder rec;
    UrlOpener opener(rec.command());
    // Holds a space, a semicolon, an ampersand, quotes and both forms of command substitution. The
    // expected file shows one argument with each character unchanged.
    const std::string tricky = "https://example.org/a b;c$(touch pwned)`touch pwned2`&d='e'";
    ASSERT_TRUE(opener.open(tricky));
    // The opener runs as its own process, so without this wait the file might not be written yet.
    opener.waitAll();
    EXPECT_EQ(opener.running(), 0u);
    EXPECT_EQ(slurp(rec.out), "1\n" + tricky + "\n");
    EXPECT_FALSE(fs::exists(rec.dir / "pwned"));
    EXPECT_FALSE(fs::exists(rec.dir / "pwned2"));
}

TEST(UrlOpener, AMissingOpenerProgramIsReportedNotFatal) {
    UrlOpener opener({"updraft-no-such-opener-program"});
    EXPECT_FALSE(opener.open("https://example.org"));
    EXPECT_EQ(opener.running(), 0u);
}

TEST(DesktopBridge, LeavingTheGameEndsTheProgram) {
    eng::Stage stage;
    // Leaving the game needs no page, so the opener is a harmless command and the page and the
    // player callback are left empty.
    UrlOpener opener({"true"});
    auto bridge = makeDesktopBridge(stage, opener, std::nullopt, {});
    EXPECT_TRUE(bridge->callStaticVoid(kActivityClass, "callGameExit", "()V"));
    EXPECT_TRUE(stage.endRequested());
    EXPECT_EQ(stage.exitCode(), 0);
    // Dot form reaches the same stand-in; other signatures do not.
    EXPECT_TRUE(bridge->callStaticVoid("com.updraft.game.AppActivity", "callGameExit", "()V"));
    // The signature is part of the match: the same class and method with an int parameter are
    // refused.
    EXPECT_FALSE(bridge->callStaticVoid(kActivityClass, "callGameExit", "(I)V"));
}

TEST(DesktopBridge, MoreGamesOpensTheConfiguredPage) {
    eng::Stage stage;
    Recorder rec;
    UrlOpener opener(rec.command());
    auto bridge = makeDesktopBridge(stage, opener, "https://example.org/more", {});
    EXPECT_TRUE(bridge->callStaticVoid(kMoreGamesClass, "showMoreGame", "()V"));
    opener.waitAll();
    EXPECT_EQ(slurp(rec.out), "1\nhttps://example.org/more\n");
    EXPECT_FALSE(stage.endRequested());
}

TEST(DesktopBridge, MoreGamesWithoutAPageTellsThePlayerSoAndOpensNothing) {
    eng::Stage stage;
    Recorder rec;
    UrlOpener opener(rec.command());
    std::vector<std::string> told;
    // Copies each message into a string, as the view need not stay valid after the call.
    const TellPlayer tell = [&told](std::string_view m) { told.emplace_back(m); };
    auto bridge = makeDesktopBridge(stage, opener, std::nullopt, tell);
    EXPECT_TRUE(bridge->callStaticVoid(kMoreGamesClass, "showMoreGame", "()V"));
    // No child was started, so the missing file can be checked at once without waiting.
    EXPECT_EQ(opener.running(), 0u);
    EXPECT_FALSE(fs::exists(rec.out));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("more games"), std::string::npos) << told[0];
    EXPECT_FALSE(stage.endRequested());
}

}  // namespace
}  // namespace updraft
