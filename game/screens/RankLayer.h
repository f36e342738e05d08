// RankLayer: the start panel shown between runs. Shows the stamina count and the rank badge of
// the best score, and offers start, role selection and back to the main menu. Takes panel 6
// out of the game scene's layout; shown and hidden only by the game scene. Main thread only.
#pragma once

#include <array>
#include <span>

#include "engine/input/input.h"
#include "engine/scene/scene.h"
#include "game/screens/LayoutLookup.h"

class GameScene;

// Score thresholds of the nine rank badges, ascending (shared with the revive dialog).
inline constexpr std::array<int, 9> RANK_SCORES = {1000,  2000,  5000,  10000, 20000,
                                                   40000, 70000, 90000, 100000};

// The badge of the highest threshold that score reaches, or -1 below the first.
int rankBadgeFor(int score);

class RankLayer final : public eng::Layer {
public:
    static eng::Ptr<RankLayer> create();
    // The layer with its set-up done, or null (the half-built layer is destroyed).
    static eng::Ptr<RankLayer> creatWithLayer(GameScene* scene);
    // The widgets the set-up takes from "ui/GamePage.json".
    static std::span<const WidgetNeed> requiredWidgets();

    RankLayer();
    ~RankLayer() override;

    bool initWithLayer(GameScene* scene);
    // Rewrites the stamina count and shows the one badge the best score earned.
    void refshRank();
    void setEnable(bool enable);

    void callGameStart(eng::Widget* sender, eng::TouchPhase type);
    void showRoleSelectLayer(eng::Widget* sender, eng::TouchPhase type);
    void doBack(eng::Widget* sender, eng::TouchPhase type);

    eng::Panel* getPanel() const { return panel; }
    eng::TextWidget* getTiliLabel() const { return tiliLabel; }
    eng::Widget* getBadge(int index) const { return badges[static_cast<std::size_t>(index)]; }

private:
    GameScene* scene = nullptr;
    eng::Panel* panel = nullptr;
    eng::TextWidget* tiliLabel = nullptr;
    std::array<eng::Widget*, RANK_SCORES.size()> badges{};
};
