// GameButtonLayer: the HUD over the play field. Skill and invincibility buttons with their
// charge counts, the pause button, the money and score readouts, and six item indicators of
// which at most one shows. Takes panel 188 out of the game scene's layout. It does not poll:
// the game scene tells it what changed. Its buttons react only while the scene enables it (a
// run is going). Main thread only.
#pragma once

#include <array>
#include <span>

#include "engine/input/input.h"
#include "engine/scene/scene.h"
#include "game/scene/GameEnums.h"
#include "game/screens/LayoutLookup.h"

class GameScene;

inline constexpr int kItemShowCount = 6;

class GameButtonLayer final : public eng::Layer {
public:
    static eng::Ptr<GameButtonLayer> create();
    // The layer with its set-up done, or null (the half-built layer is destroyed).
    static eng::Ptr<GameButtonLayer> creatWithLayer(GameScene* scene);
    // The widgets the set-up takes from "ui/GamePage.json".
    static std::span<const WidgetNeed> requiredWidgets();

    GameButtonLayer();
    ~GameButtonLayer() override;

    bool initWithLayer(GameScene* scene);
    // Skill count, invincibility count, then score and money.
    void refshScreen();
    // Score label = the run's score.
    void refshHeight();
    void refshMoney();
    // Shows exactly indicator `which` when show, else hides all six.
    void setShowItem(bool show, ItemShow which);
    void setEnable(bool enable);

    void callSkill(eng::Widget* sender, eng::TouchPhase type);
    void callWudi(eng::Widget* sender, eng::TouchPhase type);
    void callPause(eng::Widget* sender, eng::TouchPhase type);

    eng::Panel* getPanel() const { return panel; }
    eng::TextWidget* getMoneyLabel() const { return moneyLabel; }
    eng::TextWidget* getScoreLabel() const { return scoreLabel; }
    eng::TextWidget* getWudiLabel() const { return wudiLabel; }
    eng::TextWidget* getSkillLabel() const { return skillLabel; }
    eng::Widget* getIndicator(ItemShow which) const {
        return indicators[static_cast<std::size_t>(which)];
    }

private:
    GameScene* scene = nullptr;
    eng::Panel* panel = nullptr;
    eng::TextWidget* moneyLabel = nullptr;
    eng::TextWidget* scoreLabel = nullptr;
    eng::TextWidget* wudiLabel = nullptr;
    eng::TextWidget* skillLabel = nullptr;
    std::array<eng::Widget*, kItemShowCount> indicators{};
};
