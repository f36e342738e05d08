/*
 * Tests how visible screens are read as phases of the game and which steps between phases count as
 * legal. The first test asks the rule table alone, without a game. The other two launch the game
 * and let the autopilot act only while the menu is up, until the start panel shows. From there one
 * sets layers and flags by hand to form states that phaseFault() must describe, and the other
 * starts play directly so that the watcher sees a forbidden step.
 */
#include "sim/RunWatcher.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/scene/GameScene.h"
#include "game/screens/PauseLayer.h"
#include "game/screens/RoleSelectLayer.h"
#include "sim/Autopilot.h"
#include "sim/GamePhase.h"
#include "tests/sim/SimTestSupport.h"

namespace {

using P = sim::GamePhase;

TEST(RunWatcherTest, AllowsExactlyTheStepsOfTheFlow) {
    struct Step {
        P from, to;
        bool allowed;
    };
    // Direction matters: Revive may follow Running, but Paused may not follow Revive. Running to
    // Running is allowed because a watcher called on each frame sees the same phase many times in
    // a row.
    const std::vector<Step> steps = {
        {P::Menu, P::Transition, true},          {P::Transition, P::StartPanel, true},
        {P::StartPanel, P::Teaching, true},      {P::StartPanel, P::Ready, true},
        {P::StartPanel, P::RoleSelection, true}, {P::RoleSelection, P::StartPanel, true},
        {P::Teaching, P::Ready, true},           {P::Ready, P::Running, true},
        {P::Running, P::Paused, true},           {P::Paused, P::Running, true},
        {P::Running, P::Revive, true},           {P::Revive, P::Running, true},
        {P::Revive, P::StartPanel, true},        {P::StartPanel, P::Transition, true},
        {P::Running, P::Running, true},          {P::StartPanel, P::Running, false},
        {P::Teaching, P::Running, false},        {P::Ready, P::Revive, false},
        {P::Paused, P::Revive, false},           {P::Revive, P::Paused, false},
        {P::RoleSelection, P::Ready, false},     {P::Running, P::StartPanel, false},
        {P::Running, P::Unknown, false},         {P::Menu, P::StartPanel, false},
    };
    for (const Step& s : steps)
        EXPECT_EQ(sim::RunWatcher::allowed(s.from, s.to), s.allowed)
            << sim::phaseName(s.from) << " -> " << sim::phaseName(s.to);
}

// The bot taps its way from the menu to the start panel; then screens are put in states the
// flow never makes, and the check names them.
TEST(RunWatcherTest, NamesScreensThatFormNoPhase) {
    simtest::Game game;
    ASSERT_TRUE(game.launch());
    sim::AutopilotOptions o;
    sim::Autopilot pilot(o);
    EXPECT_EQ(sim::currentPhase(game.stage), P::Menu);
    // At most 240 frames, 4 s of game time; the assertion after the loop tells arrival from
    // running out of frames.
    for (int f = 0; f < 60 * 4 && sim::currentPhase(game.stage) != P::StartPanel; ++f) {
        // Stop before the start button: only the menu's tap is wanted here.
        if (sim::currentPhase(game.stage) == P::Menu) pilot.step(game.stage);
        game.stage.stepFrame();
    }
    ASSERT_EQ(sim::currentPhase(game.stage), P::StartPanel);
    EXPECT_EQ(sim::phaseFault(game.stage), "");

    GameScene* g = sim::liveGameScene(game.stage);
    ASSERT_NE(g, nullptr);
    // A pause dialog over the start panel fits no phase, though each is normal alone. The fault
    // text gives the two flags first, then the visible screens.
    g->getPauseLayer()->setVisible(true);
    EXPECT_EQ(sim::currentPhase(game.stage), P::Unknown);
    EXPECT_EQ(sim::phaseFault(game.stage), "paused=1 hud=0 visible: start panel, pause dialog");
    g->getPauseLayer()->setVisible(false);

    // Lifting the pause also turns the HUD flag to 1, while the start panel stays up.
    g->setGamePause(false);
    EXPECT_EQ(sim::phaseFault(game.stage), "paused=0 hud=1 visible: start panel");
    g->setGamePause(true);
    EXPECT_EQ(sim::phaseFault(game.stage), "");

    // Unlike the pause dialog, role selection is a phase of its own, so no fault is reported.
    g->setShowRoleSelectLayer(true);
    EXPECT_EQ(sim::currentPhase(game.stage), P::RoleSelection);
    EXPECT_EQ(sim::phaseFault(game.stage), "");
}

TEST(RunWatcherTest, ReportsAStepOutsideTheFlow) {
    simtest::Game game;
    ASSERT_TRUE(game.launch());
    sim::RunWatcher watcher;
    sim::AutopilotOptions o;
    sim::Autopilot pilot(o);
    for (int f = 0; f < 60 * 4 && sim::currentPhase(game.stage) != P::StartPanel; ++f) {
        if (sim::currentPhase(game.stage) == P::Menu) pilot.step(game.stage);
        watcher.observe(game.stage);
        game.stage.stepFrame();
    }
    // The loop ends on reaching the start panel without observing it, so this call makes it the
    // phase the next step is judged from.
    watcher.observe(game.stage);
    ASSERT_TRUE(watcher.stats().faults.empty()) << watcher.stats().faults.front();
    // Straight from the start panel into play, without the count-in.
    sim::liveGameScene(game.stage)->doGameStart();
    // No frame runs in between, so the watcher goes from start panel to running in one step,
    // skipping Ready.
    watcher.observe(game.stage);
    ASSERT_EQ(watcher.stats().faults.size(), 1u);
    EXPECT_NE(watcher.stats().faults[0].find("start panel -> running is not a step of the flow"),
              std::string::npos)
        << watcher.stats().faults[0];
}

}  // namespace
