// ItemObj: the world object of one item. Shows the item's picture (frame imgName + ".png"),
// carries a static edge-box body of the picture's size, and keeps the flags by which the
// ground manager places, attaches and removes it and contact resolution takes it. Moves only
// when the magnet pulls it, when it bursts out of a hazard and when it pops out of a box.
#pragma once

#include <string>

#include "engine/core/math.h"
#include "engine/scene/node.h"
#include "game/actors/ItemType.h"

namespace eng {
class Sprite;
}

class GroundManage;

class ItemObj final : public ItemFields<eng::Node> {
public:
    // A new object built from item, parked in the autorelease pool (null only on failure).
    static ItemObj* creatObj(Item* item);

    ItemObj();
    ~ItemObj() override;

    bool initWithItem(Item* item);
    // Back to what initWithItem made of a record of the same kind with its lower-left corner
    // at `corner`, for an object that has left play (off its layer, its motions stopped).
    void initAgainAt(eng::Vec2 corner);
    void initBody();

    void initObj();
    void addToGround();
    void setCurLayerForm(GroundManage* g) { curLayerForm = g; }
    GroundManage* getCurLayerForm() const { return curLayerForm; }
    void reMoveFormGround();
    void reSetAddToGround();

    void doMoneyCircleMove(eng::Vec2 target);
    void scaleApp();
    void doMoveEnd();
    eng::Vec2 getPostionInScreen() const;

    // The magnet pull, once per frame while attached.
    void update(float dt) override;

    virtual bool getIsAutoMoving() const { return isAutoMoving; }
    virtual void setIsAutoMoving(bool v) { isAutoMoving = v; }
    virtual bool getHasAddToGround() const { return hasAddToGround; }
    virtual void setHasAddToGround(bool v) { hasAddToGround = v; }
    virtual bool getDead() const { return dead; }
    virtual void setDead(bool v) { dead = v; }
    virtual bool getCouldBeGet() const { return couldBeGet; }
    virtual void setCouldBeGet(bool v) { couldBeGet = v; }

    eng::Vec2 getAutoMoveTarget() const { return autoMoveTarget; }
    eng::Size getImgSize() const { return imgSize; }
    eng::Sprite* getImg() const { return img; }

private:
    bool isAutoMoving = false;
    bool hasAddToGround = false;
    bool dead = false;
    bool couldBeGet = false;
    eng::Vec2 autoMoveTarget;
    GroundManage* curLayerForm = nullptr;
    eng::Sprite* img = nullptr;
    eng::Size imgSize;
};
