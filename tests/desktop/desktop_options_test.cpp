/*
 * Checks how the command line becomes either a set of options or a message with an exit code. Each
 * test goes through one helper that adds the program name, then looks at whether options are
 * present. Help and version also come back without options but with exit code 0, so a caller needs
 * the code as well to tell them from a mistake. The table of bad command lines pins down the
 * wording and the rules between options.
 */
#include "desktop/desktop_options.h"

#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>

namespace updraft {
namespace {

// Puts the program name in front, as in a real argument list, so the tests write only the options.
// The list is taken by value because it is changed here.
CommandLine parse(std::vector<std::string> args) {
    args.insert(args.begin(), "updraft");
    return parseCommandLine(args);
}

TEST(DesktopOptions, DefaultsRunAWindowWithSound) {
    const CommandLine cl = parse({});
    ASSERT_TRUE(cl.options);
    const DesktopOptions& o = *cl.options;
    EXPECT_FALSE(o.headless);
    EXPECT_FALSE(o.fullscreen);
    EXPECT_FALSE(o.mute);
    // The window size, data folder and run time are optional values, and false here means that
    // they were not given. A headless run still gets a length of 10 seconds, the limit that the
    // bad case with a screenshot at 11 s runs into.
    EXPECT_FALSE(o.window);
    EXPECT_FALSE(o.dataDir);
    EXPECT_FALSE(o.seconds);
    EXPECT_EQ(o.headlessSeconds(), 10);
    EXPECT_TRUE(o.screenshots.empty());
}

TEST(DesktopOptions, EveryOptionIsRead) {
    // The assets folder has to exist, or parsing fails with "no such folder"; the test's temporary
    // folder serves for that.
    const std::string assets = std::filesystem::path(::testing::TempDir()).string();
    const CommandLine cl =
        parse({"--headless", "--seconds", "2.5", "--screenshot", "1:a.png", "--screenshot",
               "0:b.png", "--report", "r.json", "--script", "s.txt", "--data-dir", "d", "--mute",
               "--assets", assets, "--more-games-url", "https://example.org/games?from=updraft"});
    ASSERT_TRUE(cl.options) << cl.message;
    const DesktopOptions& o = *cl.options;
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.mute);
    EXPECT_EQ(o.seconds, 2.5);
    ASSERT_EQ(o.screenshots.size(), 2u);
    // Screenshots keep the order in which they were given, not the order of their times: 1 comes
    // before 0.
    EXPECT_EQ(o.screenshots[0].time, 1);
    EXPECT_EQ(o.screenshots[0].file, "a.png");
    EXPECT_EQ(o.screenshots[1].time, 0);
    EXPECT_EQ(o.report, std::filesystem::path("r.json"));
    EXPECT_EQ(o.script, std::filesystem::path("s.txt"));
    EXPECT_EQ(o.dataDir, std::filesystem::path("d"));
    EXPECT_EQ(o.assetsDir, std::filesystem::path(assets));
    EXPECT_EQ(o.moreGamesUrl, "https://example.org/games?from=updraft");
}

// A screenshot at 30 s passes here although it lies beyond the 10 s default, because that default
// ends only headless runs.
TEST(DesktopOptions, WindowOptions) {
    const CommandLine cl =
        parse({"--window", "800x600", "--fullscreen", "--screenshot", "30:late.png"});
    ASSERT_TRUE(cl.options) << cl.message;
    EXPECT_EQ(cl.options->window, (eng::Size{800, 600}));
    EXPECT_TRUE(cl.options->fullscreen);
    EXPECT_EQ(cl.options->screenshots.at(0).time, 30);  // a window run has no end unless --seconds
}

TEST(DesktopOptions, HelpAndVersionExitCleanly) {
    const CommandLine help = parse({"--help"});
    EXPECT_FALSE(help.options);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.message.find("--headless"), std::string::npos);
    EXPECT_NE(help.message.find("--more-games-url"), std::string::npos);
    const CommandLine version = parse({"--version"});
    EXPECT_FALSE(version.options);
    EXPECT_EQ(version.exitCode, 0);
    // The version text ends with a newline, unlike error messages, which must not contain one.
    EXPECT_EQ(version.message, std::string("updraft ") + UPDRAFT_VERSION + "\n");
}

// `args` leaves out the program name, and `mentions` is a piece of text that the message must
// contain, not the whole message.
struct BadCase {
    std::vector<std::string> args;
    const char* mentions;
};

// GoogleTest finds this function through the type's namespace and shows the arguments of a failing
// case with it.
void PrintTo(const BadCase& c, std::ostream* os) {
    for (const std::string& a : c.args) *os << a << " ";
}

class BadCommandLine : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadCommandLine, IsOneClearLineAndANonZeroExit) {
    const CommandLine cl = parse(GetParam().args);
    EXPECT_FALSE(cl.options);
    EXPECT_NE(cl.exitCode, 0);
    EXPECT_EQ(cl.message.find('\n'), std::string::npos) << cl.message;
    // Starting rfind at position 0 makes it a test of the beginning: text found further on does
    // not count.
    EXPECT_EQ(cl.message.rfind("updraft: ", 0), 0u) << cl.message;
    EXPECT_NE(cl.message.find(GetParam().mentions), std::string::npos) << cl.message;
}

// Covers malformed values and options that contradict each other. A screenshot must not fall after
// a known end: 11 s is too late for a headless run of the default 10 s, and 3 s is too late after
// --seconds 2, even in a window. A script needs a headless run, while --fullscreen and --window
// are refused in one.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadCommandLine,
    ::testing::Values(
        BadCase{{"--window", "800"}, "--window 800: expected WxH"},
        BadCase{{"--window", "10x10"}, "--window 10x10"},
        BadCase{{"--window", "axb"}, "--window axb"}, BadCase{{"--seconds", "0"}, "--seconds"},
        BadCase{{"--seconds", "-3"}, "--seconds"}, BadCase{{"--seconds", "soon"}, "--seconds"},
        BadCase{{"--screenshot", "a.png"}, "--screenshot a.png: expected T:FILE.png"},
        BadCase{{"--screenshot", "x:a.png"}, "--screenshot x:a.png"},
        BadCase{{"--screenshot", "1:"}, "--screenshot 1:"},
        BadCase{{"--screenshot", "-1:a.png"}, "--screenshot -1:a.png"},
        BadCase{{"--headless", "--screenshot", "11:a.png"}, "after the end of the run (10 s)"},
        BadCase{{"--seconds", "2", "--screenshot", "3:a.png"}, "after the end of the run (2 s)"},
        BadCase{{"--script", "s.txt"}, "--headless"},
        BadCase{{"--headless", "--fullscreen"}, "--fullscreen"},
        BadCase{{"--headless", "--window", "800x600"}, "--window"},
        BadCase{{"--more-games-url", "file:page.html"}, "http:// or https://"},
        BadCase{{"--more-games-url", "-x"}, "http:// or https://"},
        BadCase{{"--more-games-url", "https://a b"}, "http:// or https://"},
        BadCase{{"--assets", "no/such/folder"}, "--assets no/such/folder: no such folder"},
        BadCase{{"--screenshot", "1:shot.jpg"}, "must end in .png"},
        BadCase{{"--headless", "--screenshot", "1:shot"}, "must end in .png"},
        BadCase{{"--bogus"}, "--bogus"}));

TEST(OpenableUrl, OnlyPlainWebAddresses) {
    EXPECT_TRUE(isOpenableUrl("https://example.org"));
    EXPECT_TRUE(isOpenableUrl("http://example.org/a?b=c&d=e#f"));
    // A scheme alone is not enough, something must follow it. Tabs and newlines are refused even
    // behind a valid start, and so is text that would read as an option.
    for (const char* bad : {"", "https://", "ftp://x", "javascript:alert(1)", "--help",
                            "https://a\tb", "https://a\nb", "some/page.html"}) {
        EXPECT_FALSE(isOpenableUrl(bad)) << bad;
    }
}

}  // namespace
}  // namespace updraft
