/*
 * Runs the count-in as a chain of callbacks. Each picture's tween ends by calling the next step,
 * which removes that picture and then either pops up another or starts the run through the scene.
 * The picture on screen is passed along as the callback's argument, so the layer keeps no pointer
 * to it.
 */
#include "game/screens/GameTipsLayer.h"

#include "engine/actions/tween.h"
#include "engine/assets/assets.h"
#include "game/scene/GameScene.h"
#include "game/screens/ScreenLayer.h"

namespace {

constexpr std::string_view kReadyPicture = "common/ready.png";
constexpr std::string_view kGoPicture = "common/start.png";
constexpr eng::Vec2 kPicturePosition{270, 450};
constexpr float kStartScale = 0.5f;
constexpr float kEndScale = 1.0f;
constexpr float kPopSeconds = 1.5f;
constexpr float kPopPeriod = 0.3f;

}  // namespace

eng::Ptr<GameTipsLayer> GameTipsLayer::create() { return eng::make<GameTipsLayer>(); }

eng::Ptr<GameTipsLayer> GameTipsLayer::creatWithLayer(GameScene* scene) {
    return createScreenLayer<GameTipsLayer>(scene);
}

GameTipsLayer::GameTipsLayer() = default;
GameTipsLayer::~GameTipsLayer() = default;

// The layer takes no widgets from the layout, so this set-up has nothing that can fail.
bool GameTipsLayer::initWithLayer(GameScene* gameScene) {
    scene = gameScene;
    return true;
}

namespace {

// A picture popping from half to full size, then `next` with the picture. A missing picture
// (logged by makeSprite) still takes its 1.5 s, so the run starts all the same.
void popPicture(eng::Node* layer, std::string_view picture, std::function<void(eng::Node*)> next) {
    eng::Ptr<eng::Node> node = eng::makeSprite(picture);
    if (!node) node = eng::Node::create();
    node->setPosition(kPicturePosition);
    layer->addChild(node);
    // Gives the tween its starting point, since scaleTo names only the end scale.
    node->setScale(kStartScale);
    node->runAction(eng::sequence({
        eng::eased(eng::scaleTo(kPopSeconds, kEndScale), eng::Ease::ElasticOut, kPopPeriod),
        eng::callWithNode(std::move(next)),
    }));
}

}  // namespace

// Each call starts a chain of its own and nothing here stops a running one, so overlapping calls
// would start the run twice.
void GameTipsLayer::showGameReady() {
    popPicture(this, kReadyPicture, [this](eng::Node* ready) { hideReadShowGo(ready); });
}

void GameTipsLayer::hideReadShowGo(eng::Node* ready) {
    ready->removeFromParent();
    popPicture(this, kGoPicture, [this](eng::Node* go) { hideGoDoGameStart(go); });
}

void GameTipsLayer::hideGoDoGameStart(eng::Node* go) {
    go->removeFromParent();
    scene->doGameStart();
}
