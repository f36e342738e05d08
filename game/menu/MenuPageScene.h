// MenuPageScene: the main menu, the first screen and the one the game returns to. Six controls
// (start, help, about, more games, exit, music switch) and two information panels; start plays
// a 1.3 s loading pulse, loads the shared assets and cross-fades into a new game scene. More
// games and exit hand over to the app's Java side. Main thread only.
#pragma once

#include <span>
#include <string_view>

#include "engine/input/input.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "game/screens/LayoutLookup.h"

// The Java side's classes and methods the menu calls (signature "()V").
inline constexpr std::string_view kMoreGamesClass = "com/updraft/game/MoreGames";
inline constexpr std::string_view kMoreGamesMethod = "showMoreGame";
inline constexpr std::string_view kActivityClass = "com/updraft/game/AppActivity";
inline constexpr std::string_view kGameExitMethod = "callGameExit";
inline constexpr std::string_view kJavaVoidSignature = "()V";

class MenuPageScene final : public eng::Layer {
public:
    // A new plain scene holding a new menu layer, or null when the menu cannot be set up (the
    // fault is logged).
    static eng::Ptr<eng::Scene> scene();
    static eng::Ptr<MenuPageScene> create();
    // The widgets the set-up takes from "ui/MenuPage.json".
    static std::span<const WidgetNeed> requiredWidgets();

    MenuPageScene();
    ~MenuPageScene() override;

    void onEnter() override;
    void onExit() override;
    // Desktop keys: Esc closes the help or about panel; M is the music switch.
    void onKey(eng::Key key, bool pressed);

    void doGameStart(eng::Widget* sender, eng::TouchPhase type);
    void doHelp(eng::Widget* sender, eng::TouchPhase type);
    void doAbout(eng::Widget* sender, eng::TouchPhase type);
    void doMoreGame(eng::Widget* sender, eng::TouchPhase type);
    void doExit(eng::Widget* sender, eng::TouchPhase type);
    void doMusic(eng::Widget* sender, eng::TouchPhase type);
    void doAboutLayerClose(eng::Widget* sender, eng::TouchPhase type);
    void doHelpLayerClose(eng::Widget* sender, eng::TouchPhase type);

    void showHelp(bool show);
    void showAbout(bool show);
    void addLoadingAni();
    void doLoading();

    eng::Widget* getUIRoot() const { return uiRoot; }
    eng::Panel* getMainPanel() const { return mainPanel; }
    eng::Panel* getAboutPanel() const { return aboutPanel; }
    eng::Panel* getExitPanel() const { return exitPanel; }
    eng::Panel* getHelpPanel() const { return helpPanel; }
    eng::Sprite* getLoadingFront() const { return loadingFront; }
    eng::Sprite* getLoadingBack() const { return loadingBack; }
    eng::Button* getStartButton() const { return startButton; }
    eng::Button* getHelpButton() const { return helpButton; }
    eng::Button* getAboutButton() const { return aboutButton; }
    eng::Button* getMoreGameButton() const { return moreGameButton; }
    eng::Button* getExitButton() const { return exitButton; }
    eng::CheckBox* getMusicCheckBox() const { return musicCheckBox; }

private:
    bool init();
    // Flips the stored sound setting as the music switch does, and shows it on the switch.
    void switchSound();
    // Brings the controls back when the game scene could not be built.
    void cancelLoading();

    eng::Widget* uiRoot = nullptr;
    eng::Panel* mainPanel = nullptr;
    eng::Panel* aboutPanel = nullptr;
    eng::Panel* exitPanel = nullptr;
    eng::Panel* helpPanel = nullptr;
    eng::Sprite* loadingFront = nullptr;
    eng::Sprite* loadingBack = nullptr;
    eng::Button* startButton = nullptr;
    eng::Button* helpButton = nullptr;
    eng::Button* aboutButton = nullptr;
    eng::Button* moreGameButton = nullptr;
    eng::Button* exitButton = nullptr;
    eng::CheckBox* musicCheckBox = nullptr;
    eng::Button* exitCloseButton = nullptr;
    eng::Button* exitGameButton = nullptr;
    eng::Button* aboutCloseButton = nullptr;
    eng::Button* helpCloseButton = nullptr;
};
