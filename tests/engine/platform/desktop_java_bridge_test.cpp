/*
 * Checks a bridge that answers Java-style static calls with C++ handlers on the desktop. A handler
 * is stored under class, method and signature together, and a call runs it and returns true only
 * if all three match and the signature is one the bridge will call. The tests count handler runs
 * beside the returned value, so an answer without a run, or a run without an answer, shows up.
 */
#include "engine/platform/desktop_java_bridge.h"

#include <gtest/gtest.h>

namespace {

using eng::DesktopJavaBridge;

constexpr const char* kApp = "org/updraft/AppActivity";

TEST(DesktopJavaBridge, CallsTheRegisteredHandlerOnly) {
    DesktopJavaBridge bridge;
    int exits = 0;
    bridge.setHandler(kApp, "callGameExit", "()V", [&] { ++exits; });
    struct Case {
        const char* cls;
        const char* method;
        const char* signature;
        bool found;
    };
    const Case cases[] = {
        {kApp, "callGameExit", "()V", true},
        {"org.updraft.AppActivity", "callGameExit", "()V", true},  // dot form
        {kApp, "showMoreGame", "()V", false},
        {"org/updraft/Other", "callGameExit", "()V", false},
        {kApp, "callGameExit", "(I)V", false},
        {kApp, "callgameexit", "()V", false},
    };
    // Hits so far: 1, then 2 after the dot form, then still 2 through the misses, so a miss that
    // ran the handler would show.
    int expected = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(bridge.callStaticVoid(c.cls, c.method, c.signature), c.found)
            << c.cls << "." << c.method << c.signature;
        expected += c.found ? 1 : 0;
        EXPECT_EQ(exits, expected);
    }
}

TEST(DesktopJavaBridge, RefusesSignaturesAJvmCouldNotCallEither) {
    DesktopJavaBridge bridge;
    int calls = 0;
    bridge.setHandler(kApp, "take", "(I)V", [&] { ++calls; });
    // Registering is accepted and the entry can be found; it is the call that refuses a signature
    // with an argument.
    EXPECT_TRUE(bridge.hasHandler(kApp, "take", "(I)V"));
    EXPECT_FALSE(bridge.callStaticVoid(kApp, "take", "(I)V"));
    EXPECT_EQ(calls, 0);
}

TEST(DesktopJavaBridge, HandlersCanBeReplacedAndRemoved) {
    DesktopJavaBridge bridge;
    std::string last;
    bridge.setHandler(kApp, "showMoreGame", "()V", [&] { last = "first"; });
    // The dot form names the same entry, so this replaces the first handler.
    bridge.setHandler("org.updraft.AppActivity", "showMoreGame", "()V", [&] { last = "second"; });
    EXPECT_TRUE(bridge.callStaticVoid(kApp, "showMoreGame", "()V"));
    EXPECT_EQ(last, "second");
    bridge.setHandler(kApp, "showMoreGame", "()V", nullptr);
    EXPECT_FALSE(bridge.hasHandler(kApp, "showMoreGame", "()V"));
    EXPECT_FALSE(bridge.callStaticVoid(kApp, "showMoreGame", "()V"));
}

TEST(DesktopJavaBridge, AHandlerMayRemoveItselfWhileRunning) {
    DesktopJavaBridge bridge;
    int calls = 0;
    bridge.setHandler(kApp, "once", "()V", [&] {
        ++calls;
        // The entry goes while its handler is still running; that call must still finish and
        // answer true.
        bridge.setHandler(kApp, "once", "()V", nullptr);
    });
    EXPECT_TRUE(bridge.callStaticVoid(kApp, "once", "()V"));
    EXPECT_FALSE(bridge.callStaticVoid(kApp, "once", "()V"));
    EXPECT_EQ(calls, 1);
}

}  // namespace
