// The flow of runs on the real game scene: the phases, every transition of the table and no
// other, the one-time teaching picture, revive charges and what a replay resets.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/menu.h"
#include "game/actors/Hero.h"
#include "game/actors/ItemType.h"
#include "game/menu/MenuPageScene.h"
#include "game/screens/FuhuoLayer.h"
#include "game/screens/GameButtonLayer.h"
#include "game/screens/GameTipsLayer.h"
#include "game/screens/PauseLayer.h"
#include "game/screens/RankLayer.h"
#include "game/screens/RoleSelectLayer.h"
#include "game/world/BackGroundLayer.h"
#include "game/world/GroundManage.h"
#include "tests/engine/armature/draw_recorder.h"
#include "tests/game/screens/ScreenTestSupport.h"

namespace {

// What the player sees, as phase() works it out from the screens. Left covers a fade under way as
// well as another running scene, and Other stands for a mix of screens that fits none of the
// phases.
enum class Phase {
    StartPanel,
    RoleSelection,
    Teaching,
    Ready,
    Running,
    Paused,
    Revive,
    Left,
    Other
};

const char* name(Phase p) {
    switch (p) {
        case Phase::StartPanel: return "start panel";
        case Phase::RoleSelection: return "role selection";
        case Phase::Teaching: return "teaching picture";
        case Phase::Ready: return "ready";
        case Phase::Running: return "running";
        case Phase::Paused: return "paused";
        case Phase::Revive: return "revive";
        case Phase::Left: return "left the game scene";
        case Phase::Other: break;
    }
    return "no phase of the table";
}

// The controls of the game screen, by what they are.
enum class Control {
    Start,
    Role,
    Back,
    RoleBack,
    Skill,
    Wudi,
    PauseButton,
    Resume,
    MainMenu,
    Revive,
    Replay,
    Teach
};

// The enum value is the index into the array, so the names have to stand in the order of the
// enumerators; a control added in the middle needs its name at the same place.
const char* name(Control c) {
    constexpr const char* names[] = {"start",     "role",          "back",   "role back",
                                     "skill",     "invincibility", "pause",  "resume",
                                     "main menu", "revive",        "replay", "teaching picture"};
    return names[static_cast<int>(c)];
}

class GameFlowTest : public gametest::ScreenTest {
protected:
    // The teaching picture is marked as seen before the scene opens, so that start leads straight
    // to ready/go. Tests that want the picture undo this with restartTeaching().
    void SetUp() override {
        GameData::getInstance()->saveTeach();
        game = openGame();
        ASSERT_NE(game, nullptr);
    }

    // Looks the control up anew on each call, since tests replace `game` several times. The
    // numbers are ids of children within the panel that holds the control.
    eng::Node* control(Control c) const {
        switch (c) {
            case Control::Start: return game->getRankLayer()->getPanel()->childWidget(10);
            case Control::Role: return game->getRankLayer()->getPanel()->childWidget(9);
            case Control::Back: return game->getRankLayer()->getPanel()->childWidget(8);
            case Control::RoleBack: return game->getRoleSelectLayer()->getPanel()->childWidget(33);
            case Control::Skill: return game->getButtonLayer()->getPanel()->childWidget(190);
            case Control::Wudi: return game->getButtonLayer()->getPanel()->childWidget(191);
            case Control::PauseButton: return game->getButtonLayer()->getPanel()->childWidget(189);
            case Control::Resume: return game->getPauseLayer()->getPanel()->childWidget(205);
            case Control::MainMenu: return game->getPauseLayer()->getPanel()->childWidget(203);
            case Control::Revive: return game->getFuhuoLayer()->getPanel()->childWidget(82);
            case Control::Replay: return game->getFuhuoLayer()->getPanel()->childWidget(80);
            // The teaching menu is built only when it is needed, so this is the one control that
            // can be null.
            case Control::Teach:
                return game->getTeachMenu() ? game->getTeachMenu()->children().front().get()
                                            : nullptr;
        }
        return nullptr;
    }
    // Taps without asking whether the control is visible or enabled, so tests can also use it to
    // show that a press has no effect.
    void press(Control c) {
        eng::Node* n = control(c);
        ASSERT_NE(n, nullptr) << name(c);
        tap(n);
    }

    // Works the phase out from outside: first whether the game scene still runs, then which
    // screens show, whether the game is paused and whether the HUD is enabled. A combination that
    // does not fit exactly gives Other, so a screen left open by mistake is noticed.
    Phase phase() const {
        if (stage.runningScene() != game->scene() || stage.inTransition()) return Phase::Left;
        const bool rank = game->getRankLayer()->isVisible();
        // The start panel stays visible beneath the role selection and is merely disabled, so
        // visibility alone cannot tell the two phases apart.
        const bool rankOn = game->getRankLayer()->getPanel()->isEnabled();
        const bool role = game->getRoleSelectLayer()->isVisible();
        const bool teach = game->getTeachMenu() != nullptr && game->getTeachMenu()->isVisible();
        const bool ready = game->getGameTipsLayer()->childCount() > 0;
        // A dialog counts once its panel is enabled. One that is visible but does not take taps
        // yet is not the phase, which is why runUntil() can wait for it.
        const bool paused =
            game->getPauseLayer()->isVisible() && game->getPauseLayer()->getPanel()->isEnabled();
        const bool revive =
            game->getFuhuoLayer()->isVisible() && game->getFuhuoLayer()->getPanel()->isEnabled();
        const bool hud = game->getButtonLayer()->getPanel()->isEnabled();
        // The bools add up to the number of open screens: 0 while running, 2 in the role selection
        // (start panel and role layer), 1 in every other phase of the game scene.
        const int screens = rank + role + teach + ready + paused + revive;
        if (!game->getIsPause()) return (screens == 0 && hud) ? Phase::Running : Phase::Other;
        // From here on the game is paused, and in a paused game the HUD must be off whichever
        // screen is open.
        if (hud) return Phase::Other;
        if (rank && rankOn && screens == 1) return Phase::StartPanel;
        if (rank && !rankOn && role && screens == 2) return Phase::RoleSelection;
        if (screens != 1) return Phase::Other;
        if (teach) return Phase::Teaching;
        if (ready) return Phase::Ready;
        if (paused) return Phase::Paused;
        if (revive) return Phase::Revive;
        return Phase::Other;
    }

    // Runs frames until the phase is p (at most `limit` seconds of game time).
    void runUntil(Phase p, double limit) {
        // Looks at the phase before every step, so it stops on the first frame that shows p and
        // takes no step if p is there already. Reaching the limit is not reported here; the caller
        // has to check the phase.
        for (int i = 0; i < gametest::framesIn(limit) && phase() != p; ++i) stage.stepFrame();
    }

    // The ways into each phase from a fresh scene.
    void reach(Phase p) {
        // Expects a scene that stands on its start panel. Paused and Revive go through Running
        // first, and the check at the end applies to that inner call too, so a failure names the
        // stage at which the path broke.
        switch (p) {
            case Phase::StartPanel: break;
            case Phase::RoleSelection: press(Control::Role); break;
            case Phase::Teaching:
                restartTeaching();
                press(Control::Start);
                break;
            case Phase::Ready: press(Control::Start); break;
            case Phase::Running:
                press(Control::Start);
                // The length of ready/go: after 2.9 s the phase is still Ready, and after 3.0 s
                // the run is on.
                run(3.0);
                break;
            case Phase::Paused:
                reach(Phase::Running);
                press(Control::PauseButton);
                break;
            case Phase::Revive:
                reach(Phase::Running);
                // The death has to play out before the revive dialog takes taps, so the wait goes
                // by phase, with 10 s as the upper limit.
                game->getGroundManage()->callHeroDie();
                runUntil(Phase::Revive, 10);
                break;
            case Phase::Left:
            case Phase::Other: break;
        }
        ASSERT_EQ(phase(), p) << "could not reach " << name(p);
    }
    // A fresh install's scene: the teaching picture is still to come.
    void restartTeaching() {
        // The flag is cleared in the store before the restart, so that the restarted game finds it
        // unset. The old scene is gone after that, and `game` must point to the new one.
        store().setBool("s_showTeach", false);
        restart();
        game = openGame();
    }

    // Owns nothing and is set again after each openGame(); pointers to its layers or hero from
    // before a restart are no longer valid.
    GameScene* game = nullptr;
};

// Whether a tap at p would reach this control.
bool takesTap(eng::Node* n, eng::Vec2 p) {
    // Panel controls and the teaching picture belong to different classes, each with its own test
    // for taking a tap. A null control fails both casts and gives false, so the caller can pass
    // the teaching picture before it is built.
    if (auto* w = dynamic_cast<eng::Widget*>(n)) return w->isInteractive() && w->hit(p);
    if (auto* b = dynamic_cast<eng::ImageButton*>(n))
        return b->isVisibleInTree() && b->isEnabled() && b->hit(p);
    return false;
}

struct Transition {
    Phase from;
    Control event;
    Phase to;
    double settle;  // game time for the event to play out
};

// The whole transition table that the player can drive by controls.
const std::vector<Transition> kTable = {
    {Phase::StartPanel, Control::Start, Phase::Ready, 0},
    {Phase::StartPanel, Control::Role, Phase::RoleSelection, 0},
    {Phase::StartPanel, Control::Back, Phase::Left, 0},
    {Phase::RoleSelection, Control::RoleBack, Phase::StartPanel, 0},
    {Phase::Teaching, Control::Teach, Phase::Ready, 0},
    {Phase::Running, Control::PauseButton, Phase::Paused, 0},
    {Phase::Paused, Control::Resume, Phase::Running, 0},
    {Phase::Paused, Control::MainMenu, Phase::Left, 0},
    {Phase::Revive, Control::Revive, Phase::Running, 0},
    {Phase::Revive, Control::Replay, Phase::StartPanel, 0},
};

TEST_F(GameFlowTest, AfterSetUpTheStartPanelShowsWithTheGamePaused) {
    EXPECT_EQ(phase(), Phase::StartPanel);
    EXPECT_TRUE(game->getIsPause());
    EXPECT_FALSE(game->getPauseLayer()->isVisible());
    EXPECT_FALSE(game->getFuhuoLayer()->isVisible());
    EXPECT_FALSE(game->getRoleSelectLayer()->isVisible());
    EXPECT_FALSE(game->getButtonLayer()->getPanel()->isEnabled());
    // The pause is held in three places, the scene, the ground and the hero, and all of them must
    // agree.
    EXPECT_TRUE(game->getGroundManage()->getIsPause());
    EXPECT_TRUE(game->getCurHero()->getIsPause());
    EXPECT_EQ(game->getRoleSelectLayer()->zOrder(), 14);
}

TEST_F(GameFlowTest, EveryTransitionOfTheTable) {
    for (const Transition& t : kTable) {
        SCOPED_TRACE(std::string(name(t.from)) + " --" + name(t.event) + "--> " + name(t.to));
        // Every row gets its own install, so no row depends on the one before. The teaching flag
        // is saved after the wipe and before the scene opens; the teaching row clears it again
        // inside reach().
        freshInstall();
        GameData::getInstance()->saveTeach();
        game = openGame();
        ASSERT_NE(game, nullptr);
        reach(t.from);
        press(t.event);
        frames(1);
        EXPECT_EQ(phase(), t.to);
        run(1.5);  // a fade to the menu plays out before the next case
    }
}

// No control is pressed once ready/go has begun: time alone ends it, and the death alone leads on
// to the revive dialog.
TEST_F(GameFlowTest, TheEndOfReadyGoAndOfTheDeathAreTheOnlyOtherTransitions) {
    reach(Phase::Ready);
    run(3.0);
    EXPECT_EQ(phase(), Phase::Running);
    game->getGroundManage()->callHeroDie();
    runUntil(Phase::Revive, 10);
    EXPECT_EQ(phase(), Phase::Revive);
}

// Every control that is not an event of the phase changes nothing, wherever it is tapped.
TEST_F(GameFlowTest, NoOtherTransitionExists) {
    // Seven phases with twelve controls make 84 pairs. The ten in the table are skipped, which
    // leaves 74 that must change nothing, apart from those passed over below.
    const Phase phases[] = {Phase::StartPanel, Phase::RoleSelection, Phase::Teaching, Phase::Ready,
                            Phase::Running,    Phase::Paused,        Phase::Revive};
    const Control controls[] = {Control::Start,       Control::Role,   Control::Back,
                                Control::RoleBack,    Control::Skill,  Control::Wudi,
                                Control::PauseButton, Control::Resume, Control::MainMenu,
                                Control::Revive,      Control::Replay, Control::Teach};
    for (Phase p : phases) {
        for (Control c : controls) {
            bool isEvent = false;
            for (const Transition& t : kTable) isEvent |= t.from == p && t.event == c;
            if (isEvent) continue;
            SCOPED_TRACE(std::string(name(p)) + ", tap " + name(c));
            freshInstall();
            GameData::getInstance()->saveTeach();
            game = openGame();
            ASSERT_NE(game, nullptr);
            reach(p);
            eng::Node* n = control(c);
            if (n == nullptr) continue;  // not built in this phase (the teaching picture)
            const eng::Size s = n->contentSize();
            // The tap is aimed at the control's middle as a point of the scene, not at the control
            // itself, so whatever really lies there receives it, just as with a finger.
            const eng::Vec2 at = n->toWorld({s.width / 2, s.height / 2});
            // A tap on a hidden control must not be taken for one of the phase's own events.
            bool onEvent = false;
            // If an active control of this phase covers the point, as can happen where panels
            // overlap, the tap would rightly change the phase, and the pair proves nothing.
            for (const Transition& t : kTable)
                if (t.from == p) onEvent |= takesTap(control(t.event), at);
            if (onEvent) continue;
            stage.input().tap(stage.runningScene(), at);
            frames(1);
            EXPECT_EQ(phase(), p);
            run(1.5);
        }
    }
}

TEST_F(GameFlowTest, TheTeachingPictureShowsOnTheFirstRunOnly) {
    restartTeaching();
    press(Control::Start);
    ASSERT_EQ(phase(), Phase::Teaching);
    eng::Node* picture = control(Control::Teach);
    EXPECT_EQ(picture->position(), (eng::Vec2{270, 480}));
    EXPECT_EQ(game->getTeachMenu()->zOrder(), 100);
    // Showing the picture does not yet count as having seen it: the flag is stored by the tap that
    // closes it, so an app killed in between would show it again.
    EXPECT_FALSE(store().getBool("s_showTeach", false));

    press(Control::Teach);
    EXPECT_EQ(phase(), Phase::Ready);
    EXPECT_TRUE(store().getBool("s_showTeach", false));
    EXPECT_FALSE(game->getTeachMenu()->isVisible());
    EXPECT_FALSE(game->getTeachMenu()->isEnabled());

    // The next run of the same visit goes straight to ready/go.
    run(3.0);
    game->getGroundManage()->callHeroDie();
    runUntil(Phase::Revive, 10);
    // Replay leads back to the start panel, so a second press is needed to begin the run.
    press(Control::Replay);
    press(Control::Start);
    EXPECT_EQ(phase(), Phase::Ready);

    // And so after a restart of the app.
    restart();
    game = openGame();
    press(Control::Start);
    EXPECT_EQ(phase(), Phase::Ready);
    // Within the same visit the menu stays built but hidden and disabled; after a restart with the
    // flag stored it is not built at all.
    EXPECT_EQ(game->getTeachMenu(), nullptr);
}

TEST_F(GameFlowTest, DuringTeachingAndReadyNothingMovesAndTheHudIsOff) {
    restartTeaching();
    press(Control::Start);
    // Both positions are taken while teaching, then compared after 2 s of the picture and, for the
    // hero, again near the end of ready/go.
    const eng::Vec2 hero = game->getCurHero()->position();
    const float world = game->getGroundManage()->getItemGround()->position().y;
    run(2.0);
    press(Control::Skill);
    EXPECT_EQ(game->getCurHero()->position(), hero);
    EXPECT_EQ(game->getGroundManage()->getItemGround()->position().y, world);
    press(Control::Teach);
    // Just short of the 3 s of ready/go, so the skill press comes at the last moment at which it
    // must still be ignored.
    run(2.9);
    press(Control::Skill);
    EXPECT_EQ(phase(), Phase::Ready);
    EXPECT_FALSE(game->getGroundManage()->isUseSkillJump());
    EXPECT_EQ(game->getCurHero()->position(), hero);
}

TEST_F(GameFlowTest, ReadyPreparesTheRunAndLaunchesItWithTheSkillJump) {
    GameData* data = GameData::getInstance();
    // Leaves values from an earlier run behind, so the zeros below can come only from start
    // clearing them.
    data->addScore(500);
    data->addMoney(7);
    press(Control::Start);
    EXPECT_EQ(data->getScore(), 0);
    EXPECT_EQ(data->getMoney(), 0);
    // addMoney() has already written the 7 to the store. Clearing the run's coins must not write a
    // 0 over it.
    EXPECT_EQ(store().getInt("gamemoney", -1), 7) << "the run's coins are cleared in memory only";
    EXPECT_EQ(game->getButtonLayer()->getScoreLabel()->text(), "0");
    EXPECT_EQ(game->getButtonLayer()->getMoneyLabel()->text(), "0");
    EXPECT_EQ(game->getCurHero()->getCurState(), HERO_READY);
    run(3.0);
    EXPECT_EQ(phase(), Phase::Running);
    // The run opens with a skill jump nobody pressed for, which is why the hero is in its skill
    // state as soon as ready/go ends.
    EXPECT_TRUE(game->getGroundManage()->isUseSkillJump());
    EXPECT_EQ(game->getCurHero()->getCurState(), HERO_SKILL);
}

// Charges owned before the revive and those left after it. With 0 the revive still works, and the
// count stays at 0 rather than going below.
struct ReviveCase {
    int charges;
    int left;
};

TEST_F(GameFlowTest, ReviveUsesAChargeWhenThereIsOne) {
    for (const ReviveCase rc : {ReviveCase{2, 1}, ReviveCase{3, 2}, ReviveCase{0, 0}}) {
        SCOPED_TRACE(rc.charges);
        freshInstall();
        GameData::getInstance()->saveTeach();
        // The charge is added before the scene opens, and a fresh install starts from none, so the
        // number added is the number owned.
        GameData::getInstance()->addFuhuoCount(rc.charges);
        game = openGame();
        reach(Phase::Revive);
        GameData* data = GameData::getInstance();
        // Read after the death and just before the revive, so the comparison below covers nothing
        // but the revive itself.
        const int score = data->getScore();
        const int money = data->getMoney();
        press(Control::Revive);
        EXPECT_EQ(phase(), Phase::Running);
        EXPECT_EQ(data->getFuhuoCount(), rc.left);
        EXPECT_EQ(store().getInt("fuhuocount", -1), rc.left);
        EXPECT_EQ(game->getFuhuoLayer()->getFuhuoLabel()->text(), std::to_string(rc.left));
        EXPECT_FALSE(game->getGroundManage()->isDead());
        EXPECT_TRUE(game->getGroundManage()->isUseSkillJump());
        EXPECT_EQ(data->getScore(), score) << "the run goes on with its score";
        EXPECT_EQ(data->getMoney(), money);
    }
}

TEST_F(GameFlowTest, ReplayResetsTheWorldTheHeroAndTheIndicatorsButNotTheScore) {
    reach(Phase::Running);
    run(1.0);
    // Switches an indicator on, so that the replay has something to clear and the loop over all
    // six cannot pass merely because none was ever shown.
    game->showItemInTop(true, ITEM_SHOW_MAGNET);
    game->getGroundManage()->callHeroDie();
    runUntil(Phase::Revive, 10);
    const int score = GameData::getInstance()->getScore();
    // With a score of 0, a kept score and a reset one would look the same.
    ASSERT_GT(score, 0);
    press(Control::Replay);
    EXPECT_EQ(phase(), Phase::StartPanel);
    EXPECT_EQ(game->getGroundManage()->getItemGround()->position().y, 0);
    EXPECT_FALSE(game->getGroundManage()->isDead());
    EXPECT_EQ(game->getBackGround()->position().y, 0);
    EXPECT_EQ(game->getCurHero()->position(), (eng::Vec2{270, 200}));
    EXPECT_EQ(game->getCurHero()->getCurState(), HERO_READY);
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(game->getButtonLayer()->getIndicator(static_cast<ItemShow>(i))->isVisible());
    // The finished run's score stays on show beside the start panel; it is the next press of start
    // that sets it to 0.
    EXPECT_EQ(GameData::getInstance()->getScore(), score);
    EXPECT_EQ(game->getButtonLayer()->getScoreLabel()->text(), std::to_string(score));
}

TEST_F(GameFlowTest, TheBestScoreIsStoredWhenThePauseDialogOpensAndWhenTheRunEnds) {
    reach(Phase::Running);
    run(1.0);
    const int score = GameData::getInstance()->getScore();
    ASSERT_GT(score, 0);
    // The fallback of -1 shows that nothing has been stored so far: a running game keeps its best
    // score in memory until the pause dialog opens.
    EXPECT_EQ(store().getInt("historyScore", -1), -1);
    press(Control::PauseButton);
    EXPECT_EQ(store().getInt("historyScore", -1), score);
    // Killed while paused: the best score survives.
    restart();
    // The restarted game has to take the value from the store, as nothing in memory survives.
    EXPECT_EQ(GameData::getInstance()->getHistroyScore(), score);
}

TEST_F(GameFlowTest, ResumeContinuesExactlyWherePauseStopped) {
    reach(Phase::Running);
    run(0.5);
    press(Control::PauseButton);
    const float world = game->getGroundManage()->getItemGround()->position().y;
    const eng::Vec2 hero = game->getCurHero()->position();
    const int score = GameData::getInstance()->getScore();
    // Two seconds of paused frames must move neither the world nor the hero, and must add no
    // points.
    run(2.0);
    EXPECT_EQ(game->getGroundManage()->getItemGround()->position().y, world);
    EXPECT_EQ(game->getCurHero()->position(), hero);
    EXPECT_EQ(GameData::getInstance()->getScore(), score);
    press(Control::Resume);
    EXPECT_EQ(phase(), Phase::Running);
    run(0.1);
    // The world layer moves down as the hero climbs, so a smaller y after resuming means that the
    // climb goes on.
    EXPECT_LT(game->getGroundManage()->getItemGround()->position().y, world);
}

TEST_F(GameFlowTest, ClosingTheRoleSelectionLeavesTheGamePausedAndTheStartPanelWorking) {
    press(Control::Role);
    // Start is pressed although it lies under the role selection; the phase must not change.
    press(Control::Start);
    EXPECT_EQ(phase(), Phase::RoleSelection) << "the start panel is disabled beneath";
    press(Control::RoleBack);
    EXPECT_EQ(phase(), Phase::StartPanel);
    EXPECT_TRUE(game->getIsPause());
    EXPECT_FALSE(game->getButtonLayer()->getPanel()->isEnabled());
    press(Control::Start);
    EXPECT_EQ(phase(), Phase::Ready);
}

TEST_F(GameFlowTest, EscapeKeyPausesResumesAndClosesTheRoleSelectionOnly) {
    struct Case {
        Phase from;
        Phase to;
    };
    // Rows with the same phase on both sides are those where Escape must do nothing.
    const Case cases[] = {
        {Phase::Running, Phase::Paused},
        {Phase::Paused, Phase::Running},
        {Phase::RoleSelection, Phase::StartPanel},
        {Phase::StartPanel, Phase::StartPanel},
        {Phase::Ready, Phase::Ready},
        {Phase::Revive, Phase::Revive},
    };
    for (const Case& c : cases) {
        // A restart keeps the store, so the teaching flag saved in SetUp still holds and start
        // leads to ready/go in every row.
        restart();
        game = openGame();
        reach(c.from);
        stage.input().key(eng::Key::Escape, true);
        stage.input().key(eng::Key::Escape, false);
        EXPECT_EQ(phase(), c.to) << "Esc in " << name(c.from);
    }
}

// What the hero draws, in its parent's space.
std::vector<eng::test::Quad> drawnHero(const Hero* hero) {
    eng::test::DrawRecorder recorder;
    // Drawing with the identity transform and full opacity leaves out the scene around the hero
    // but keeps the hero's own position, lean, scale and attached effects, which are what an
    // earlier run could leave behind.
    hero->visit(recorder, eng::Affine::identity(), 1.0f);
    return recorder.quads;
}

void expectSamePicture(const std::vector<eng::test::Quad>& got,
                       const std::vector<eng::test::Quad>& want) {
    // Stops here when the counts differ: the loop indexes both lists by the size of `got` and
    // would run past the end of a shorter `want`.
    ASSERT_EQ(got.size(), want.size()) << "a different number of pictures";
    for (std::size_t i = 0; i < got.size(); ++i) {
        // Textures and alpha must match exactly, while corners may differ by 0.01 points and
        // texture coordinates by 1e-5 to allow for float rounding. The red, green and blue values
        // are not compared.
        EXPECT_EQ(got[i].texture, want[i].texture) << "picture " << i;
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(got[i].v[k].pos.x, want[i].v[k].pos.x, 0.01f) << "picture " << i;
            EXPECT_NEAR(got[i].v[k].pos.y, want[i].v[k].pos.y, 0.01f) << "picture " << i;
            EXPECT_NEAR(got[i].v[k].u, want[i].v[k].u, 1e-5f) << "picture " << i;
            EXPECT_NEAR(got[i].v[k].v, want[i].v[k].v, 1e-5f) << "picture " << i;
            EXPECT_EQ(got[i].v[k].color.a, want[i].v[k].color.a) << "picture " << i;
        }
    }
}

// The ways a run ends that leave something on the hero: its death movement, a lean, the
// balloon, an effect.
enum class Ending { Fall, Leaning, Balloon, Shield };

TEST_F(GameFlowTest, TheHeroStandsTheSameOnReadyGoOnEveryRunOfEveryRole) {
    // The reference pictures come from five separate installs, so none of them can carry traces of
    // an earlier run or role.
    constexpr int kRoles = 5;
    // The first run of a visit, per role.
    std::vector<std::vector<eng::test::Quad>> firstRun(kRoles);
    for (int role = 0; role < kRoles; ++role) {
        freshInstall();
        GameData::getInstance()->saveTeach();
        GameData::getInstance()->setCurRoleID(role);
        game = openGame();
        ASSERT_NE(game, nullptr);
        press(Control::Start);
        // Reference and later runs are both drawn exactly 1 s after start, so the hero's animation
        // is at the same point and any difference comes from leftovers.
        run(1.0);
        ASSERT_EQ(phase(), Phase::Ready);
        firstRun[role] = drawnHero(game->getCurHero());
        ASSERT_FALSE(firstRun[role].empty());
    }

    // Later runs of one visit, after each kind of ending and a change of role.
    freshInstall();
    GameData::getInstance()->saveTeach();
    game = openGame();
    ASSERT_NE(game, nullptr);
    // Taken once for the whole visit: replays and role changes reuse the same hero, which is why
    // leftovers are possible at all.
    Hero* hero = game->getCurHero();
    const Ending endings[] = {Ending::Fall, Ending::Leaning, Ending::Balloon, Ending::Shield};
    int run_ = 0;
    for (Ending ending : endings) {
        // Four endings with five roles give 20 runs in one visit. The picture is compared before
        // the run's own ending is applied, so what an ending leaves behind shows up in the
        // comparison of the run that follows.
        for (int role = 0; role < kRoles; ++role, ++run_) {
            SCOPED_TRACE("run " + std::to_string(run_) + ", role " + std::to_string(role) +
                         ", previous ending " + std::to_string(static_cast<int>(ending)));
            GameData::getInstance()->setCurRoleID(role);
            press(Control::Start);
            run(1.0);
            ASSERT_EQ(phase(), Phase::Ready);
            expectSamePicture(drawnHero(hero), firstRun[role]);
            // With the 1 s already spent in ready/go this makes 4 s, so the run is about a second
            // old here, and the next 2 s take it further into the climb before the ending is set
            // up.
            run(3.0);
            ASSERT_EQ(phase(), Phase::Running);
            run(2.0);
            switch (ending) {
                case Ending::Fall: break;
                case Ending::Leaning:
                    // Jumps and then shifts the hero sideways; the short 0.05 s run lets the lean
                    // begin, and the death comes before it has time to settle.
                    hero->addFoce(JUMP_NORMAL, 0);
                    hero->setPosXInScreen(5);
                    run(0.05);
                    break;
                case Ending::Balloon: hero->setShowScaleBig(true); break;
                case Ending::Shield:
                    game->getGroundManage()->setUseSkillJump(false);
                    hero->addEffect(EFF_SAFE);
                    break;
            }
            game->getGroundManage()->callHeroDie();
            runUntil(Phase::Revive, 10);
            ASSERT_EQ(phase(), Phase::Revive);
            // Replay has to clean up the hero, since the next pass of the loop presses start on
            // the same scene without opening a new one.
            press(Control::Replay);
            ASSERT_EQ(phase(), Phase::StartPanel);
        }
    }
}

}  // namespace
