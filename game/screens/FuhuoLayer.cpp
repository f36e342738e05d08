/*
 * Binds the dialog's widgets by tag out of the game scene's layout, checks the lookups once, and
 * only then adopts the panel and wires the two buttons. Later refreshes rewrite the numbers and
 * choose the badge from GameData. The buttons act on release and pass straight to the game scene,
 * which carries the flow of the run.
 */
#include "game/screens/FuhuoLayer.h"

#include "engine/core/log.h"
#include "game/data/GameData.h"
#include "game/scene/GameScene.h"
#include "game/screens/ScreenLayer.h"

namespace {

constexpr int kPanelTag = 59;
constexpr int kReviveButtonTag = 82;
constexpr int kReplayButtonTag = 80;
constexpr int kFuhuoBoxTag = 61;
constexpr int kFuhuoLabelTag = 83;
constexpr int kScoreBoxTag = 60;
constexpr int kScoreLabelTag = 86;
constexpr int kBestScoreLabelTag = 84;
// Badge i carries tag kFirstBadgeTag + 2 i.
constexpr int kFirstBadgeTag = 63;

// Badge 0 is tag 63 and badge 8 is 63 + 2 * 8 = 79, just below the replay button's 80.
constexpr int badgeTag(std::size_t i) { return kFirstBadgeTag + 2 * static_cast<int>(i); }

// Parents stand before their children because checkWidgets resolves a parent from the rows already
// passed. The size follows RANK_SCORES but the badge rows are written by hand, so a new score
// needs a new row here; otherwise the table would end in a zero-filled one.
constexpr std::array<WidgetNeed, 8 + RANK_SCORES.size()> kNeeds = {{
    {kLayoutRoot, kPanelTag, WidgetKind::Panel},
    {kPanelTag, kReviveButtonTag, WidgetKind::Button},
    {kPanelTag, kReplayButtonTag, WidgetKind::Button},
    {kPanelTag, kFuhuoBoxTag, WidgetKind::Panel},
    {kFuhuoBoxTag, kFuhuoLabelTag, WidgetKind::Text},
    {kPanelTag, kScoreBoxTag, WidgetKind::Panel},
    {kScoreBoxTag, kScoreLabelTag, WidgetKind::Text},
    {kScoreBoxTag, kBestScoreLabelTag, WidgetKind::Text},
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

eng::Ptr<FuhuoLayer> FuhuoLayer::create() { return eng::make<FuhuoLayer>(); }

eng::Ptr<FuhuoLayer> FuhuoLayer::creatWithLayer(GameScene* scene) {
    return createScreenLayer<FuhuoLayer>(scene);
}

std::span<const WidgetNeed> FuhuoLayer::requiredWidgets() { return kNeeds; }

FuhuoLayer::FuhuoLayer() = default;
FuhuoLayer::~FuhuoLayer() = default;

bool FuhuoLayer::initWithLayer(GameScene* gameScene) {
    scene = gameScene;
    LayoutLookup lookup = gamePageLookup(*scene);
    panel = lookup.panel(lookup.root(), kPanelTag);
    eng::Button* revive = lookup.button(panel, kReviveButtonTag);
    eng::Button* replay = lookup.button(panel, kReplayButtonTag);
    fuhuoLabel = lookup.text(lookup.panel(panel, kFuhuoBoxTag), kFuhuoLabelTag);
    eng::Panel* scoreBox = lookup.panel(panel, kScoreBoxTag);
    scoreLabel = lookup.text(scoreBox, kScoreLabelTag);
    bestScoreLabel = lookup.text(scoreBox, kBestScoreLabelTag);
    for (std::size_t i = 0; i < badges.size(); ++i) badges[i] = lookup.widget(panel, badgeTag(i));
    // One test covers all the lookups above: a null parent just yields null, and a failure sticks.
    // The widgets may be dereferenced only after this point.
    if (lookup.failed()) return false;

    adoptPanel(panel, this);

    revive->setTouchHandler([this](eng::Widget* s, eng::TouchPhase t) { callGameFuhuo(s, t); });
    revive->setVisible(true);
    revive->setEnabled(true);
    replay->setTouchHandler([this](eng::Widget* s, eng::TouchPhase t) { callGameReplay(s, t); });
    replay->setVisible(true);
    replay->setEnabled(true);

    // Fills the numbers only. No badge is chosen until refshFuhuoTips runs.
    GameData* data = GameData::getInstance();
    writeCount(fuhuoLabel, data->getFuhuoCount());
    writeCount(scoreLabel, data->getScore());
    writeCount(bestScoreLabel, data->getHistroyScore());
    return true;
}

void FuhuoLayer::refshFuhuoTips() {
    GameData* data = GameData::getInstance();
    writeCount(fuhuoLabel, data->getFuhuoCount());
    writeCount(scoreLabel, data->getScore());
    writeCount(bestScoreLabel, data->getHistroyScore());
    // The run's score picks the badge here, not the best score.
    const int shown = rankBadgeFor(data->getScore());
    // Hiding all badges first keeps one from an earlier run from staying up beside the new one. A
    // negative index leaves none showing.
    for (eng::Widget* badge : badges) badge->setVisible(false);
    if (shown >= 0) badges[static_cast<std::size_t>(shown)]->setVisible(true);
}

void FuhuoLayer::setEnable(bool enable) { panel->setEnabled(enable); }

void FuhuoLayer::callGameFuhuo(eng::Widget*, eng::TouchPhase type) {
    // Acts on Ended alone, so the other phases of the same press do not call the scene again.
    if (type != eng::TouchPhase::Ended) return;
    scene->callGameFuhuo();
}

void FuhuoLayer::callGameReplay(eng::Widget*, eng::TouchPhase type) {
    if (type != eng::TouchPhase::Ended) return;
    // Replay hides the dialog itself before restarting, whereas revive leaves everything to the
    // scene's callGameFuhuo.
    scene->setShowFuhuoLayer(false);
    scene->callGameRePlay();
}
