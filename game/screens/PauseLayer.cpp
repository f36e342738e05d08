/*
 * Connects the pause dialog's two buttons to the game scene. Set-up finds the panel and buttons in
 * the game page's layout, moves the panel into this layer and gives each button a handler. Both
 * handlers first ask the scene to hide the dialog; the menu one then also replaces the whole
 * scene. setEnable and the handlers use pointers stored by initWithLayer, so they need a set-up
 * that succeeded.
 */
#include "game/screens/PauseLayer.h"

#include <array>

#include "engine/scene/stage.h"
#include "game/menu/MenuPageScene.h"
#include "game/scene/GameScene.h"
#include "game/screens/ScreenLayer.h"

namespace {

constexpr int kPanelTag = 195;
constexpr int kResumeButtonTag = 205;
constexpr int kMainMenuButtonTag = 203;
constexpr float kMenuFadeSeconds = 1.0f;

// Each entry gives the parent's tag, the widget's tag and its kind; keep the list in step with the
// lookups in initWithLayer.
constexpr std::array<WidgetNeed, 3> kNeeds = {{
    {kLayoutRoot, kPanelTag, WidgetKind::Panel},
    {kPanelTag, kResumeButtonTag, WidgetKind::Button},
    {kPanelTag, kMainMenuButtonTag, WidgetKind::Button},
}};

}  // namespace

eng::Ptr<PauseLayer> PauseLayer::create() { return eng::make<PauseLayer>(); }

eng::Ptr<PauseLayer> PauseLayer::creatWithLayer(GameScene* scene) {
    return createScreenLayer<PauseLayer>(scene);
}

std::span<const WidgetNeed> PauseLayer::requiredWidgets() { return kNeeds; }

PauseLayer::PauseLayer() = default;
PauseLayer::~PauseLayer() = default;

bool PauseLayer::initWithLayer(GameScene* gameScene) {
    scene = gameScene;
    LayoutLookup lookup = gamePageLookup(*scene);
    panel = lookup.panel(lookup.root(), kPanelTag);
    eng::Button* resume = lookup.button(panel, kResumeButtonTag);
    eng::Button* mainMenu = lookup.button(panel, kMainMenuButtonTag);
    // Checked once for all three lookups, before the panel is moved, so a failed set-up leaves it
    // where it was.
    if (lookup.failed()) return false;

    adoptPanel(panel, this);
    // The buttons keep the visibility and enabled state the layout gives them.
    resume->setTouchHandler([this](eng::Widget* s, eng::TouchPhase t) { callResume(s, t); });
    mainMenu->setTouchHandler([this](eng::Widget* s, eng::TouchPhase t) { callMainMenu(s, t); });
    return true;
}

void PauseLayer::setEnable(bool enable) { panel->setEnabled(enable); }

// Acts on the Ended phase alone, so one tap reaches the scene once, on release.
void PauseLayer::callResume(eng::Widget*, eng::TouchPhase type) {
    if (type != eng::TouchPhase::Ended) return;
    scene->setShowPauseLayer(false);
}

void PauseLayer::callMainMenu(eng::Widget*, eng::TouchPhase type) {
    if (type != eng::TouchPhase::Ended) return;
    scene->setShowPauseLayer(false);
    eng::Ptr<eng::Scene> menu = MenuPageScene::scene();
    // A menu that cannot be built (its fault is logged) must not leave the run going on
    // behind a closed dialog: the dialog comes back.
    if (!menu) {
        scene->setShowPauseLayer(true);
        return;
    }
    eng::Stage::current()->replaceScene(menu, kMenuFadeSeconds);
}
