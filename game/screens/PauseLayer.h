// PauseLayer: the pause dialog, opened by the HUD's pause button. Resume continues the run;
// main menu leaves the game scene. Takes panel 195 out of the game scene's layout; shown and
// hidden only by the game scene. Main thread only.
#pragma once

#include <span>

#include "engine/input/input.h"
#include "engine/scene/scene.h"
#include "game/screens/LayoutLookup.h"

class GameScene;

class PauseLayer final : public eng::Layer {
public:
    static eng::Ptr<PauseLayer> create();
    // The layer with its set-up done, or null (the half-built layer is destroyed).
    static eng::Ptr<PauseLayer> creatWithLayer(GameScene* scene);
    // The widgets the set-up takes from "ui/GamePage.json".
    static std::span<const WidgetNeed> requiredWidgets();

    PauseLayer();
    ~PauseLayer() override;

    bool initWithLayer(GameScene* scene);
    void setEnable(bool enable);

    void callResume(eng::Widget* sender, eng::TouchPhase type);
    void callMainMenu(eng::Widget* sender, eng::TouchPhase type);

    eng::Panel* getPanel() const { return panel; }

private:
    GameScene* scene = nullptr;
    eng::Panel* panel = nullptr;
};
