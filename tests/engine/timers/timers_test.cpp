/*
 * Tests node timers by moving a Stage forward by hand and counting the callbacks. A node is added
 * to the running scene, gets an interval callback through schedule or a per-frame update through
 * scheduleUpdate, and then advance or stepFrame makes time pass. The expected counts rest on a
 * default of 60 frames per second, so 0.1 seconds is six frames.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/stage.h"

namespace eng {
namespace {

// GoogleTest builds a new fixture for each test, so no schedule carries over. The scene is made
// the running one first, because nodes outside it do not tick.
struct Fixture : ::testing::Test {
    Stage stage;
    Ptr<Scene> scene = Scene::create();
    void SetUp() override { stage.runWithScene(scene); }
};

using TimersTest = Fixture;

TEST_F(TimersTest, IntervalsFireOnWholeFramesWithTheElapsedTime) {
    struct Case {
        float interval;
        int expectedCalls;
    };
    // The intervals are 6, 2 and 30 whole frames long, so 10 seconds give exactly 100, 300 and 20
    // calls.
    for (Case c : {Case{0.1f, 100}, Case{1.0f / 30, 300}, Case{0.5f, 20}}) {
        auto n = Node::create();
        scene->addChild(n);
        int calls = 0;
        double total = 0;
        n->schedule("t", c.interval, [&](float dt) {
            ++calls;
            total += dt;
            EXPECT_NEAR(dt, c.interval, 1e-4);
        });
        stage.advance(10.0);
        EXPECT_EQ(calls, c.expectedCalls) << "interval " << c.interval;
        EXPECT_NEAR(total, 10.0, 1e-3);
        // The callback refers to locals of this loop pass, so its schedule must be gone before
        // they are.
        n->removeFromParent();
    }
}

TEST_F(TimersTest, ALongFrameFiresOnceWithAllTheElapsedTime) {
    auto n = Node::create();
    scene->addChild(n);
    std::vector<float> seen;
    n->schedule("t", 0.1f, [&](float dt) { seen.push_back(dt); });
    // One frame of 0.25 covers two intervals of 0.1 and a rest, yet one call is expected, carrying
    // the full 0.25.
    stage.setFrameInterval(0.25);
    stage.stepFrame();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FLOAT_EQ(seen[0], 0.25f);
}

TEST_F(TimersTest, PauseKeepsTheAccumulatedTime) {
    auto n = Node::create();
    scene->addChild(n);
    int calls = 0;
    n->schedule("t", 0.1f, [&](float) { ++calls; });
    stage.advance(4.0 / 60);  // 4 of the 6 frames
    n->pause();
    // Sixty frames pass while paused and must count for nothing; the two frames after resume
    // complete the six.
    stage.advance(1.0);
    EXPECT_EQ(calls, 0);
    n->resume();
    stage.advance(2.0 / 60);
    EXPECT_EQ(calls, 1);
}

TEST_F(TimersTest, UpdatesRunEveryFrameBeforeIntervals) {
    struct Counter final : Node {
        std::vector<char>* log;
        void update(float) override { log->push_back('u'); }
    };
    std::vector<char> log;
    auto c = make<Counter>();
    // Must be set before the first frame, since update writes through this pointer.
    c->log = &log;
    scene->addChild(c);
    // An interval of 0 fires on each frame.
    c->schedule("i", 0, [&](float) { log.push_back('i'); });
    c->scheduleUpdate();  // scheduled later, still runs first
    stage.stepFrame();
    EXPECT_EQ(log, (std::vector<char>{'u', 'i'}));
    c->unscheduleUpdate();
    stage.stepFrame();
    // The second frame adds just an 'i' to the two entries already there.
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(TimersTest, ACallbackMayUnscheduleItselfAndOthers) {
    auto n = Node::create();
    scene->addChild(n);
    int a = 0, b = 0;
    n->schedule("a", 0, [&](float) {
        ++a;
        // The lambda still uses its captured n after this call, so the timer code must keep a
        // running callback alive until it returns.
        n->unschedule("a");
        n->unschedule("b");
    });
    // Scheduled after "a", so it is cancelled in the first frame before its turn comes. The
    // remaining frames would reveal a late call.
    n->schedule("b", 0, [&](float) { ++b; });
    stage.advance(0.1);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
}

TEST_F(TimersTest, NodesOutsideTheRunningSceneDoNotTick) {
    auto n = Node::create();
    int calls = 0;
    n->schedule("t", 0, [&](float) { ++calls; });
    stage.advance(0.1);
    EXPECT_EQ(calls, 0);
    scene->addChild(n);
    stage.advance(0.1);
    // Six calls, not twelve: the time spent outside the scene is not made up.
    EXPECT_EQ(calls, 6);
    n->removeFromParent();  // cleanup drops the schedule
    EXPECT_FALSE(n->isScheduled("t"));
}

struct Updating final : Node {
    int updates = 0;
    void update(float) override { ++updates; }
};

TEST_F(TimersTest, EachUpdateRunsOncePerFrameWhileOthersComeAndGo) {
    std::vector<Ptr<Updating>> nodes;
    for (int i = 0; i < 5; ++i) {
        nodes.push_back(make<Updating>());
        scene->addChild(nodes.back());
        nodes.back()->scheduleUpdate();
    }
    nodes[1]->removeFromParent();  // cleanup: the later entries move up
    nodes[3]->unscheduleUpdate();
    for (int i : {0, 2, 4}) nodes[static_cast<std::size_t>(i)]->scheduleUpdate();  // already there
    nodes[3]->scheduleUpdate();                                                    // back, last
    stage.stepFrame();
    EXPECT_EQ(stage.timers().size(), 4u);
    for (int i : {0, 2, 3, 4}) EXPECT_EQ(nodes[static_cast<std::size_t>(i)]->updates, 1) << i;
    EXPECT_EQ(nodes[1]->updates, 0);
    nodes[4]->unscheduleUpdate();
    nodes[0]->removeFromParent();
    stage.stepFrame();
    // Nodes 2 and 3 are the ones left for the second frame, so they reach 2 while node 4 stays at
    // 1.
    for (int i : {2, 3}) EXPECT_EQ(nodes[static_cast<std::size_t>(i)]->updates, 2) << i;
    EXPECT_EQ(nodes[4]->updates, 1);
}

TEST(Timers, ANodeScheduledOnAnEarlierStageUpdatesOnceOnTheNext) {
    // Declared outside the block so that the node outlives the first stage.
    auto kept = make<Updating>();
    {
        Stage first;
        auto scene = Scene::create();
        first.runWithScene(scene);
        for (int i = 0; i < 3; ++i) scene->addChild(make<Updating>());
        // The cast holds because the children so far are all Updating nodes.
        for (auto& c : scene->children()) static_cast<Updating*>(c.get())->scheduleUpdate();
        scene->addChild(kept);
        kept->scheduleUpdate();
        kept->removeFromParent(false);  // leaves with its entry
    }
    Stage second;
    auto scene = Scene::create();
    second.runWithScene(scene);
    // The kept node was the fourth entry on the first stage, so four new nodes fill that same
    // position here. A position remembered from the old stage would now point at another node's
    // entry.
    for (int i = 0; i < 4; ++i) {  // others take the slot the node had on the first stage
        scene->addChild(make<Updating>());
        static_cast<Updating*>(scene->children().back().get())->scheduleUpdate();
    }
    scene->addChild(kept);
    kept->scheduleUpdate();
    // The repeated call must not add a second entry: one update and 4 + 1 = 5 timers are expected.
    kept->scheduleUpdate();
    second.stepFrame();
    EXPECT_EQ(kept->updates, 1);
    EXPECT_EQ(second.timers().size(), 5u);
}

}  // namespace
}  // namespace eng
