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

TEST(SaveSync, RequestsDuringASyncFoldIntoOneMoreSyncAfterIt) {
    SaveSync s;
    EXPECT_TRUE(s.request());   // start now
    EXPECT_FALSE(s.request());  // a write during the sync...
    EXPECT_FALSE(s.request());  // ...and another: one sync covers both
    EXPECT_TRUE(s.pending());
    EXPECT_TRUE(s.finished(true));  // the follow-up starts at once
    EXPECT_FALSE(s.pending());
    EXPECT_FALSE(s.finished(true));  // nothing more asked: idle
    EXPECT_FALSE(s.running());
    EXPECT_EQ(s.started(), 2u);
}

TEST(SaveSync, AFailedSyncIsRetriedByTheNextRequestNotInALoop) {
    SaveSync s;
    ASSERT_TRUE(s.request());
    EXPECT_FALSE(s.finished(false));
    EXPECT_EQ(s.failures(), 1u);
    EXPECT_FALSE(s.running());
    EXPECT_TRUE(s.request());
    EXPECT_EQ(s.started(), 2u);
}

}  // namespace
}  // namespace eng
