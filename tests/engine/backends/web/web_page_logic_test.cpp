#include <gtest/gtest.h>

#include <string>

#include "engine/backends/web/page_url.h"
#include "engine/backends/web/save_sync.h"

namespace eng {
namespace {

TEST(PageUrl, OnlyPlainHttpAndHttpsAddressesWithAHostAreOpened) {
    struct Case {
        std::string url;
        bool ok;
    };
    const Case cases[] = {
        {"https://example.org/games", true},
        {"http://example.org", true},
        {"HTTPS://Example.org/?a=1&b=%20", true},
        {"https://[::1]:8080/x", true},
        {"", false},
        {"javascript:alert(1)", false},
        {"data:text/html,<script>x</script>", false},
        {"blob:https://example.org/uuid", false},
        {"file:///etc/passwd", false},
        {"//example.org", false},
        {"https://", false},
        {"https:///path", false},
        {"https://@evil", false},
        {"https:\\\\evil", false},
        {"ftp://example.org", false},
        {"https://exa mple.org", false},
        {"https://example.org/\n", false},
        {"https://example.org/\xc3\xa9", false},
        {" https://example.org", false},
        {"https://" + std::string(2041, 'a'), false},
        {"https://" + std::string(2040, 'a'), true},
    };
    for (const Case& c : cases) EXPECT_EQ(isWebPageUrl(c.url), c.ok) << c.url;
}

TEST(SaveSync, TheWritesOfAFrameShareOneSyncStartedAfterIt) {
    SaveSync s;
    EXPECT_TRUE(s.request());   // arrange a call after the frame
    EXPECT_FALSE(s.request());  // more writes in the same frame: already arranged
    EXPECT_FALSE(s.running());  // nothing starts inside the frame
    EXPECT_TRUE(s.due());       // after the frame: one sync for all of them
    EXPECT_FALSE(s.pending());
    EXPECT_FALSE(s.finished(true));
    EXPECT_FALSE(s.running());
    EXPECT_EQ(s.started(), 1u);
}

TEST(SaveSync, WritesDuringASyncFoldIntoOneMoreSyncAfterIt) {
    SaveSync s;
    ASSERT_TRUE(s.request());
    ASSERT_TRUE(s.due());
    EXPECT_FALSE(s.request());  // a write during the sync...
    EXPECT_FALSE(s.request());  // ...and another: one sync covers both
    EXPECT_TRUE(s.pending());
    EXPECT_TRUE(s.finished(true));  // the follow-up starts at once
    EXPECT_FALSE(s.pending());
    EXPECT_FALSE(s.finished(true));  // nothing more asked: idle
    EXPECT_FALSE(s.running());
    EXPECT_EQ(s.started(), 2u);
}

TEST(SaveSync, LeavingStartsASyncAtOnceAndTheArrangedCallFindsNothingLeft) {
    SaveSync s;
    ASSERT_TRUE(s.request());
    EXPECT_TRUE(s.leaving());  // the page may not run the arranged call: start now
    EXPECT_FALSE(s.finished(true));
    EXPECT_FALSE(s.due());  // the arranged call comes after all: covered already
    EXPECT_EQ(s.started(), 1u);

    // Leaving while a sync runs: one more after it, since the write before leaving may have
    // come after that sync began.
    ASSERT_TRUE(s.leaving());
    EXPECT_FALSE(s.leaving());
    EXPECT_TRUE(s.finished(true));
    EXPECT_EQ(s.started(), 3u);
}

TEST(SaveSync, EveryWriteIsCoveredByASyncThatStartedAfterIt) {
    // Writes, arranged calls, leaving and sync ends in every order of six events: after each
    // write, some sync starts later than it (or one is still due to start).
    enum Event { Write, Due, Leave, End, EndFailed };
    for (int seed = 0; seed < 5 * 5 * 5 * 5 * 5 * 5; ++seed) {
        SaveSync s;
        bool dueArranged = false;
        bool uncovered = false;  // a write with no sync started since
        int events = seed;
        for (int step = 0; step < 6; ++step, events /= 5) {
            const auto e = static_cast<Event>(events % 5);
            bool start = false;
            if (e == Write) {
                uncovered = true;
                if (s.request()) dueArranged = true;
            } else if (e == Due && dueArranged) {
                dueArranged = false;
                start = s.due();
            } else if (e == Leave) {
                start = s.leaving();
            } else if ((e == End || e == EndFailed) && s.running()) {
                start = s.finished(e == End);
            }
            if (start) uncovered = false;
        }
        // Drain: the arranged call comes, running syncs end.
        for (int i = 0; i < 4; ++i) {
            if (dueArranged && s.due()) uncovered = false;
            dueArranged = false;
            if (s.running() && s.finished(true)) uncovered = false;
        }
        EXPECT_FALSE(uncovered) << "seed " << seed;
        EXPECT_FALSE(s.running()) << "seed " << seed;
    }
}

TEST(SaveSync, AFailedSyncIsRetriedByTheNextRequestNotInALoop) {
    SaveSync s;
    ASSERT_TRUE(s.request());
    ASSERT_TRUE(s.due());
    EXPECT_FALSE(s.finished(false));
    EXPECT_EQ(s.failures(), 1u);
    EXPECT_FALSE(s.running());
    EXPECT_TRUE(s.request());
    EXPECT_TRUE(s.due());
    EXPECT_EQ(s.started(), 2u);
}

}  // namespace
}  // namespace eng
