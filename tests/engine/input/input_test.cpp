/*
 * Feeds touches, keys and acceleration samples into a stage's input and records who receives them.
 * Listeners belong to nodes: the owner's place in the scene decides the order, and its visibility,
 * pause state and lifetime decide whether anything arrives. Touch listeners write letters to a
 * log, so one string shows both receivers and order.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/stage.h"

namespace eng {
namespace {

struct InputTest : ::testing::Test {
    Stage stage;
    Ptr<Scene> scene = Scene::create();
    void SetUp() override { stage.runWithScene(scene); }

    Node* add(Node* parent, int z) {
        auto n = Node::create();
        parent->addChild(n, z);
        // The raw pointer stays valid because the parent now holds a reference.
        return n.get();
    }
    TouchListener recorder(std::string* log, char name, bool claim) {
        TouchListener l;
        // Captures by value copy the log's address, not the string, so the log must outlive any
        // touch sent to the listener.
        l.began = [=](const Touch&) {
            *log += name;
            return claim;
        };
        l.moved = [=](const Touch&) { *log += 'm'; };
        l.ended = [=](const Touch&) { *log += 'e'; };
        l.cancelled = [=](const Touch&) { *log += 'c'; };
        return l;
    }
};

TEST_F(InputTest, FrontMostListenerSeesTheTouchFirstAndClaimsIt) {
    std::string log;
    Node* back = add(scene, 0);
    Node* front = add(scene, 10);
    Node* mid = add(back, 5);  // inside the back node: still behind `front`
    // Registered in the order back, front, mid, which differs from the expected order, so
    // registration order cannot pass for scene order.
    stage.input().addTouchListener(back, recorder(&log, 'b', true));
    stage.input().addTouchListener(front, recorder(&log, 'f', false));
    stage.input().addTouchListener(mid, recorder(&log, 'M', true));
    stage.input().touch(scene, TouchPhase::Began, 1, {0, 0});
    stage.input().touch(scene, TouchPhase::Moved, 1, {1, 0});
    stage.input().touch(scene, TouchPhase::Ended, 1, {2, 0});
    EXPECT_EQ(log, "fMme");  // front declines, mid claims and swallows, back never sees it
}

TEST_F(InputTest, HiddenPausedAndRemovedOwnersReceiveNothing) {
    std::string log;
    Node* a = add(scene, 0);
    stage.input().addTouchListener(a, recorder(&log, 'a', true));
    a->setVisible(false);
    stage.input().tap(scene, {0, 0});
    // Each condition is undone before the next is set, so every tap is blocked by one cause alone.
    a->setVisible(true);
    a->pause();
    stage.input().tap(scene, {0, 0});
    a->resume();
    stage.input().removeListenersFor(a);
    stage.input().tap(scene, {0, 0});
    EXPECT_EQ(log, "");
    EXPECT_EQ(stage.input().listenerCount(), 0u);
}

TEST_F(InputTest, CancelAllCancelsClaimedTouches) {
    std::string log;
    Node* a = add(scene, 0);
    stage.input().addTouchListener(a, recorder(&log, 'a', true));
    stage.input().touch(scene, TouchPhase::Began, 3, {0, 0});
    stage.input().cancelAll();
    // The touch has lost its claimant by now, so its end adds no 'e' to the log.
    stage.input().touch(scene, TouchPhase::Ended, 3, {0, 0});
    EXPECT_EQ(log, "ac");
}

TEST_F(InputTest, AccelerometerSamplesNeedTheSensorOnAndOnePerFrame) {
    Node* a = add(scene, 0);
    int samples = 0;
    double lastX = 0;
    stage.input().addAccelerometerListener(a, [&](const Vec3& g, double) {
        ++samples;
        lastX = g.x;
    });
    // Pushed while the sensor is off, this sample is dropped, not kept for later: the total is
    // still 1 at the end.
    stage.input().pushAcceleration({0.1, 0, 0});
    stage.stepFrame();
    EXPECT_EQ(samples, 0);
    stage.input().setAccelerometerEnabled(true);
    stage.input().pushAcceleration({0.2, 0, 0});
    // Replaces the 0.2 waiting for the same frame; the listener gets one call, with 0.3.
    stage.input().pushAcceleration({0.3, 0, 0});
    stage.stepFrame();
    EXPECT_EQ(samples, 1);
    EXPECT_DOUBLE_EQ(lastX, 0.3);
}

TEST_F(InputTest, DestroyedOwnerDropsItsListeners) {
    {
        auto n = Node::create();
        scene->addChild(n);
        stage.input().addKeyListener(n, [](Key, bool) {});
        // The local n keeps the node alive through this call; its reference goes at the closing
        // brace, before the count is read.
        n->removeFromParent();
    }
    EXPECT_EQ(stage.input().listenerCount(), 0u);
}

}  // namespace
}  // namespace eng
