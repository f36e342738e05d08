/*
 * Checks which graphics format an application asks for, using one small app that keeps the default
 * and one that overrides it.
 */
#include "engine/platform/application.h"

#include <gtest/gtest.h>

namespace {

class MinimalApp final : public eng::Application {
public:
    bool onLaunched() override { return true; }
    void onEnterBackground() override {}
    void onEnterForeground() override {}
};

class DeepApp final : public eng::Application {
public:
    bool onLaunched() override { return true; }
    void onEnterBackground() override {}
    void onEnterForeground() override {}
    // Starts from the default attributes and changes two fields, so the four colour channels stay
    // at 8 bits.
    eng::ContextAttributes contextAttributes() const override {
        eng::ContextAttributes a;
        a.depth = 16;
        a.stencil = 0;
        return a;
    }
};

TEST(Application, AsksForRgba8Depth24Stencil8ByDefault) {
    MinimalApp app;
    const eng::Application& base = app;
    EXPECT_EQ(base.contextAttributes(), (eng::ContextAttributes{8, 8, 8, 8, 24, 8}));
}

TEST(Application, AnAppMayAskForAnotherFormat) {
    DeepApp app;
    // Called through the base class, as the result must come from the override by virtual
    // dispatch.
    const eng::Application& base = app;
    EXPECT_EQ(base.contextAttributes(), (eng::ContextAttributes{8, 8, 8, 8, 16, 0}));
}

}  // namespace
