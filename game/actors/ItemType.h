// The item kinds, their name table and the record of one item to be placed.
// A world item's node tag is its kind; the hero's node tag is ITEM_HERO.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/core/ref.h"

enum ITEM_TYPE : int {
    ITEM_NULL = 0,
    ITEM_HERO = 1,
    ITEM_SMALLMONEY = 2,
    ITEM_BIGMONEY = 3,
    ITEM_SMALLMONEY1 = 4,
    ITEM_BIGMONEY1 = 5,
    ITEM_DICI1 = 6,
    ITEM_XIANGZI = 7,
    ITEM_TAIZI = 8,
    ITEM_BLUESTAR = 9,
    ITEM_DUNPAI = 10,
    ITEM_XIEZI = 11,
    ITEM_SAN = 12,
    ITEM_CITIE = 13,
    ITEM_POWER = 14,
    ITEM_BLUESTAR2 = 15,
    ITEM_QIQIU = 16,
    ITEM_BULLET = 17,
    ITEM_DEAD = 18,
    ITEM_WUDI = 19,
    ITEM_TIPS = 20,
    ITEM_SKILL = 21,
    ITEM_SKILLSHOWHERO = 22,
    ITEM_SKILLSHOWSCREEN = 23,
    ITEM_GETMONEY = 24,
    ITEM_GETSPEED = 25,
    ITEM_GETFUHUO = 26,
    ITEM_GETTILI = 27,
};

inline constexpr int kItemTypeCount = 28;

inline constexpr std::array<std::string_view, kItemTypeCount> ITEM_NAMES = {
    "null",     "hero",     "smallmoney", "bigmoney", "smallmoney1",   "bigmoney1",
    "dici1",    "xiangzi",  "taizi",      "bluestar", "dunpai",        "xiezi",
    "san",      "citie",    "power",      "bluestar", "qiqiu",         "bullet",
    "dead",     "wudi",     "tips",       "skill",    "skillshowhero", "skillshowscreen",
    "getmoney", "getspeed", "getfuhuo",   "gettili",
};

// True for the four coin kinds (2..5).
constexpr bool isMoneyItem(int kind) { return kind >= ITEM_SMALLMONEY && kind <= ITEM_BIGMONEY1; }

// The four fields an item carries from its record to its world object (a position, its kind
// and its picture's name) with their plain accessors, virtual as both have them. `Base` is the
// engine class the holder is (a reference-counted object, a node).
template <class Base>
class ItemFields : public Base {
public:
    virtual float getPX() const { return px; }
    virtual void setPX(float v) { px = v; }
    virtual float getPY() const { return py; }
    virtual void setPY(float v) { py = v; }
    virtual ITEM_TYPE getItemType() const { return itemType; }
    virtual void setItemType(ITEM_TYPE t) { itemType = t; }
    virtual std::string getImgName() const { return imgName; }
    virtual void setImgName(std::string name) { imgName = std::move(name); }

protected:
    float px = 0;
    float py = 0;
    ITEM_TYPE itemType = ITEM_NULL;
    std::string imgName;
};

// One item to be placed: its lower-left corner, kind and image name, in its producer's
// coordinates. Filled through the setters by map loading, box drops and the hazard burst.
class Item : public ItemFields<eng::Ref> {
public:
    Item() = default;
    ~Item() override = default;
};
