/*
 * Checks tweens by running them on a node in a live scene and advancing the stage's clock by hand.
 * Time passes only through the stage, so each test can stop midway and look at the node. The later
 * tests follow the memory: finished tweens leave blocks that new ones take over, and a reserve
 * made beforehand lets them start without heap allocations.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/easing.h"
#include "engine/actions/tween.h"
#include "engine/scene/stage.h"
#include "tests/support/alloc_counter.h"

namespace eng {
namespace {

// The node is put into a running scene before each test, so that advancing the stage reaches its
// tweens. The stage is declared first and is therefore destroyed last.
struct TweenTest : ::testing::Test {
    Stage stage;
    Ptr<Scene> scene = Scene::create();
    Ptr<Node> node = Node::create();
    void SetUp() override {
        scene->addChild(node);
        stage.runWithScene(scene);
    }
};

TEST_F(TweenTest, MoveToReachesTheTargetOnTime) {
    node->runAction(moveTo(0.5f, {100, 0}));
    stage.advance(0.25);
    EXPECT_NEAR(node->position().x, 50, 1e-3);
    stage.advance(0.25);
    EXPECT_NEAR(node->position().x, 100, 1e-4);
    EXPECT_EQ(node->runningActionCount(), 0u);
}

TEST_F(TweenTest, EasedMoveFollowsTheCurve) {
    node->runAction(eased(moveTo(1.0f, {100, 0}), Ease::SineOut));
    stage.advance(0.25);
    EXPECT_NEAR(node->position().x, 100 * easing::sineOut(0.25f), 1e-3);
}

TEST_F(TweenTest, SequenceRunsStepsInOrderAndSpawnEndsWithTheLongest) {
    std::string log;
    // On the clock, a comes at once, b at 0.5 s, the move ends at 1.0 s and the scale at 1.5 s.
    // The steps below stop near 0.5, 1.1 and 1.6 s, so the middle one sees the move finished and c
    // still waiting.
    node->runAction(
        sequence({call([&] { log += 'a'; }), delay(0.5f), call([&] { log += 'b'; }),
                  spawn({moveBy(0.5f, {10, 0}), scaleTo(1.0f, 2.0f)}), call([&] { log += 'c'; })}));
    stage.stepFrame();
    EXPECT_EQ(log, "a");
    stage.advance(0.5);
    EXPECT_EQ(log, "ab");
    stage.advance(0.6);
    EXPECT_NEAR(node->position().x, 10, 1e-4);
    EXPECT_EQ(log, "ab");  // the scale is still running
    stage.advance(0.5);
    EXPECT_EQ(log, "abc");
    EXPECT_FLOAT_EQ(node->scale(), 2.0f);
}

TEST_F(TweenTest, StopByTagLeavesOtherTweensRunning) {
    node->runAction(tagged(moveBy(1.0f, {100, 0}), 5));
    node->runAction(rotateTo(1.0f, 90));
    stage.advance(0.5);
    // Stopping leaves the node where it is, at 50 after half of the move; the rotation goes on to
    // its end.
    node->stopActionByTag(5);
    EXPECT_EQ(node->actionByTag(5), nullptr);
    stage.advance(0.5);
    EXPECT_NEAR(node->position().x, 50, 1e-3);
    EXPECT_NEAR(node->rotation(), 90, 1e-3);
}

TEST_F(TweenTest, PauseStopsMidwayAndResumeContinues) {
    node->runAction(moveTo(1.0f, {100, 0}));
    stage.advance(0.5);
    node->pause();
    stage.advance(2.0);
    EXPECT_NEAR(node->position().x, 50, 1e-3);
    node->resume();
    stage.advance(0.5);
    EXPECT_NEAR(node->position().x, 100, 1e-4);
}

// Stopping from inside the callback must drop the rest of the sequence, or `ends` would be 101.
// The move started afterwards must survive that stop, and 0.3 s is long enough for both moves.
TEST_F(TweenTest, ACallbackMayStopItsOwnSequenceAndStartAnother) {
    int ends = 0;
    node->runAction(sequence({moveBy(0.1f, {10, 0}), call([&] {
                                  ++ends;
                                  node->stopAllActions();
                                  node->runAction(moveBy(0.1f, {0, 10}));
                              }),
                              call([&] { ends += 100; })}));
    stage.advance(0.3);
    EXPECT_EQ(ends, 1);
    EXPECT_NEAR(node->position().y, 10, 1e-4);
}

TEST_F(TweenTest, RemoveSelfDetachesTheNode) {
    node->runAction(sequence({delay(0.1f), removeSelf()}));
    stage.advance(0.2);
    EXPECT_EQ(node->parent(), nullptr);
}

TEST_F(TweenTest, RotateToTurnsTheShortWay) {
    node->setRotation(350);
    node->runAction(rotateTo(0.1f, 10));
    stage.advance(0.05);
    // From 350 the short way to 10 is 20 degrees forward, so halfway is 360, not wrapped to 0. The
    // long way back would pass 180.
    EXPECT_NEAR(node->rotation(), 360, 1e-3);
}

TEST(TweenMemory, ATweenMayOutliveTheStageWhosePoolItCameFrom) {
    Ptr<Tween> kept;
    int calls = 0;
    {
        Stage stage;
        auto scene = Scene::create();
        auto node = Node::create();
        scene->addChild(node);
        stage.runWithScene(scene);
        // Held outside the block, so this reference is the one that remains once the stage and the
        // node are gone. Halfway through, the callback is not yet due, and destroying the stage
        // must not run it.
        kept = sequence({moveBy(0.5f, {10, 0}), call([&] { ++calls; })});
        node->runAction(kept);
        stage.advance(0.25);
        EXPECT_GT(stage.tweens().memory().inUse(), 0u);
    }
    EXPECT_EQ(calls, 0);
    kept.reset();  // frees into a pool that is gone: the sanitizer builds would report it
}

TEST_F(TweenTest, TweensReuseTheMemoryOfFinishedOnes) {
    node->runAction(sequence({moveBy(0.1f, {10, 0}), call([] {})}));
    stage.advance(0.2);
    const std::size_t shelved = stage.tweens().memory().shelved();
    EXPECT_GT(shelved, 0u);
    node->runAction(sequence({moveBy(0.1f, {10, 0}), call([] {})}));
    // The second sequence has the same parts as the first, so it takes every shelved block, and
    // the count returns to its old value when it ends.
    EXPECT_EQ(stage.tweens().memory().shelved(), 0u);
    stage.advance(0.2);
    EXPECT_NEAR(node->position().x, 20, 1e-4);  // the second run behaves like the first
    EXPECT_EQ(stage.tweens().memory().shelved(), shelved);
}

TEST_F(TweenTest, ReservedTweensOfEveryKindStartWithoutTheHeap) {
    constexpr int kNodes = 12;
    std::vector<Ptr<Node>> nodes;
    // The nodes are created and added before counting starts, so only the making and running of
    // tweens is measured.
    for (int i = 0; i < kNodes; ++i) {
        nodes.push_back(Node::create());
        scene->addChild(nodes.back());
    }
    // Gives 36 for the 12 nodes.
    stage.tweens().reserve(3 * kNodes);  // three started on each: no kind more often
    int calls = 0;
    test::setCountingAllocations(true);
    for (const Ptr<Node>& n : nodes) {
        n->runAction(sequence({eased(moveTo(0.2f, {10, 0}), Ease::SineOut), delay(0.1f),
                               call([&calls] { ++calls; })}));
        n->runAction(spawn({scaleTo(0.3f, 2), rotateTo(0.3f, 90), fadeTo(0.3f, 0.5f)}));
        n->runAction(sequence({callWithNode([](Node*) {}), moveBy(0.1f, {1, 1})}));
    }
    // The longest tweens last 0.3 s, so starting, running and finishing all fall within the
    // counted stretch.
    stage.advance(0.5);
    // Switched off before the checks, whose own allocations would otherwise be counted.
    test::setCountingAllocations(false);
    EXPECT_EQ(test::allocationsCounted(), 0);
    EXPECT_EQ(calls, kNodes);
    EXPECT_NEAR(nodes.back()->position().x, 10, 1e-4);  // the move to 10 ends last
}

}  // namespace
}  // namespace eng
