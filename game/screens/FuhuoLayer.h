// FuhuoLayer: the revive dialog shown when a run has ended. Shows the revive count, the run's
// score, the best score and the badge the run's score earned; revive continues the run, replay
// goes back to the start panel. Takes panel 59 out of the game scene's layout; shown and hidden
// only by the game scene. Main thread only.
#pragma once

#include <array>
#include <span>

#include "engine/input/input.h"
#include "engine/scene/scene.h"
#include "game/screens/LayoutLookup.h"
#include "game/screens/RankLayer.h"

class GameScene;

class FuhuoLayer final : public eng::Layer {
public:
    static eng::Ptr<FuhuoLayer> create();
    // The layer with its set-up done, or null (the half-built layer is destroyed).
    static eng::Ptr<FuhuoLayer> creatWithLayer(GameScene* scene);
    // The widgets the set-up takes from "ui/GamePage.json".
    static std::span<const WidgetNeed> requiredWidgets();

    FuhuoLayer();
    ~FuhuoLayer() override;

    bool initWithLayer(GameScene* scene);
    // Revive count, score, best score, and the badge of the run's score.
    void refshFuhuoTips();
    void setEnable(bool enable);

    void callGameFuhuo(eng::Widget* sender, eng::TouchPhase type);
    void callGameReplay(eng::Widget* sender, eng::TouchPhase type);

    eng::Panel* getPanel() const { return panel; }
    eng::TextWidget* getScoreLabel() const { return scoreLabel; }
    eng::TextWidget* getBestScoreLabel() const { return bestScoreLabel; }
    eng::TextWidget* getFuhuoLabel() const { return fuhuoLabel; }
    eng::Widget* getBadge(int index) const { return badges[static_cast<std::size_t>(index)]; }

private:
    GameScene* scene = nullptr;
    eng::Panel* panel = nullptr;
    eng::TextWidget* scoreLabel = nullptr;
    eng::TextWidget* bestScoreLabel = nullptr;
    eng::TextWidget* fuhuoLabel = nullptr;
    std::array<eng::Widget*, RANK_SCORES.size()> badges{};
};
