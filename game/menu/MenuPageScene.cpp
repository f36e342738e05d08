/*
 * Builds the main menu from a JSON layout, binds its widgets to member handlers and leads from a
 * tap on start to the game scene. init() gathers the widget pointers through one lookup and fails
 * before using them if a widget is missing. Help and about go through showInfoPanel(), which
 * trades input between a panel and the main panel. Start runs addLoadingAni(), whose last step
 * calls doLoading(); that either replaces the scene or falls back through cancelLoading(). The
 * widget members are plain pointers into the tree under uiRoot.
 */
#include "game/menu/MenuPageScene.h"

#include <array>

#include "engine/actions/tween.h"
#include "engine/armature/armature.h"
#include "engine/assets/assets.h"
#include "engine/assets/frame_cache.h"
#include "engine/core/log.h"
#include "engine/runtime/services.h"
#include "engine/scene/stage.h"
#include "engine/ui/layout_loader.h"
#include "game/audio/SoundManage.h"
#include "game/data/GameData.h"
#include "game/scene/GameScene.h"
#include "game/world/MapManager.h"

namespace {

constexpr std::string_view kLogTag = "game";
constexpr std::string_view kLayoutFile = "ui/MenuPage.json";
constexpr int kMainPanelTag = 206;
constexpr int kStartButtonTag = 208;
constexpr int kHelpButtonTag = 210;
constexpr int kAboutButtonTag = 212;
constexpr int kMoreGameButtonTag = 214;
constexpr int kExitButtonTag = 216;
constexpr int kMusicCheckBoxTag = 219;
constexpr int kAboutPanelTag = 220;
constexpr int kAboutCloseButtonTag = 222;
constexpr int kHelpPanelTag = 534;
constexpr int kHelpCloseButtonTag = 536;
constexpr int kExitPanelTag = 227;
constexpr int kExitGameButtonTag = 229;
constexpr int kExitCloseButtonTag = 231;

constexpr std::string_view kLoadingPicture = "common/loading.png";
constexpr int kLoadingFrontZOrder = 5;
constexpr int kLoadingBackZOrder = 4;
constexpr float kLoadingScale = 2.0f;
// Scaling outlasts fading by 0.1 s (1.3 against 1.2), so the front picture is already invisible
// when the pulse ends and loading starts.
constexpr float kLoadingScaleSeconds = 1.3f;
constexpr float kLoadingFadeSeconds = 1.2f;

constexpr float kPanelPopStartScale = 0.3f;
constexpr float kPanelPopSeconds = 0.3f;

constexpr std::string_view kItemSheet = "common/item.plist";
constexpr std::string_view kHeroArmatureFile = "common/hero.ExportJson";
constexpr float kGameFadeSeconds = 1.0f;

// Parent, tag and kind of the widgets init() looks up. init() doesn't read this list, so a widget
// added or dropped there has to be changed here too, along with the count: one too large leaves
// blank entries at the end.
constexpr std::array<WidgetNeed, 14> kNeeds = {{
    {kLayoutRoot, kMainPanelTag, WidgetKind::Panel},
    {kMainPanelTag, kStartButtonTag, WidgetKind::Button},
    {kMainPanelTag, kHelpButtonTag, WidgetKind::Button},
    {kMainPanelTag, kAboutButtonTag, WidgetKind::Button},
    {kMainPanelTag, kMoreGameButtonTag, WidgetKind::Button},
    {kMainPanelTag, kExitButtonTag, WidgetKind::Button},
    {kMainPanelTag, kMusicCheckBoxTag, WidgetKind::CheckBox},
    {kLayoutRoot, kAboutPanelTag, WidgetKind::Panel},
    {kAboutPanelTag, kAboutCloseButtonTag, WidgetKind::Button},
    {kLayoutRoot, kExitPanelTag, WidgetKind::Panel},
    {kExitPanelTag, kExitCloseButtonTag, WidgetKind::Button},
    {kExitPanelTag, kExitGameButtonTag, WidgetKind::Button},
    {kLayoutRoot, kHelpPanelTag, WidgetKind::Panel},
    {kHelpPanelTag, kHelpCloseButtonTag, WidgetKind::Button},
}};

using Handler = void (MenuPageScene::*)(eng::Widget*, eng::TouchPhase);

// Wraps a member function and its menu in a closure. The menu is captured as a bare pointer, which
// doesn't keep it alive; the bound widgets sit in the tree the menu itself holds as a child.
void bind(MenuPageScene* menu, eng::Widget* widget, Handler handler) {
    widget->setTouchHandler(
        [menu, handler](eng::Widget* s, eng::TouchPhase t) { (menu->*handler)(s, t); });
}

// Calls a static "()V" method of the Java side; one that cannot be found is skipped.
void callJava(std::string_view classPath, std::string_view method) {
    eng::javaBridge().callStaticVoid(classPath, method, kJavaVoidSignature);
}

}  // namespace

eng::Ptr<eng::Scene> MenuPageScene::scene() {
    eng::Ptr<MenuPageScene> layer = create();
    if (!layer) return nullptr;
    eng::Ptr<eng::Scene> scene = eng::Scene::create();
    scene->addChild(layer);
    return scene;
}

eng::Ptr<MenuPageScene> MenuPageScene::create() {
    eng::Ptr<MenuPageScene> layer = eng::make<MenuPageScene>();
    if (!layer->init()) return nullptr;
    return layer;
}

std::span<const WidgetNeed> MenuPageScene::requiredWidgets() { return kNeeds; }

MenuPageScene::MenuPageScene() = default;
MenuPageScene::~MenuPageScene() = default;

bool MenuPageScene::init() {
    SoundManage::getInstance()->playBackground(true);

    eng::Result<eng::Ptr<eng::Widget>> layout = eng::layoutLoader().load(kLayoutFile);
    if (!layout) eng::log::error(kLogTag, layout.error().message);
    LayoutLookup lookup(kLayoutFile, layout ? layout.value().get() : nullptr);
    eng::Widget* root = lookup.root();

    // Each button is sought inside its panel, so a panel's lookup must come ahead of its
    // children's. None of these pointers is dereferenced here until the single failed() test has
    // passed.
    mainPanel = lookup.panel(root, kMainPanelTag);
    startButton = lookup.button(mainPanel, kStartButtonTag);
    helpButton = lookup.button(mainPanel, kHelpButtonTag);
    aboutButton = lookup.button(mainPanel, kAboutButtonTag);
    moreGameButton = lookup.button(mainPanel, kMoreGameButtonTag);
    exitButton = lookup.button(mainPanel, kExitButtonTag);
    musicCheckBox = lookup.checkBox(mainPanel, kMusicCheckBoxTag);
    aboutPanel = lookup.panel(root, kAboutPanelTag);
    aboutCloseButton = lookup.button(aboutPanel, kAboutCloseButtonTag);
    exitPanel = lookup.panel(root, kExitPanelTag);
    exitCloseButton = lookup.button(exitPanel, kExitCloseButtonTag);
    exitGameButton = lookup.button(exitPanel, kExitGameButtonTag);
    helpPanel = lookup.panel(root, kHelpPanelTag);
    helpCloseButton = lookup.button(helpPanel, kHelpCloseButtonTag);
    if (lookup.failed()) return false;

    // The local layout holds the tree only until init() returns; adding the root as a child keeps
    // it, and the pointers taken from it, alive afterwards.
    uiRoot = root;
    addChild(uiRoot);

    mainPanel->setVisible(true);
    bind(this, startButton, &MenuPageScene::doGameStart);
    bind(this, helpButton, &MenuPageScene::doHelp);
    bind(this, aboutButton, &MenuPageScene::doAbout);
    bind(this, moreGameButton, &MenuPageScene::doMoreGame);
    bind(this, exitButton, &MenuPageScene::doExit);
    bind(this, musicCheckBox, &MenuPageScene::doMusic);

    // Selected means sound off.
    musicCheckBox->setSelected(!GameData::getInstance()->getSoundOn());

    aboutPanel->setVisible(false);
    bind(this, aboutCloseButton, &MenuPageScene::doAboutLayerClose);
    exitPanel->setVisible(false);
    helpPanel->setVisible(false);
    bind(this, helpCloseButton, &MenuPageScene::doHelpLayerClose);

    // Both loading sprites stand where the start button stands in the main panel.
    const eng::Vec2 at = startButton->position();
    eng::Ptr<eng::Sprite> front = eng::makeSprite(kLoadingPicture);
    eng::Ptr<eng::Sprite> back = eng::makeSprite(kLoadingPicture);
    if (!front || !back) return false;  // makeSprite logged which picture
    front->setPosition(at);
    front->setVisible(false);
    addChild(front, kLoadingFrontZOrder);
    back->setPosition(at);
    back->setVisible(false);
    addChild(back, kLoadingBackZOrder);
    loadingFront = front;
    loadingBack = back;
    return true;
}

// The listener is registered under this, the same key onExit() uses to remove it. The callback
// holds a bare pointer to the menu, so the two must stay paired.
void MenuPageScene::onEnter() {
    eng::Layer::onEnter();
    eng::Stage::current()->input().addKeyListener(
        this, [this](eng::Key key, bool pressed) { onKey(key, pressed); });
}

// Ignores the release, as one stroke of M would otherwise flip the sound twice. Escape and Back
// only close a panel that is showing; with none open they do nothing.
void MenuPageScene::onKey(eng::Key key, bool pressed) {
    if (!pressed) return;
    if (key == eng::Key::M) {
        // The loading animation hides the switch; the setting stays as it is meanwhile.
        if (musicCheckBox->isVisible()) switchSound();
        return;
    }
    if (key != eng::Key::Escape && key != eng::Key::Back) return;
    if (helpPanel->isVisible()) showHelp(false);
    if (aboutPanel->isVisible()) showAbout(false);
}

void MenuPageScene::onExit() {
    if (eng::Stage* stage = eng::Stage::current()) stage->input().removeListenersFor(this);
    eng::Layer::onExit();
    eng::layoutLoader().releaseCache();
}

void MenuPageScene::doGameStart(eng::Widget*, eng::TouchPhase type) {
    if (type != eng::TouchPhase::Ended) return;
    addLoadingAni();
}

void MenuPageScene::doHelp(eng::Widget*, eng::TouchPhase type) {
    if (type == eng::TouchPhase::Ended) showHelp(true);
}

void MenuPageScene::doAbout(eng::Widget*, eng::TouchPhase type) {
    if (type == eng::TouchPhase::Ended) showAbout(true);
}

void MenuPageScene::doMoreGame(eng::Widget*, eng::TouchPhase type) {
    if (type == eng::TouchPhase::Ended) callJava(kMoreGamesClass, kMoreGamesMethod);
}

void MenuPageScene::doExit(eng::Widget*, eng::TouchPhase type) {
    if (type == eng::TouchPhase::Ended) callJava(kActivityClass, kGameExitMethod);
}

void MenuPageScene::doMusic(eng::Widget*, eng::TouchPhase type) {
    if (type == eng::TouchPhase::Ended) SoundManage::getInstance()->switchSound();
}

// The M key doesn't pass through the check box, so the mark is set here, after the flip: sound now
// on gives false, now off gives true.
void MenuPageScene::switchSound() {
    SoundManage::getInstance()->switchSound();
    musicCheckBox->setSelected(!GameData::getInstance()->getSoundOn());  // selected = sound off
}

void MenuPageScene::doAboutLayerClose(eng::Widget*, eng::TouchPhase type) {
    if (type == eng::TouchPhase::Ended) showAbout(false);
}

void MenuPageScene::doHelpLayerClose(eng::Widget*, eng::TouchPhase type) {
    if (type == eng::TouchPhase::Ended) showHelp(false);
}

namespace {

// Opens or closes one information panel. It and the main panel get opposite enabled states, so
// input belongs to one of them at a time. Opening restarts from scale 0.3, and BackOut overshoots
// slightly past 1.0 before settling; closing is immediate, with no tween.
void showInfoPanel(eng::Panel* panel, eng::Panel* mainPanel, bool show) {
    panel->setVisible(show);
    panel->setEnabled(show);
    mainPanel->setEnabled(!show);
    if (show) {
        panel->setScale(kPanelPopStartScale);
        panel->runAction(eng::eased(eng::scaleTo(kPanelPopSeconds, 1.0f), eng::Ease::BackOut));
    }
}

}  // namespace

void MenuPageScene::showHelp(bool show) { showInfoPanel(helpPanel, mainPanel, show); }

void MenuPageScene::showAbout(bool show) { showInfoPanel(aboutPanel, mainPanel, show); }

// The spawned group lasts as long as its longer member, 1.3 s, and then the sequence calls
// doLoading(). The controls are disabled as well as hidden so that a second tap can't start
// another run. The list has to match the one in cancelLoading(), or a control would stay gone
// after a failed load.
void MenuPageScene::addLoadingAni() {
    for (eng::Widget* control : std::array<eng::Widget*, 6>{
             startButton, helpButton, aboutButton, moreGameButton, exitButton, musicCheckBox}) {
        control->setEnabled(false);
        control->setVisible(false);
    }
    loadingBack->setVisible(true);
    loadingFront->setVisible(true);
    loadingFront->runAction(eng::sequence({
        eng::spawn(
            {eng::scaleTo(kLoadingScaleSeconds, kLoadingScale), eng::fadeOut(kLoadingFadeSeconds)}),
        eng::call([this] { doLoading(); }),
    }));
}

// A sheet or armature that fails to load is logged and the work goes on; only a missing game scene
// ends it. Both caches are filled before the scene is created, because its set-up creates the
// hero.
void MenuPageScene::doLoading() {
    if (eng::Result<void> sheet = eng::frameCache().addSheet(kItemSheet); !sheet)
        eng::log::error(kLogTag, sheet.error().message);
    if (eng::Result<void> hero = eng::armatureCache().addFile(kHeroArmatureFile); !hero)
        eng::log::error(kLogTag, hero.error().message);
    MapManager::getInstance();
    GameData::getInstance();
    eng::Ptr<eng::Scene> game = GameScene::creatGameScene();
    if (!game) {
        eng::log::error(kLogTag, "the game scene could not be built; staying on the menu");
        cancelLoading();
        return;
    }
    eng::Stage::current()->replaceScene(game, kGameFadeSeconds);
}

// Undoes addLoadingAni() so start can be tapped again. The pulse leaves the front sprite at scale
// 2.0 and fully faded; without the resets to 1.0 the next pulse would have nothing to grow or
// fade. The back sprite was only shown, so hiding it is enough.
void MenuPageScene::cancelLoading() {
    for (eng::Widget* control : std::array<eng::Widget*, 6>{
             startButton, helpButton, aboutButton, moreGameButton, exitButton, musicCheckBox}) {
        control->setEnabled(true);
        control->setVisible(true);
    }
    loadingFront->stopAllActions();
    loadingFront->setVisible(false);
    loadingFront->setScale(1.0f);
    loadingFront->setOpacity(1.0f);
    loadingBack->setVisible(false);
}
