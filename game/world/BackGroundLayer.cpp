#include "game/world/BackGroundLayer.h"

#include <algorithm>

#include "engine/actions/tween.h"
#include "engine/assets/assets.h"
#include "engine/core/log.h"
#include "game/data/GameRules.h"

namespace {

constexpr const char* kBackgroundPicture = "background/background0.png";
// The picture's bands are one screen each.
constexpr float kCentreX = rules::kScreenWidth / 2;
constexpr float kBandHeight = rules::kScreenHeight;
constexpr float kBandCentreY = kBandHeight / 2;
constexpr int kLowerZ = 5;
constexpr int kUpperZ = 6;
// The background moves a fiftieth of the world's distance, over 1.5 s per screen of it.
constexpr float kDriftDivisor = 50;
constexpr float kDriftSecondsPerScreen = 1.5f;

}  // namespace

BackGroundLayer* BackGroundLayer::create() {
    auto layer = eng::make<BackGroundLayer>();
    if (!layer->init()) return nullptr;
    return layer.autorelease();
}

BackGroundLayer::BackGroundLayer() = default;
BackGroundLayer::~BackGroundLayer() = default;

bool BackGroundLayer::init() {
    eng::Ptr<eng::Sprite> start = eng::makeSprite(kBackgroundPicture);
    eng::Ptr<eng::Sprite> odd = eng::makeSprite(kBackgroundPicture);
    eng::Ptr<eng::Sprite> even = eng::makeSprite(kBackgroundPicture);
    if (!start || !odd || !even) {
        eng::log::error("BackGroundLayer", std::string(kBackgroundPicture) + " is required");
        return false;
    }
    // The members are plain pointers: once the local Ptrs go, the sprites rely on being children
    // of this layer.
    bgStart = start.get();
    bgStart->setPosition(kCentreX, kBandCentreY);
    addChild(bgStart, kLowerZ);

    bgOdd = odd.get();
    bgOdd->setPosition(kCentreX, kBandCentreY + bgStart->contentSize().height);
    addChild(bgOdd, kLowerZ);

    bgEven = even.get();
    bgEven->setPosition(kCentreX, bgOdd->position().y + bgOdd->contentSize().height);
    addChild(bgEven, kUpperZ);

    setPause(false);
    return true;
}

void BackGroundLayer::update(float /*dt*/) {
    if (isPause) return;
    const int k = static_cast<int>(-position().y / kBandHeight);
    // The bands stand still in the layer; moving one is leapfrogging it over the other.
    if (k <= 0) {
        bgStart->jumpTo({kCentreX, kBandCentreY});
    } else if (k % 2 == 1) {
        bgOdd->jumpTo({kCentreX, kBandHeight * static_cast<float>(k) + kBandCentreY});
        bgEven->jumpTo({kCentreX, kBandHeight * static_cast<float>(k + 1) + kBandCentreY});
    } else {
        bgEven->jumpTo({kCentreX, kBandHeight * static_cast<float>(k) + kBandCentreY});
        bgOdd->jumpTo({kCentreX, kBandHeight * static_cast<float>(k + 1) + kBandCentreY});
    }
    if (position().y >= 0) setPositionY(0);
}

void BackGroundLayer::setPause(bool p) {
    isPause = p;
    if (p) {
        pause();
    } else {
        resume();
    }
}

void BackGroundLayer::callGroundMoveDown(float distance) {
    stopAllActions();
    const float seconds = distance / kBandHeight * kDriftSecondsPerScreen;
    runAction(eng::eased(eng::moveTo(seconds, {0, position().y - distance / kDriftDivisor}),
                         eng::Ease::SineOut));
}

void BackGroundLayer::callGroundMoveUp(float distance) {
    stopAllActions();
    const float seconds = distance / kBandHeight * kDriftSecondsPerScreen;
    // The drift stops at the start: the update step's cut back to 0 would be undone by the
    // running move on the next frame, leaving the bottom of the view uncovered for the fall.
    const float target = std::min(0.0f, position().y + distance / kDriftDivisor);
    runAction(eng::eased(eng::moveTo(seconds, {0, target}), eng::Ease::SineOut));
}
