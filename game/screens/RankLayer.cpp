/*
 * Runs the panel from which a run is started. Set-up finds the widgets, moves the panel into this
 * layer and wires three buttons, whose handlers lead to the game, the role selection or the menu
 * scene. The stamina count and best score live in GameData; this layer copies them to its widgets,
 * so a later change shows after the next refshRank. Set-up itself writes the count but leaves the
 * badges as the layout has them.
 */
#include "game/screens/RankLayer.h"

#include "engine/core/log.h"
#include "engine/scene/stage.h"
#include "game/actors/Hero.h"
#include "game/data/GameData.h"
#include "game/menu/MenuPageScene.h"
#include "game/scene/GameScene.h"
#include "game/screens/ScreenLayer.h"

namespace {

constexpr int kPanelTag = 6;
constexpr int kStartButtonTag = 10;
constexpr int kRoleButtonTag = 9;
constexpr int kBackButtonTag = 8;
constexpr int kTiliLabelTag = 11;
// Badge i carries tag kFirstBadgeTag + 2 i.
constexpr int kFirstBadgeTag = 12;
constexpr float kMenuFadeSeconds = 1.0f;

// Gives 12, 14, 16 and so on up to 28 for badges 0 to 8, so the layout must keep the badges on
// these even tags.
constexpr int badgeTag(std::size_t i) { return kFirstBadgeTag + 2 * static_cast<int>(i); }

constexpr std::array<WidgetNeed, 14> kNeeds = {{
    {kLayoutRoot, kPanelTag, WidgetKind::Panel},
    {kPanelTag, kStartButtonTag, WidgetKind::Button},
    {kPanelTag, kRoleButtonTag, WidgetKind::Button},
    {kPanelTag, kBackButtonTag, WidgetKind::Button},
    {kPanelTag, kTiliLabelTag, WidgetKind::Text},
    {kPanelTag, badgeTag(0), WidgetKind::Any},
    {kPanelTag, badgeTag(1), WidgetKind::Any},
    {kPanelTag, badgeTag(2), WidgetKind::Any},
    {kPanelTag, badgeTag(3), WidgetKind::Any},
    {kPanelTag, badgeTag(4), WidgetKind::Any},
    {kPanelTag, badgeTag(5), WidgetKind::Any},
    {kPanelTag, badgeTag(6), WidgetKind::Any},
    {kPanelTag, badgeTag(7), WidgetKind::Any},
    {kPanelTag, badgeTag(8), WidgetKind::Any},
}};

}  // namespace

// Each threshold reached overwrites the one before, so the ascending order makes the last match
// the highest: 7500 reaches 1000, 2000 and 5000 and gives badge 2, while 999 gives -1.
int rankBadgeFor(int score) {
    int badge = -1;
    for (std::size_t i = 0; i < RANK_SCORES.size(); ++i)
        if (score >= RANK_SCORES[i]) badge = static_cast<int>(i);
    return badge;
}

eng::Ptr<RankLayer> RankLayer::create() { return eng::make<RankLayer>(); }

eng::Ptr<RankLayer> RankLayer::creatWithLayer(GameScene* scene) {
    return createScreenLayer<RankLayer>(scene);
}

std::span<const WidgetNeed> RankLayer::requiredWidgets() { return kNeeds; }

RankLayer::RankLayer() = default;
RankLayer::~RankLayer() = default;

bool RankLayer::initWithLayer(GameScene* gameScene) {
    scene = gameScene;
    LayoutLookup lookup = gamePageLookup(*scene);
    panel = lookup.panel(lookup.root(), kPanelTag);
    eng::Button* start = lookup.button(panel, kStartButtonTag);
    eng::Button* role = lookup.button(panel, kRoleButtonTag);
    eng::Button* back = lookup.button(panel, kBackButtonTag);
    tiliLabel = lookup.text(panel, kTiliLabelTag);
    for (std::size_t i = 0; i < badges.size(); ++i) badges[i] = lookup.widget(panel, badgeTag(i));
    // refshRank later uses the label and the badges without null checks, so a single missing
    // widget has to fail the whole set-up here.
    if (lookup.failed()) return false;

    adoptPanel(panel, this);

    start->setTouchHandler([this](eng::Widget* s, eng::TouchPhase t) { callGameStart(s, t); });
    start->setVisible(true);
    start->setEnabled(true);
    role->setTouchHandler([this](eng::Widget* s, eng::TouchPhase t) { showRoleSelectLayer(s, t); });
    role->setVisible(true);
    role->setEnabled(true);
    back->setTouchHandler([this](eng::Widget* s, eng::TouchPhase t) { doBack(s, t); });
    back->setVisible(true);
    back->setEnabled(true);

    writeCount(tiliLabel, GameData::getInstance()->getTiliCount());
    return true;
}

void RankLayer::refshRank() {
    GameData* data = GameData::getInstance();
    writeCount(tiliLabel, data->getTiliCount());
    const int shown = rankBadgeFor(data->getHistroyScore());
    // All nine are hidden first, because the badge shown last time may be another one; a result of
    // -1 then leaves none shown.
    for (eng::Widget* badge : badges) badge->setVisible(false);
    if (shown >= 0) badges[static_cast<std::size_t>(shown)]->setVisible(true);
}

void RankLayer::setEnable(bool enable) { panel->setEnabled(enable); }

// The current role is given to the hero before callGameReady. One stamina is taken afterwards,
// except at 0: the run starts then too, and the count stays 0 instead of going negative.
void RankLayer::callGameStart(eng::Widget*, eng::TouchPhase type) {
    if (type != eng::TouchPhase::Ended) return;
    GameData* data = GameData::getInstance();
    scene->getCurHero()->setCurHeroID(data->getCurRoleID());
    scene->callGameReady();
    if (data->getTiliCount() > 0) data->addTiliCount(-1);
}

void RankLayer::showRoleSelectLayer(eng::Widget*, eng::TouchPhase type) {
    if (type != eng::TouchPhase::Ended) return;
    scene->setShowRoleSelectLayer(true);
}

void RankLayer::doBack(eng::Widget*, eng::TouchPhase type) {
    if (type != eng::TouchPhase::Ended) return;
    // A menu that cannot be built (its fault is logged) keeps the player here rather than on
    // a black screen.
    if (eng::Ptr<eng::Scene> menu = MenuPageScene::scene())
        eng::Stage::current()->replaceScene(menu, kMenuFadeSeconds);
}
