/*
 * Drives a Stage by hand and checks scene replacement, posted calls, the frame clock and the
 * delivery of touches to a menu. Time moves through stepFrame, which runs one frame, and advance,
 * which turns seconds into whole frames. Replacements and posted calls wait for a later frame, so
 * the tests look at the state both before and after stepping. Tracked reports its exit and its
 * destruction through ints that belong to the test and must outlive the scene.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/scene/menu.h"
#include "engine/scene/stage.h"

namespace eng {
namespace {

struct Tracked final : Scene {
    explicit Tracked(int* deaths, int* exits) : deaths_(deaths), exits_(exits) {}
    ~Tracked() override { ++*deaths_; }
    void onExit() override {
        ++*exits_;
        Scene::onExit();
    }
    int *deaths_, *exits_;
};

TEST(Stage, ReplaceWithFadeDestroysTheOldSceneAfterTheFade) {
    Stage stage;
    int deaths = 0, exits = 0;
    stage.runWithScene(make<Tracked>(&deaths, &exits));
    Ptr<Scene> next = Scene::create();
    // next is moved from in the call below, so this raw pointer is what remains to compare with.
    Scene* nextRaw = next.get();
    stage.replaceScene(std::move(next), 1.0f);
    stage.stepFrame();
    EXPECT_TRUE(stage.inTransition());
    EXPECT_EQ(stage.runningScene(), nextRaw);
    EXPECT_TRUE(nextRaw->isRunning());
    // 0.9 s is still inside the 1 s fade, so the old scene lives; the 0.2 s after it passes the
    // end.
    stage.advance(0.9);
    EXPECT_EQ(deaths, 0);
    stage.advance(0.2);
    EXPECT_FALSE(stage.inTransition());
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(deaths, 1);
}

TEST(Stage, ReplaceWithoutFadeSwitchesAtTheNextFrame) {
    Stage stage;
    int deaths = 0, exits = 0;
    stage.runWithScene(make<Tracked>(&deaths, &exits));
    stage.replaceScene(Scene::create());
    // The call only asks for the switch; the old scene stays alive until a frame runs.
    EXPECT_EQ(deaths, 0);
    stage.stepFrame();
    EXPECT_EQ(deaths, 1);
}

TEST(Stage, PostedCallsFromOtherThreadsRunAtTheNextFrame) {
    Stage stage;
    std::atomic<int> posted{0};
    int ran = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 250; ++i) {
                stage.post([&ran] { ++ran; });
                ++posted;
            }
        });
    // After the joins all 4 * 250 calls are queued. They run inside stepFrame on this thread, so
    // ran can be a plain int.
    for (auto& th : threads) th.join();
    EXPECT_EQ(ran, 0);
    stage.stepFrame();
    EXPECT_EQ(ran, 1000);
}

TEST(Stage, StoppedLoopRunsNoFrames) {
    Stage stage;
    stage.runWithScene(Scene::create());
    int ticks = 0;
    stage.runningScene()->schedule("t", 0, [&](float) { ++ticks; });
    stage.advance(0.5);
    const int before = ticks;
    stage.stopLoop();
    stage.advance(1.0);
    EXPECT_EQ(ticks, before);
    stage.startLoop();
    stage.advance(0.5);
    // The stopped second leaves no backlog: this half second adds as many ticks as the first one
    // did.
    EXPECT_EQ(ticks, before * 2);
}

TEST(Stage, AdvanceRunsWholeFramesAndCarriesTheRest) {
    Stage stage;
    // Frames are 1/60 s long, so 10 s gives 600. Each 1/120 s below is half a frame, and only the
    // second completes one.
    stage.advance(10.0);
    EXPECT_EQ(stage.frames(), 600u);
    stage.advance(1.0 / 120);
    EXPECT_EQ(stage.frames(), 600u);
    stage.advance(1.0 / 120);
    EXPECT_EQ(stage.frames(), 601u);
}

TEST(Menu, TapCallsTheButtonOnlyWhenReleasedOnIt) {
    Stage stage;
    auto scene = Scene::create();
    auto menu = Menu::create();
    int taps = 0;
    Node* sender = nullptr;
    auto normal = make<Sprite>();
    normal->setContentSize({100, 50});
    auto button = ImageButton::create(normal, nullptr, [&](Node* s) {
        ++taps;
        sender = s;
    });
    button->setPosition({270, 480});
    menu->addButton(button);
    scene->addChild(menu);
    stage.runWithScene(scene);
    Input& in = stage.input();
    in.tap(scene, {270, 480});
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(sender, button.get());
    in.touch(scene, TouchPhase::Began, 0, {270, 480});
    // The release is farther from the button's position than its 100 by 50 size reaches, so the
    // press does not count as a tap.
    in.touch(scene, TouchPhase::Ended, 0, {10, 10});
    EXPECT_EQ(taps, 1);
    menu->setEnabled(false);
    in.tap(scene, {270, 480});
    EXPECT_EQ(taps, 1);
    // Enabled again first, so that only the hidden state can stop the next tap.
    menu->setEnabled(true);
    menu->setVisible(false);
    in.tap(scene, {270, 480});
    EXPECT_EQ(taps, 1);
}

}  // namespace
}  // namespace eng
