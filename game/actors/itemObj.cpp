/*
 * Turns an item record into a node with a picture and a body, and moves it by actions or the
 * magnet. initWithItem builds it and initAgainAt reuses it for the same kind at another corner.
 * addToGround starts the per-frame update and reMoveFormGround ends it; in between, update moves
 * the item only while isAutoMoving is set. Bursts and pops clear couldBeGet and give it back
 * through doMoveEnd when the motion ends.
 */
#include "game/actors/itemObj.h"

#include <cmath>

#include "engine/actions/tween.h"
#include "engine/assets/assets.h"
#include "engine/core/portable_math.h"
#include "engine/physics/physics_body.h"
#include "game/actors/Hero.h"
#include "game/data/GameData.h"
#include "game/data/GameRules.h"
#include "game/scene/GameScene.h"
#include "game/world/GroundManage.h"

namespace {

// The same bit as the hero's body mask, which lets the two bodies meet.
constexpr std::uint32_t kItemBodyMask = 0x1;
// The game computes in float; the rules give fractional times in double.
constexpr float kCircleMoveSeconds = rules::kBurstSeconds;
constexpr float kScaleAppSeconds = rules::kBoxDropGrowSeconds;
// A box's power-up pops in from this scale to 1.0 (every other item stays at the rules' scale).
constexpr float kScaleAppStart = 0.3f;
constexpr float kScaleAppEnd = 1.0f;

}  // namespace

ItemObj::ItemObj() = default;
ItemObj::~ItemObj() = default;

// The caller gets a plain pointer and must attach the object or take a reference before the
// autorelease pool drains.
ItemObj* ItemObj::creatObj(Item* item) {
    auto obj = eng::make<ItemObj>();
    if (item == nullptr || !obj->initWithItem(item)) return nullptr;
    return obj.autorelease();
}

bool ItemObj::initWithItem(Item* item) {
    setScale(rules::kItemScale);
    px = item->getPX();
    py = item->getPY();
    itemType = item->getItemType();
    imgName = item->getImgName();
    setTag(itemType);

    // An item of no known kind shows nothing and has no body.
    if (itemType != ITEM_NULL && !imgName.empty()) {
        eng::Ptr<eng::Sprite> sprite = eng::makeSprite(imgName + ".png");
        // Without a sprite the set-up still succeeds: imgSize stays zero, the corner is used as
        // the position and initBody makes no body.
        if (sprite) {
            img = sprite.get();
            img->setPosition(0, 0);
            addChild(img);
            imgSize = img->contentSize();
        }
    }

    // From the lower-left corner to the centre: corner (100, 200) with a 40 x 60 picture gives
    // (120, 230). The size is the unscaled one.
    px += imgSize.width / 2;
    py += imgSize.height / 2;
    setPosition(px, py);

    initBody();
    reSetAddToGround();
    return true;
}

// Kind, picture, size and body are kept, which is why the object can only stand in for a record of
// its own kind.
void ItemObj::initAgainAt(eng::Vec2 corner) {
    setScale(rules::kItemScale);
    px = corner.x + imgSize.width / 2;
    py = corner.y + imgSize.height / 2;
    setPosition(px, py);
    reSetAddToGround();
    couldBeGet = false;
    autoMoveTarget = {};
    curLayerForm = nullptr;
}

void ItemObj::initBody() {
    if (img == nullptr) return;
    eng::BodyDef def;
    def.shape = eng::BodyShape::EdgeBox;
    def.size = imgSize;
    def.edgeWidth = rules::kItemEdgeWidth;
    def.categoryMask = kItemBodyMask;
    def.collisionMask = kItemBodyMask;
    def.contactTestMask = kItemBodyMask;
    // Its place is set by actions and by update, not by the simulation.
    def.dynamic = false;
    setBody(eng::PhysicsBody::create(def));
}

// Makes the item collectable and puts it back at px, py. Called during a burst or pop, it would
// set couldBeGet before the motion ends.
void ItemObj::initObj() {
    couldBeGet = true;
    dead = false;
    setVisible(true);
    hasAddToGround = false;
    isAutoMoving = false;
    setPosition(px, py);
}

void ItemObj::addToGround() {
    hasAddToGround = true;
    setVisible(true);
    scheduleUpdate();
}

void ItemObj::reMoveFormGround() {
    setVisible(false);
    // The flags are cleared and the update unscheduled first, so the item is already out of play
    // when it leaves its parent.
    isAutoMoving = false;
    hasAddToGround = false;
    unscheduleUpdate();
    // Detaching may drop the last owner, so keep this object alive until we return.
    eng::Ptr<ItemObj> keep(this);
    removeFromParent();
}

void ItemObj::reSetAddToGround() {
    dead = false;
    setVisible(true);
    hasAddToGround = false;
    isAutoMoving = false;
}

void ItemObj::doMoneyCircleMove(eng::Vec2 target) {
    couldBeGet = false;
    // Cannot be collected on the way; doMoveEnd allows it on arrival.
    runAction(eng::sequence(
        {eng::moveTo(kCircleMoveSeconds, target), eng::call([this] { doMoveEnd(); })}));
}

void ItemObj::scaleApp() {
    couldBeGet = false;
    setScale(kScaleAppStart);
    runAction(eng::sequence(
        {eng::scaleTo(kScaleAppSeconds, kScaleAppEnd), eng::call([this] { doMoveEnd(); })}));
}

void ItemObj::doMoveEnd() { couldBeGet = true; }

eng::Vec2 ItemObj::getPostionInScreen() const {
    // An item that is not attached reports (0, 0), which a caller cannot tell from a real position
    // there.
    if (!hasAddToGround) return {0, 0};
    const eng::Vec2 p = position();
    // World height less the climbed height: y 1500 at a curHeight of 1200 is 300 on the screen.
    return {p.x, p.y - static_cast<float>(GameData::getInstance()->curHeight)};
}

void ItemObj::update(float /*dt*/) {
    if (!hasAddToGround || !isVisible() || !isAutoMoving || parent() == nullptr) return;
    GameScene* scene = GameScene::getInstance();
    if (scene == nullptr || scene->getGroundManage() == nullptr || scene->getCurHero() == nullptr)
        return;
    const eng::Vec2 layer = scene->getGroundManage()->getItemGround()->position();
    const eng::Vec2 hero = scene->getCurHero()->position();
    // Brings the hero's height into the layer's coordinates: with the layer at y -1000 and the
    // hero at 300, the target is at 1300.
    const eng::Vec2 target{layer.x + hero.x, hero.y - layer.y};
    autoMoveTarget = target;
    const eng::Vec2 p = position();
    // Steps a fixed length towards the target whatever dt is: for an offset of (30, 40), a step of
    // 10 would move the item by (6, 8). The target is worked out anew in each call, so the item
    // follows a moving hero.
    const float a = eng::portable::atan2(target.y - p.y, target.x - p.x);
    setPosition(p.x + rules::kMagnetStep * eng::portable::cos(a),
                p.y + rules::kMagnetStep * eng::portable::sin(a));
}
