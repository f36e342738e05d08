// GamePhase: which step of the game's flow the running scene is in, read from the screens the
// way a player sees them (pause flag, which panels show, HUD enabled), and the check that the
// screens form exactly one phase of the flow. Read-only; main thread only.
#pragma once

#include <string>
#include <string_view>

namespace eng {
class Stage;
}
class GameScene;
class MenuPageScene;

namespace sim {

enum class GamePhase {
    None,        // no scene, or a scene of neither the menu nor the game
    Menu,        // the main menu
    Transition,  // a cross-fade between scenes is playing
    StartPanel,
    RoleSelection,
    Teaching,
    Ready,
    Running,
    Paused,
    Revive,
    Unknown,  // a game scene whose screens match no phase (see phaseFault)
};

std::string_view phaseName(GamePhase phase);

// The game layer of the running scene, or null. (GameScene::getInstance() keeps pointing at a
// layer after its scene is gone; this only answers a layer that is alive.)
GameScene* liveGameScene(const eng::Stage& stage);
// The main menu layer of the running scene, or null.
MenuPageScene* liveMenu(const eng::Stage& stage);

GamePhase currentPhase(const eng::Stage& stage);

// Empty when the game scene's screens are those of one phase and the HUD is enabled exactly
// when the game is not paused; otherwise what is wrong, e.g.
// "paused=0 hud=1 visible: start panel, revive dialog". Empty when no game scene runs.
std::string phaseFault(const eng::Stage& stage);

}  // namespace sim
