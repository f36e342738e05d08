// Going to the background and back in every phase of the game, with sound on and off: focus
// loss and minimising reach the application through the desktop back end's event handler, as
// in the windowed program. For each case two sessions play the same taps from a fresh install
// (deterministic: fixed wall clock, virtual time): a reference that never leaves, and one that
// goes to the background in the phase, stays there 5 s, and comes back. Then:
//  - nothing moved while hidden, and the state after the return is the state before;
//  - the music is paused while hidden and plays again only if it played before (a player who
//    switched sound off hears nothing after the return);
//  - every frame of the next 6 s equals the reference's: no timer or tween callback was lost,
//    doubled or shifted (also checked directly: ready/go lasts exactly 3.0 s of running time,
//    the death opens the revive dialog once).
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/audio/recording_audio.h"
#include "engine/backends/sdl/sdl_event_handler.h"
#include "engine/platform/application.h"
#include "engine/runtime/services.h"
#include "engine/scene/menu.h"
#include "engine/scene/stage.h"
#include "engine/storage/prefs.h"
#include "engine/ui/widget.h"
#include "game/actors/Hero.h"
#include "game/app/GameEntry.h"
#include "game/audio/SoundManage.h"
#include "game/data/GameData.h"
#include "game/menu/MenuPageScene.h"
#include "game/scene/GameScene.h"
#include "game/screens/FuhuoLayer.h"
#include "game/screens/GameButtonLayer.h"
#include "game/screens/GameTipsLayer.h"
#include "game/screens/PauseLayer.h"
#include "game/screens/RankLayer.h"
#include "game/screens/RoleSelectLayer.h"
#include "game/world/BackGroundLayer.h"
#include "game/world/GroundManage.h"
#include "game/world/MapManager.h"
#include "tests/game/GameTestSupport.h"

namespace {

namespace fs = std::filesystem;
using gametest::framesIn;

// Buttons, by tag: start panel start and roles, HUD pause, revive dialog revive.
constexpr int kPanelStart = 10;
constexpr int kPanelRoles = 9;
constexpr int kHudPause = 189;
constexpr int kReviveButton = 82;
// Fed to the stage in one advance call while hidden. It is longer than ready/go's 3.0 s, so a
// countdown that kept running would be over by the return.
constexpr double kHiddenSeconds = 5.0;
constexpr double kTraceSeconds = 6.0;
constexpr double kReadyGoSeconds = 3.0;

// A new phase needs an entry in name, enter, isIn and allCases. Without one in allCases it is
// simply never run, and without one in isIn the test stops at its first phase check.
enum class Phase {
    Menu,
    Loading,
    StartPanel,
    RoleSelection,
    Teaching,
    ReadyGo,
    Running,
    Paused,
    Dead,
    Revive
};

// The result ends up in failure messages, the test's name and the directory's name, so it has to
// be unique per phase and made of letters, digits or underscores only, as GoogleTest demands of
// parameter names.
const char* name(Phase p) {
    switch (p) {
        case Phase::Menu: return "Menu";
        case Phase::Loading: return "Loading";
        case Phase::StartPanel: return "StartPanel";
        case Phase::RoleSelection: return "RoleSelection";
        case Phase::Teaching: return "TeachingPicture";
        case Phase::ReadyGo: return "ReadyGo";
        case Phase::Running: return "Running";
        case Phase::Paused: return "Paused";
        case Phase::Dead: return "Dead";
        case Phase::Revive: return "ReviveDialog";
    }
    return "?";
}

// What the player could see or the game could count, in one frame.
struct Snapshot {
    // Time and frame count take part in the comparison too, so a session that counted its hidden
    // seconds would differ from the reference in its first frame.
    double time = 0;
    std::uint64_t frames = 0;
    bool inTransition = false;
    bool menu = false;
    bool loadingShown = false;
    float loadingScale = 0, loadingOpacity = 0;
    bool game = false;
    bool pause = false, startPanel = false, roles = false, pauseDialog = false,
         reviveDialog = false;
    bool teaching = false, hudEnabled = false;
    std::size_t tips = 0;
    float tipScale = 0;
    float heroX = 0, heroY = 0;
    int heroState = 0;
    std::string heroMovement;
    float worldY = 0, backgroundY = 0;
    int score = 0, money = 0, tili = 0, best = 0;
    float skillTime = 0, shoesTime = 0, magnetTime = 0, effectTime = 0;
    bool dead = false;
    // Running totals since the launch: an effect or a music start that happened twice shows up
    // here even if the screen looks the same.
    std::size_t effectsPlayed = 0;
    int musicStarts = 0;
    // Compares each member exactly, floats included, with no tolerance. That works because both
    // sessions go through the same frames in virtual time. A new member joins the comparison by
    // itself, but has to be added to snapshot() and to the printing by hand.
    bool operator==(const Snapshot&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Snapshot& s) {
    os << "{t=" << s.time << " frame=" << s.frames << (s.inTransition ? " fading" : "");
    if (s.menu)
        os << " menu loading=" << s.loadingShown << "/" << s.loadingScale << "/"
           << s.loadingOpacity;
    if (s.game) {
        // The five screen flags are printed as digits without separators, in the order start
        // panel, roles, pause dialog, revive dialog, teaching: "screens=11000" is the role
        // selection open over the start panel.
        os << " game pause=" << s.pause << " screens=" << s.startPanel << s.roles << s.pauseDialog
           << s.reviveDialog << s.teaching << " hud=" << s.hudEnabled << " tips=" << s.tips << "@"
           << s.tipScale << " hero=(" << s.heroX << "," << s.heroY << ") state=" << s.heroState
           << " " << s.heroMovement << " world=" << s.worldY << " bg=" << s.backgroundY
           << " score=" << s.score << " money=" << s.money << " tili=" << s.tili
           << " best=" << s.best << " timers=" << s.skillTime << "/" << s.shoesTime << "/"
           << s.magnetTime << "/" << s.effectTime << " dead=" << s.dead;
    }
    return os << " effects=" << s.effectsPlayed << " musicStarts=" << s.musicStarts << "}";
}

// One launch of the game from a fresh install on its own stage.
class Session final {
public:
    // Recorder, settings store and fixed clock are installed before onLaunched, so the launch
    // already runs with them. The two sessions of a test use the same directory, so it is emptied
    // here; otherwise the second would start with the settings the first one saved.
    Session(const fs::path& dir, bool soundOn) {
        stage = std::make_unique<eng::Stage>();
        resetSingletons();
        auto a = std::make_unique<eng::RecordingAudio>();
        // Kept as a plain pointer because installAudio takes the ownership. It is good only while
        // this recorder stays installed, and the next Session installs its own.
        audio = a.get();
        eng::installAudio(std::move(a));
        fs::remove_all(dir);
        auto store = eng::Prefs::open(dir);
        // EXPECT and not ASSERT: a fatal assertion returns from the function, which a constructor
        // does not allow. The store is therefore checked again before its value is taken.
        EXPECT_TRUE(store.ok());
        if (store.ok()) eng::installPrefs(std::move(store.value()));
        stage->setWallClock(std::make_unique<gametest::FixedWallClock>());
        app = makeGameApplication();
        launched = app->onLaunched();
        events = std::make_unique<eng::SdlEventHandler>(*stage, app.get());
        // Sound is switched off as a player would do it, with one tap on the check box. This
        // relies on a fresh install starting with sound on; menu() is null if the launch failed,
        // and then the tap is skipped.
        if (!soundOn && menu()) tap(menu()->getMusicCheckBox());
    }
    // The game's scene is replaced by an empty one while the singletons and the application still
    // exist. The event handler was built on the stage and the application, so it goes before both.
    ~Session() {
        stage->runWithScene(eng::Scene::create());
        resetSingletons();
        events.reset();
        app.reset();
        stage.reset();
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // These singletons belong to the process, not to a session. Resetting them at both ends keeps
    // score, map and sound state from passing from the reference to the session under test.
    static void resetSingletons() {
        MapManager::resetForTesting();
        SoundManage::resetForTesting();
        GameData::resetForTesting();
    }

    // Gives null unless the running scene has exactly one child and that child is a T, so menu()
    // and game() also tell which of the two is showing. Callers that did not check the phase first
    // must expect null.
    template <class T>
    T* screen() const {
        eng::Scene* s = stage->runningScene();
        return s && s->childCount() == 1 ? dynamic_cast<T*>(s->children().front().get()) : nullptr;
    }
    MenuPageScene* menu() const { return screen<MenuPageScene>(); }
    GameScene* game() const { return screen<GameScene>(); }

    // Taps the middle of the widget: a content size of 100 by 40 gives the local point (50, 20),
    // which is then converted to world coordinates. On a null widget the ASSERT leaves this
    // function only, and the caller carries on.
    void tap(const eng::Node* widget) {
        ASSERT_NE(widget, nullptr);
        const eng::Size s = widget->contentSize();
        stage->input().tap(stage->runningScene(),
                           widget->toWorld(eng::Vec2{s.width / 2, s.height / 2}));
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) stage->stepFrame();
    }
    void run(double seconds) { frames(framesIn(seconds)); }

    // The window loses focus and is minimised; later it is restored and focused again.
    void window(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        events->handle(e);
    }
    // Two events for a single departure. The test later expects exactly one PauseAll from the
    // pair, so the second must not pause again.
    void toBackground() {
        window(SDL_WINDOWEVENT_FOCUS_LOST);
        window(SDL_WINDOWEVENT_MINIMIZED);
    }
    void toForeground() {
        window(SDL_WINDOWEVENT_RESTORED);
        window(SDL_WINDOWEVENT_FOCUS_GAINED);
    }

    // Members that do not apply to the current screen keep their defaults, so two snapshots of the
    // same screen never differ in leftovers. Reading changes nothing in the game, which lets the
    // test take one at any point.
    Snapshot snapshot() const {
        Snapshot s;
        s.time = stage->time();
        s.frames = stage->frames();
        s.inTransition = stage->inTransition();
        s.effectsPlayed = audio->playedEffects().size();
        s.musicStarts = audio->musicStartCount();
        if (MenuPageScene* m = menu()) {
            s.menu = true;
            if (eng::Sprite* l = m->getLoadingFront()) {
                s.loadingShown = l->isVisible();
                s.loadingScale = l->scaleX();
                s.loadingOpacity = static_cast<float>(l->opacity());
            }
        }
        if (GameScene* g = game()) {
            s.game = true;
            s.pause = g->getIsPause();
            s.startPanel = g->getRankLayer()->isVisible();
            s.roles = g->getRoleSelectLayer()->isVisible();
            s.pauseDialog = g->getPauseLayer()->isVisible();
            s.reviveDialog = g->getFuhuoLayer()->isVisible();
            s.teaching = g->getTeachMenu() != nullptr && g->getTeachMenu()->isVisible();
            s.hudEnabled = g->getButtonLayer()->getPanel()->isEnabled();
            s.tips = g->getGameTipsLayer()->childCount();
            // Only the first tip's scale is recorded, and it stays 0 without tips; the count in
            // tips covers the others.
            if (s.tips > 0) s.tipScale = g->getGameTipsLayer()->children().front()->scaleX();
            Hero* h = g->getCurHero();
            s.heroX = h->position().x;
            s.heroY = h->position().y;
            s.heroState = h->getCurState();
            s.effectTime = h->getEffTime();
            if (h->getArmature() != nullptr) s.heroMovement = h->getArmature()->currentMovement();
            GroundManage* w = g->getGroundManage();
            s.worldY = w->getItemGround()->position().y;
            s.skillTime = w->getSkillJumpTime();
            s.shoesTime = w->getShoesJumpTime();
            s.magnetTime = w->getMoneyAutoMoveTime();
            s.dead = w->isDead();
            s.backgroundY = g->getBackGround()->position().y;
            // Read from the process-wide singleton, not from this session's stage, so a snapshot
            // is right only while a single Session is alive.
            GameData* d = GameData::getInstance();
            s.score = d->getScore();
            s.money = d->getMoney();
            s.tili = d->getTiliCount();
            s.best = d->getHistroyScore();
        }
        return s;
    }

    // Steps first and records afterwards: element 0 is the state after one frame, and the state at
    // the call itself is not included. Callers that need it take a snapshot beforehand.
    std::vector<Snapshot> trace(double seconds) {
        std::vector<Snapshot> out;
        for (int i = 0; i < framesIn(seconds); ++i) {
            frames(1);
            out.push_back(snapshot());
        }
        return out;
    }

    std::unique_ptr<eng::Stage> stage;
    eng::RecordingAudio* audio = nullptr;
    std::unique_ptr<eng::Application> app;
    std::unique_ptr<eng::SdlEventHandler> events;
    bool launched = false;
    std::uint64_t readyStartFrame = 0;  // the frame count when ready/go began
};

// Plays from the launch into the phase, the same way in every session.
void enter(Session& s, Phase phase) {
    // Waits out the loading pulse (1.3 s) and the cross-fade (1.0 s), with one extra frame after
    // each for the scene change to take effect, then gives the start panel half a second to
    // settle.
    auto toStartPanel = [&] {
        s.tap(s.menu()->getStartButton());
        s.run(1.3);
        s.frames(1);
        s.run(1.0);
        s.frames(1);
        s.run(0.5);
    };
    auto toReadyGo = [&] {
        toStartPanel();
        s.tap(s.game()->getRankLayer()->getPanel()->childWidget(kPanelStart));
        s.run(0.2);
        s.tap(s.game()->getTeachMenu()->children().front().get());
        // Taken right after the tap that closes the teaching picture and before another frame
        // runs, so that the length of ready/go can be counted from here.
        s.readyStartFrame = s.stage->frames();
    };
    auto toRunning = [&] {
        toReadyGo();
        s.run(kReadyGoSeconds + 1.0);
    };
    auto toDead = [&] {
        toRunning();
        // The death is triggered directly, so it comes at the same frame in both sessions and does
        // not depend on what the hero runs into.
        s.game()->getGroundManage()->callHeroDie();
        s.run(0.2);
    };
    switch (phase) {
        case Phase::Menu: s.run(0.5); break;
        case Phase::Loading:
            s.tap(s.menu()->getStartButton());
            // Less than half of the 1.3 s pulse, so the session leaves while the loading animation
            // is still under way.
            s.run(0.6);
            break;
        case Phase::StartPanel: toStartPanel(); break;
        case Phase::RoleSelection:
            toStartPanel();
            s.tap(s.game()->getRankLayer()->getPanel()->childWidget(kPanelRoles));
            s.run(0.2);
            break;
        case Phase::Teaching:
            toStartPanel();
            s.tap(s.game()->getRankLayer()->getPanel()->childWidget(kPanelStart));
            s.run(0.2);
            break;
        case Phase::ReadyGo:
            toReadyGo();
            s.run(1.0);
            break;
        case Phase::Running: toRunning(); break;
        case Phase::Paused:
            toRunning();
            s.tap(s.game()->getButtonLayer()->getPanel()->childWidget(kHudPause));
            s.run(0.2);
            break;
        case Phase::Dead: toDead(); break;
        case Phase::Revive:
            toDead();
            // Steps until the dialog shows, for at most 10 s of game time. If it never opens the
            // loop just ends, and the isIn check in the test reports the failure.
            for (int i = 0; i < framesIn(10) && !s.game()->getFuhuoLayer()->isVisible(); ++i)
                s.frames(1);
            s.run(0.2);
            break;
    }
}

// The phase as the screens show it.
bool isIn(const Snapshot& s, Phase phase) {
    const bool gameOnly = s.game && !s.inTransition;
    switch (phase) {
        case Phase::Menu: return s.menu && !s.loadingShown && !s.inTransition;
        case Phase::Loading: return s.menu && s.loadingShown && !s.inTransition;
        // The start panel stays visible beneath the role selection, so the roles flag is what
        // separates these two phases.
        case Phase::StartPanel:
            return gameOnly && s.pause && s.startPanel && !s.roles && !s.teaching;
        case Phase::RoleSelection: return gameOnly && s.pause && s.startPanel && s.roles;
        case Phase::Teaching: return gameOnly && s.pause && s.teaching && !s.startPanel;
        // The game counts as paused during ready/go as well. The tips on screen, with the teaching
        // picture gone, tell it from the other paused phases.
        case Phase::ReadyGo: return gameOnly && s.pause && s.tips > 0 && !s.teaching;
        case Phase::Running: return gameOnly && !s.pause && !s.dead && s.hudEnabled;
        case Phase::Paused: return gameOnly && s.pause && s.pauseDialog;
        // The stretch between the death and the dialog, while the game is not paused yet. A timer
        // is pending here that the background must neither lose nor fire twice.
        case Phase::Dead: return gameOnly && !s.pause && s.dead && !s.reviveDialog;
        case Phase::Revive: return gameOnly && s.pause && s.reviveDialog;
    }
    return false;
}

struct Case {
    Phase phase;
    bool soundOn;
};

// GoogleTest finds this by its name and argument type and uses it to describe the parameter in its
// output.
void PrintTo(const Case& c, std::ostream* os) {
    *os << name(c.phase) << (c.soundOn ? ", sound on" : ", sound off");
}

// Gives names such as "ReadyGo_SoundOff", which can be used in a test filter.
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return std::string(name(info.param.phase)) + (info.param.soundOn ? "_SoundOn" : "_SoundOff");
}

// Ten phases, each with sound on and off, make 20 cases.
std::vector<Case> allCases() {
    std::vector<Case> cases;
    for (Phase p :
         {Phase::Menu, Phase::Loading, Phase::StartPanel, Phase::RoleSelection, Phase::Teaching,
          Phase::ReadyGo, Phase::Running, Phase::Paused, Phase::Dead, Phase::Revive})
        for (bool sound : {true, false}) cases.push_back({p, sound});
    return cases;
}

// Counts the changes of a flag from false to true, with before as its value ahead of the first
// frame. Values 0, 0, 1, 1 after false give 1; 1, 1, 1 after true give 0, so a dialog that was
// already open is not counted as opening.
int risingEdges(const std::vector<Snapshot>& trace, bool Snapshot::*flag, bool before) {
    int edges = 0;
    for (const Snapshot& s : trace) {
        if (s.*flag && !before) ++edges;
        before = s.*flag;
    }
    return edges;
}

class LifecycleMatrixTest : public ::testing::TestWithParam<Case> {
protected:
    LifecycleMatrixTest() {
        const Case c = GetParam();
        // Process id, phase and sound setting are all in the name, so cases that run in parallel
        // processes do not delete each other's settings.
        dir = fs::temp_directory_path() / ("updraft_lifecycle_" + std::to_string(::getpid()) + "_" +
                                           name(c.phase) + (c.soundOn ? "_on" : "_off"));
    }
    ~LifecycleMatrixTest() override { fs::remove_all(dir); }

    fs::path dir;
};

TEST_P(LifecycleMatrixTest, TheBackgroundChangesNothingAndTheGameGoesOnAsIfNeverLeft) {
    const Case c = GetParam();

    std::vector<Snapshot> reference;
    {
        // The reference lives in its own block because the sessions share the singletons, the
        // installed services and the directory. It must be gone before the second one starts; only
        // its trace is kept.
        Session s(dir, c.soundOn);
        ASSERT_TRUE(s.launched);
        enter(s, c.phase);
        ASSERT_TRUE(isIn(s.snapshot(), c.phase))
            << "the taps did not reach " << name(c.phase) << ": " << s.snapshot();
        reference = s.trace(kTraceSeconds);
    }

    Session s(dir, c.soundOn);
    ASSERT_TRUE(s.launched);
    enter(s, c.phase);
    const Snapshot before = s.snapshot();
    ASSERT_TRUE(isIn(before, c.phase)) << before;
    // Music is expected in every phase when sound is on, behind the pause and revive dialogs too,
    // so this value depends on the sound setting alone.
    const bool musicBefore = s.audio->isMusicPlaying();
    EXPECT_EQ(musicBefore, c.soundOn) << "the menu's music follows the sound setting";

    s.toBackground();
    EXPECT_FALSE(s.stage->isLoopRunning());
    EXPECT_FALSE(s.audio->isMusicPlaying()) << "no music while hidden";
    EXPECT_TRUE(s.audio->isSuspended());
    // Time is offered in two ways, as one large advance and as three direct frame steps. Neither
    // may change the snapshot, whose frame count and clock would give away even one frame that
    // ran.
    s.stage->advance(kHiddenSeconds);
    s.frames(3);
    EXPECT_EQ(s.snapshot(), before) << "something moved while hidden";

    s.toForeground();
    EXPECT_TRUE(s.stage->isLoopRunning());
    EXPECT_FALSE(s.audio->isSuspended());
    EXPECT_EQ(s.audio->isMusicPlaying(), musicBefore) << "the music as the game had it";
    EXPECT_EQ(GameData::getInstance()->getSoundOn(), c.soundOn);
    // Checked before any frame has run since the return, so the act of coming back may not catch
    // up on the hidden time.
    EXPECT_EQ(s.snapshot(), before);
    // Counts over the whole session since the launch, not just the absence. Entering the phase,
    // the pause dialog included, must therefore not have caused a PauseAll or ResumeAll either.
    int pauses = 0, resumes = 0;
    for (const auto& e : s.audio->events()) {
        pauses += e.kind == eng::RecordingAudio::Kind::PauseAll;
        resumes += e.kind == eng::RecordingAudio::Kind::ResumeAll;
    }
    EXPECT_EQ(pauses, 1) << "one background call for focus loss and minimising";
    EXPECT_EQ(resumes, 1);

    const std::vector<Snapshot> after = s.trace(kTraceSeconds);
    ASSERT_EQ(after.size(), reference.size());
    // Stops at the first difference, because once the sessions part, the frames that follow would
    // mostly differ as well and hide the one that matters.
    for (std::size_t i = 0; i < after.size(); ++i)
        ASSERT_EQ(after[i], reference[i])
            << "frame " << i + 1 << " after the return differs from the reference";
    EXPECT_EQ(s.audio->isMusicPlaying(), musicBefore);

    // The measured span covers the absence: 1.0 s of ready/go passed in enter before leaving, so
    // 2.0 s must remain after the return. The hidden 5 s must not appear in the frame count.
    if (c.phase == Phase::ReadyGo) {
        // Zero can stand for "not found", since frames have already been stepped by the time the
        // trace begins.
        std::uint64_t started = 0;
        for (const Snapshot& f : after)
            if (!f.pause) {
                started = f.frames;
                break;
            }
        ASSERT_NE(started, 0u) << "the run never started";
        EXPECT_EQ(started - s.readyStartFrame,
                  static_cast<std::uint64_t>(framesIn(kReadyGoSeconds)))
            << "ready/go takes 3.0 s of running time";
    }
    if (c.phase == Phase::Dead || c.phase == Phase::Revive) {
        // From Dead the dialog has to open once within the 6 s trace. From Revive it is open
        // already, so the expected number of openings is 0.
        EXPECT_EQ(risingEdges(after, &Snapshot::reviveDialog, before.reviveDialog),
                  c.phase == Phase::Dead ? 1 : 0)
            << "the death opens the revive dialog once";
        EXPECT_TRUE(after.back().reviveDialog);
        // A doubled game-over would open the dialog again after the revive.
        s.tap(s.game()->getFuhuoLayer()->getPanel()->childWidget(kReviveButton));
        // The tap alone has to close the dialog, with no frame in between. That also makes false
        // the right starting value for counting edges in the second trace.
        EXPECT_FALSE(s.game()->getFuhuoLayer()->isVisible());
        const std::vector<Snapshot> revived = s.trace(1.0);
        EXPECT_EQ(risingEdges(revived, &Snapshot::reviveDialog, false), 0);
        EXPECT_FALSE(revived.back().pause) << "the revived run goes on";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPhase, LifecycleMatrixTest, ::testing::ValuesIn(allCases()),
                         caseName);

}  // namespace
