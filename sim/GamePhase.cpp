/*
 * Copies what the game scene's screens show into a plain struct and derives one phase from that
 * copy. `currentPhase` asks for a cross-fade first, then for a live game scene, then for the menu,
 * and the first that holds decides. `phaseFault` reads the same struct through the same
 * classification, so its verdict and the phase follow one set of rules, and it adds the HUD check.
 * Nothing is remembered between calls.
 */
#include "sim/GamePhase.h"

#include <vector>

#include "engine/scene/menu.h"
#include "engine/scene/stage.h"
#include "engine/ui/widgets.h"
#include "game/menu/MenuPageScene.h"
#include "game/scene/GameScene.h"
#include "game/screens/FuhuoLayer.h"
#include "game/screens/GameButtonLayer.h"
#include "game/screens/GameTipsLayer.h"
#include "game/screens/PauseLayer.h"
#include "game/screens/RankLayer.h"
#include "game/screens/RoleSelectLayer.h"

namespace sim {
namespace {

// What the screens of a game scene show.
struct Screens {
    bool paused = false;
    // The HUD is judged by whether its panel is enabled, not by whether it is visible.
    bool hud = false;
    bool startPanel = false;
    // This tells the start panel's own phase from role selection, during which the panel stays
    // visible but disabled.
    bool startPanelEnabled = false;
    bool roleSelection = false;
    bool teaching = false;
    bool ready = false;
    bool pauseDialog = false;
    bool reviveDialog = false;
};

// The layers are used without a null check, so the scene must have them all. The two panels and
// the teach menu may be null and then count as off.
Screens readScreens(const GameScene& g) {
    Screens s;
    s.paused = g.getIsPause();
    s.hud =
        g.getButtonLayer()->getPanel() != nullptr && g.getButtonLayer()->getPanel()->isEnabled();
    s.startPanel = g.getRankLayer()->isVisible();
    s.startPanelEnabled =
        g.getRankLayer()->getPanel() != nullptr && g.getRankLayer()->getPanel()->isEnabled();
    s.roleSelection = g.getRoleSelectLayer()->isVisible();
    s.teaching = g.getTeachMenu() != nullptr && g.getTeachMenu()->isVisible();
    // The tips layer counts as showing while it has children; its visibility is not asked.
    s.ready = g.getGameTipsLayer()->childCount() > 0;
    s.pauseDialog = g.getPauseLayer()->isVisible();
    s.reviveDialog = g.getFuhuoLayer()->isVisible();
    return s;
}

GamePhase classify(const Screens& s) {
    // Only screens are counted; the HUD and the start panel's enabled state are not. A new screen
    // has to be added here too, or it could show over a running game unnoticed.
    const int shown = int(s.startPanel) + int(s.roleSelection) + int(s.teaching) + int(s.ready) +
                      int(s.pauseDialog) + int(s.reviveDialog);
    if (!s.paused) return shown == 0 ? GamePhase::Running : GamePhase::Unknown;
    if (s.startPanel && s.startPanelEnabled && shown == 1) return GamePhase::StartPanel;
    // The one phase with two screens up, so it must be settled before the test for exactly one.
    if (s.startPanel && !s.startPanelEnabled && s.roleSelection && shown == 2)
        return GamePhase::RoleSelection;
    if (shown != 1) return GamePhase::Unknown;
    if (s.teaching) return GamePhase::Teaching;
    if (s.ready) return GamePhase::Ready;
    if (s.pauseDialog) return GamePhase::Paused;
    if (s.reviveDialog) return GamePhase::Revive;
    // Reached with one screen up that is no phase by itself: a disabled start panel, or role
    // selection without the start panel behind it.
    return GamePhase::Unknown;
}

}  // namespace

std::string_view phaseName(GamePhase phase) {
    switch (phase) {
        case GamePhase::None: return "none";
        case GamePhase::Menu: return "menu";
        case GamePhase::Transition: return "transition";
        case GamePhase::StartPanel: return "start panel";
        case GamePhase::RoleSelection: return "role selection";
        case GamePhase::Teaching: return "teaching picture";
        case GamePhase::Ready: return "ready";
        case GamePhase::Running: return "running";
        case GamePhase::Paused: return "paused";
        case GamePhase::Revive: return "revive";
        case GamePhase::Unknown: return "unknown";
    }
    // Reached only by a value that is none of the enumerators, such as one cast from an integer.
    return "unknown";
}

GameScene* liveGameScene(const eng::Stage& stage) {
    eng::Scene* scene = stage.runningScene();
    GameScene* game = GameScene::getInstance();
    // Without a running scene no instance can be confirmed as alive, so the answer is null.
    if (scene == nullptr || game == nullptr) return nullptr;
    // Compared by address only: the instance is dereferenced once it is known to be a child.
    for (const eng::Ptr<eng::Node>& child : scene->children())
        if (static_cast<const void*>(child.get()) == static_cast<const void*>(game)) return game;
    return nullptr;
}

MenuPageScene* liveMenu(const eng::Stage& stage) {
    eng::Scene* scene = stage.runningScene();
    if (scene == nullptr) return nullptr;
    // Only direct children of the scene are searched, and the first menu found is the answer.
    for (const eng::Ptr<eng::Node>& child : scene->children())
        if (auto* menu = dynamic_cast<MenuPageScene*>(child.get())) return menu;
    return nullptr;
}

GamePhase currentPhase(const eng::Stage& stage) {
    // During a cross-fade the screens are not read at all.
    if (stage.inTransition()) return GamePhase::Transition;
    if (const GameScene* game = liveGameScene(stage)) return classify(readScreens(*game));
    if (liveMenu(stage) != nullptr) return GamePhase::Menu;
    return GamePhase::None;
}

// It does not ask about a cross-fade, so a game scene that is running during one is checked as
// well.
std::string phaseFault(const eng::Stage& stage) {
    const GameScene* game = liveGameScene(stage);
    if (game == nullptr) return {};
    const Screens s = readScreens(*game);
    // Both conditions are needed: with the game paused, the HUD enabled and only the pause dialog
    // up, the phase is a valid Paused, yet the HUD breaks the rule and is reported.
    if (s.hud == !s.paused && classify(s) != GamePhase::Unknown) return {};
    std::string out = "paused=" + std::to_string(int(s.paused)) +
                      " hud=" + std::to_string(int(s.hud)) + " visible:";
    std::vector<std::string_view> names;
    if (s.startPanel)
        names.push_back(s.startPanelEnabled ? "start panel" : "start panel (disabled)");
    if (s.roleSelection) names.push_back("role selection");
    if (s.teaching) names.push_back("teaching picture");
    if (s.ready) names.push_back("ready/go");
    if (s.pauseDialog) names.push_back("pause dialog");
    if (s.reviveDialog) names.push_back("revive dialog");
    // A paused game with no screen up ends here, as "paused=1 hud=0 visible: none" when the HUD is
    // off.
    if (names.empty()) out += " none";
    for (std::size_t i = 0; i < names.size(); ++i) out.append(i == 0 ? " " : ", ").append(names[i]);
    return out;
}

}  // namespace sim
