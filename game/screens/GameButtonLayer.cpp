/*
 * Binds the HUD's widgets from the game scene's layout, fills them from GameData and turns button
 * releases into actions on the ground manager, the hero or the scene. The skill and invincibility
 * handlers share one order: check the run state, change GameData, apply the effect, then have the
 * scene refresh. The labels are not a source of truth; each refresh rereads GameData.
 */
#include "game/screens/GameButtonLayer.h"

#include "engine/core/log.h"
#include "game/actors/Hero.h"
#include "game/data/GameData.h"
#include "game/data/GameRules.h"
#include "game/scene/GameScene.h"
#include "game/screens/ScreenLayer.h"
#include "game/world/GroundManage.h"

namespace {

constexpr int kPanelTag = 188;
constexpr int kSkillButtonTag = 190;
constexpr int kSkillLabelTag = 466;
constexpr int kWudiButtonTag = 191;
constexpr int kWudiLabelTag = 468;
constexpr int kPauseButtonTag = 189;
constexpr int kMoneyBoxTag = 192;
constexpr int kMoneyLabelTag = 193;
constexpr int kScoreBoxTag = 505;
constexpr int kScoreLabelTag = 506;
// Indicator tags by ItemShow; the last one is 683, not 480.
constexpr std::array<int, kItemShowCount> kIndicatorTags = {470, 472, 474, 476, 478, 683};

// Ten fixed rows plus one per indicator. The count labels hang under their button or box, not
// under the panel: label 466 is a child of button 190, itself a child of panel 188, so the rows
// must stay in that order.
constexpr std::array<WidgetNeed, 10 + kItemShowCount> kNeeds = {{
    {kLayoutRoot, kPanelTag, WidgetKind::Panel},
    {kPanelTag, kSkillButtonTag, WidgetKind::Button},
    {kSkillButtonTag, kSkillLabelTag, WidgetKind::Text},
    {kPanelTag, kWudiButtonTag, WidgetKind::Button},
    {kWudiButtonTag, kWudiLabelTag, WidgetKind::Text},
    {kPanelTag, kPauseButtonTag, WidgetKind::Button},
    {kPanelTag, kMoneyBoxTag, WidgetKind::Panel},
    {kMoneyBoxTag, kMoneyLabelTag, WidgetKind::Text},
    {kPanelTag, kScoreBoxTag, WidgetKind::Panel},
    {kScoreBoxTag, kScoreLabelTag, WidgetKind::Text},
    {kPanelTag, kIndicatorTags[0], WidgetKind::Any},
    {kPanelTag, kIndicatorTags[1], WidgetKind::Any},
    {kPanelTag, kIndicatorTags[2], WidgetKind::Any},
    {kPanelTag, kIndicatorTags[3], WidgetKind::Any},
    {kPanelTag, kIndicatorTags[4], WidgetKind::Any},
    {kPanelTag, kIndicatorTags[5], WidgetKind::Any},
}};

}  // namespace

eng::Ptr<GameButtonLayer> GameButtonLayer::create() { return eng::make<GameButtonLayer>(); }

eng::Ptr<GameButtonLayer> GameButtonLayer::creatWithLayer(GameScene* scene) {
    return createScreenLayer<GameButtonLayer>(scene);
}

std::span<const WidgetNeed> GameButtonLayer::requiredWidgets() { return kNeeds; }

GameButtonLayer::GameButtonLayer() = default;
GameButtonLayer::~GameButtonLayer() = default;

bool GameButtonLayer::initWithLayer(GameScene* gameScene) {
    scene = gameScene;
    LayoutLookup lookup = gamePageLookup(*scene);
    panel = lookup.panel(lookup.root(), kPanelTag);
    eng::Button* skill = lookup.button(panel, kSkillButtonTag);
    skillLabel = lookup.text(skill, kSkillLabelTag);
    eng::Button* wudi = lookup.button(panel, kWudiButtonTag);
    wudiLabel = lookup.text(wudi, kWudiLabelTag);
    eng::Button* pauseButton = lookup.button(panel, kPauseButtonTag);
    moneyLabel = lookup.text(lookup.panel(panel, kMoneyBoxTag), kMoneyLabelTag);
    scoreLabel = lookup.text(lookup.panel(panel, kScoreBoxTag), kScoreLabelTag);
    // Slot i belongs to the ItemShow value i; setShowItem and getIndicator rely on this.
    for (std::size_t i = 0; i < indicators.size(); ++i)
        indicators[i] = lookup.widget(panel, kIndicatorTags[i]);
    // Nothing above dereferences a widget, so one check is enough. If button 190 is missing, for
    // example, that is logged once, skillLabel becomes null without a second message, and set-up
    // ends here before any handler is attached.
    if (lookup.failed()) return false;

    adoptPanel(panel, this);

    GameData* data = GameData::getInstance();
    // The handlers capture a bare `this`, so the buttons must not deliver touches once this layer
    // is destroyed.
    skill->setTouchHandler([this](eng::Widget* s, eng::TouchPhase t) { callSkill(s, t); });
    skill->setVisible(true);
    skill->setEnabled(true);
    writeCount(skillLabel, data->getSkillCount());

    wudi->setTouchHandler([this](eng::Widget* s, eng::TouchPhase t) { callWudi(s, t); });
    wudi->setVisible(true);
    wudi->setEnabled(true);
    writeCount(wudiLabel, data->getWudiCount());

    pauseButton->setTouchHandler([this](eng::Widget* s, eng::TouchPhase t) { callPause(s, t); });
    pauseButton->setVisible(true);
    pauseButton->setEnabled(true);

    writeCount(moneyLabel, data->getMoney());
    writeCount(scoreLabel, data->getScore());

    // With show false the second argument does not matter: every indicator is hidden, whatever the
    // layout had visible.
    setShowItem(false, ITEM_SHOW_NONE);
    return true;
}

void GameButtonLayer::refshScreen() {
    GameData* data = GameData::getInstance();
    writeCount(skillLabel, data->getSkillCount());
    writeCount(wudiLabel, data->getWudiCount());
    refshHeight();
    refshMoney();
}

// Score and money have refreshes of their own, so a change of one rewrites just its label and not
// the whole HUD.
void GameButtonLayer::refshHeight() { writeCount(scoreLabel, GameData::getInstance()->getScore()); }

void GameButtonLayer::refshMoney() { writeCount(moneyLabel, GameData::getInstance()->getMoney()); }

// One pass both shows and clears. With show true and a `which` of 2, slot 2 turns on and the other
// five turn off, so a new item replaces the one before it. A value outside 0 to 5 matches no slot
// and hides them all.
void GameButtonLayer::setShowItem(bool show, ItemShow which) {
    for (std::size_t i = 0; i < indicators.size(); ++i)
        indicators[i]->setVisible(static_cast<int>(i) == which ? show : false);
}

void GameButtonLayer::setEnable(bool enable) { panel->setEnabled(enable); }

void GameButtonLayer::callSkill(eng::Widget*, eng::TouchPhase type) {
    if (type != eng::TouchPhase::Ended) return;
    GroundManage* ground = scene->getGroundManage();
    // Tested before the count is touched, so a press during a running skill jump or after death
    // costs no charge.
    if (ground->isUseSkillJump() || ground->isDead()) return;
    GameData* data = GameData::getInstance();
    if (data->getSkillCount() > 0) data->addSkillCount(-1);
    ground->addFoce(JUMP_SKILL, rules::kSkillJumpDistance);
    // Goes through the scene, which fans the refresh out to the screens, instead of updating only
    // this layer.
    scene->refsh();
}

void GameButtonLayer::callWudi(eng::Widget*, eng::TouchPhase type) {
    if (type != eng::TouchPhase::Ended) return;
    // Only death refuses the press here; unlike callSkill, a running skill jump does not.
    if (scene->getGroundManage()->isDead()) return;
    GameData* data = GameData::getInstance();
    if (data->getWudiCount() > 0) data->addWudiCount(-1);
    // The hero ignores this while its skill big jump shows: the charge is spent all the same.
    scene->getCurHero()->addEffect(EFF_SAFE);
    scene->refsh();
}

void GameButtonLayer::callPause(eng::Widget*, eng::TouchPhase type) {
    if (type != eng::TouchPhase::Ended) return;
    scene->setShowPauseLayer(true);
}
