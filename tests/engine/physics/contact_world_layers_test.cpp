// Items kept in their layer's space: what the world reports must not depend on where the index
// placed them. The scenes are checked against every pair tested on world rectangles.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "engine/physics/physics_scene.h"
#include "engine/scene/stage.h"
#include "tests/support/alloc_counter.h"

namespace eng {
namespace {

constexpr int kHeroTag = 1;

BodyDef boxDef(Size s) {
    BodyDef d;
    d.shape = BodyShape::Box;
    d.size = s;
    d.categoryMask = d.collisionMask = d.contactTestMask = 0x1;
    return d;
}

BodyDef edgeDef(Size s, float edgeWidth = 1) {
    BodyDef d = boxDef(s);
    d.shape = BodyShape::EdgeBox;
    d.edgeWidth = edgeWidth;
    return d;
}

Rect grown(const Rect& r, float d) {
    return {r.minX() - d, r.minY() - d, r.size.width + 2 * d, r.size.height + 2 * d};
}

// The rule of an edge box against a solid box, on world rectangles.
bool boxTouchesEdgeBox(const Rect& box, const Rect& edge, float w) {
    const Rect inner = grown(edge, -w / 2);
    const bool inside = box.minX() > inner.minX() && box.maxX() < inner.maxX() &&
                        box.minY() > inner.minY() && box.maxY() < inner.maxY();
    return box.intersects(grown(edge, w / 2)) && !inside;
}

struct LayerScene : ::testing::Test {
    Stage stage;
    Ptr<PhysicsScene> scene = PhysicsScene::create();
    Ptr<Node> layer = Node::create();
    Node* hero = nullptr;
    std::vector<Node*> items;  // in the order they joined
    std::vector<int> begins;   // item tags in report order
    std::function<void(const Contact&)> onBegin;

    void SetUp() override {
        stage.runWithScene(scene);
        layer->setAnchor({0, 0});
        scene->addChild(layer);
        scene->world().addContactListener(scene, [this](const Contact& c) {
            EXPECT_EQ(c.nodeB()->tag(), kHeroTag);
            begins.push_back(c.nodeA()->tag());
            if (onBegin) onBegin(c);
            return false;
        });
    }
    Node* addItem(int tag, Vec2 pos, Size size, float edgeWidth = 1) {
        auto n = Node::create();
        n->setTag(tag);
        n->setPosition(pos);
        n->setBody(PhysicsBody::create(edgeDef(size, edgeWidth)));
        layer->addChild(n);
        items.push_back(n.get());
        return n.get();
    }
    void addHero(Vec2 pos, Size size) {
        auto n = Node::create();
        n->setTag(kHeroTag);
        n->setPosition(pos);
        n->setBody(PhysicsBody::create(boxDef(size)));
        scene->addChild(n);
        hero = n.get();
    }
    static Rect rectOf(const Node* n) { return static_cast<PhysicsBody*>(n->body())->worldRect(); }
    // Tags of the items touching the hero now, tested one by one on world rectangles.
    std::set<int> touchingNow() const {
        std::set<int> out;
        const Rect h = rectOf(hero);
        for (const Node* n : items) {
            if (!n->isRunning()) continue;
            const auto* b = static_cast<const PhysicsBody*>(n->body());
            if (boxTouchesEdgeBox(h, rectOf(n), b->def().edgeWidth)) out.insert(n->tag());
        }
        return out;
    }
    // Steps once; checks that the begins are the items that started touching, in item order.
    void stepAndCheck(std::set<int>& before, int frame) {
        begins.clear();
        const std::set<int> now = touchingNow();
        stage.stepFrame();
        std::vector<int> expected;
        for (const Node* n : items)
            if (n->isRunning() && now.count(n->tag()) && !before.count(n->tag()))
                expected.push_back(n->tag());
        ASSERT_EQ(begins, expected) << "frame " << frame;
        before = now;
    }
};

// A long scroll over a column of items, some of them packed at the same heights, with the layer
// scaled or mirrored, items moved in the layer, turned, taken out and put back between steps.
// An item put back is a new body: it begins afresh with whatever it touches then.
TEST_F(LayerScene, ReportsWhatWorldRectanglesTouchWhileTheLayerScrolls) {
    struct Case {
        Vec2 layerScale;
        float edgeWidth;
    };
    const Case cases[] = {{{1, 1}, 1}, {{0.5f, 2}, 3}, {{-1, 1}, 1}, {{1, -0.75f}, 6}};
    // Each seed lays out and moves the items its own way; these put back touching items too.
    const unsigned seeds[] = {7, 2, 3, 8, 13};
    int backWhileTouching = 0;
    for (unsigned seed : seeds)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", scale " << c.layerScale.x
                                            << "," << c.layerScale.y);
            layer->removeAllChildren();
            items.clear();
            if (hero) hero->removeFromParent();
            layer->setScale(c.layerScale.x, c.layerScale.y);
            layer->setPosition({c.layerScale.x < 0 ? 540.0f : 0.0f, 0});
            std::mt19937 rng(seed);
            std::uniform_int_distribution<int> x(0, 540), size(8, 120);
            int tag = 100;
            for (int row = 0; row < 150; ++row) {
                // Every tenth row is a crowd of items at one height.
                const int count = row % 10 == 0 ? 25 : 3;
                for (int k = 0; k < count; ++k)
                    addItem(tag++, {static_cast<float>(x(rng)), row * 37.0f},
                            {static_cast<float>(size(rng)), static_cast<float>(size(rng))},
                            c.edgeWidth);
            }
            addHero({270, 300}, {50, 60});
            std::set<int> before;
            std::uniform_int_distribution<int> pick(0, static_cast<int>(items.size()) - 1);
            for (int f = 0; f < 1500; ++f) {
                layer->setPositionY(layer->position().y - 3.5f * std::fabs(c.layerScale.y) *
                                                              (c.layerScale.y < 0 ? -1.0f : 1.0f));
                hero->setPosition({270 + 200 * std::sin(f * 0.05f), 300 + 40 * std::sin(f * 0.3f)});
                if (f % 7 == 0) {  // an item pulled across the layer, as the magnet does
                    Node* n = items[static_cast<std::size_t>(pick(rng))];
                    const Vec2 to = layer->toLocal(hero->position());
                    n->setPosition(n->position() + (to - n->position()) * 0.5f);
                }
                if (f % 11 == 0) items[static_cast<std::size_t>(pick(rng))]->setScale(1.5f);
                if (f % 13 == 0) {  // turned, then back upright
                    Node* n = items[static_cast<std::size_t>(pick(rng))];
                    n->setRotation(n->rotation() == 0 ? 90.0f : 0.0f);
                }
                if (f % 17 == 0) {  // out and back in: it joins the end of the list
                    Node* n = items[static_cast<std::size_t>(pick(rng))];
                    Ptr<Node> keep(n);
                    n->removeFromParent();
                    std::erase(items, n);
                    layer->addChild(n);
                    items.push_back(n);
                    backWhileTouching += before.erase(n->tag()) > 0 ? 1 : 0;
                }
                stepAndCheck(before, f);
                if (HasFatalFailure()) return;
            }
        }
    EXPECT_GT(backWhileTouching, 0);
}

// Sized for what comes: a crowd comes down over the hero (every item touching it at once),
// items move in the layer, some leave, and a callback puts others in.
TEST_F(LayerScene, AReservedWorldStepsWithoutTheHeap) {
    constexpr int kItems = 200;
    scene->world().reserve(kItems + 40);
    layer->reserveChildren(kItems + 40);
    for (int i = 0; i < kItems; ++i)
        addItem(100 + i, {static_cast<float>(200 + (i * 7) % 140), 600}, {60, 60});
    addHero({270, 100}, {100, 100});
    std::vector<Ptr<Node>> spare;
    for (int i = 0; i < 20; ++i) {
        auto n = Node::create();
        n->setTag(1000 + i);
        n->setPosition({270, 600});
        n->setBody(PhysicsBody::create(edgeDef({30, 30})));
        spare.push_back(n);
    }
    std::size_t nextSpare = 0;
    onBegin = [&](const Contact&) {
        if (nextSpare < spare.size()) layer->addChild(spare[nextSpare++]);
    };
    begins.reserve(4 * kItems);
    stage.stepFrame();  // the items join
    begins.clear();
    test::setCountingAllocations(true);
    for (int f = 1; f <= 40; ++f) {
        layer->setPositionY(-15.0f * static_cast<float>(f));
        items[static_cast<std::size_t>(f)]->setPositionX(items[0]->position().x + 3);
        if (f % 10 == 0) items[static_cast<std::size_t>(f) + 50]->removeFromParent(false);
        stage.stepFrame();
    }
    test::setCountingAllocations(false);
    EXPECT_EQ(test::allocationsCounted(), 0);
    EXPECT_GE(begins.size(), static_cast<std::size_t>(kItems));
    EXPECT_EQ(nextSpare, spare.size());
}

// The scroll of the game's layouts: an item that falls below the hero goes back up by the
// layout's height (a wrap), now and then one is sent far off and brought back next to the hero.
TEST_F(LayerScene, ItemsWrappingOrSentFarOffAreFoundWhereTheyAre) {
    constexpr float kLayout = 2400;
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> x(0, 540), size(10, 90);
    for (int i = 0; i < 80; ++i)
        addItem(100 + i, {static_cast<float>(x(rng)), static_cast<float>(i) * kLayout / 80},
                {static_cast<float>(size(rng)), static_cast<float>(size(rng))}, 2);
    addHero({270, 300}, {60, 60});
    const float farOff[] = {1e5f, -3e5f, 4e7f, 1e30f};
    std::uniform_int_distribution<int> pick(0, static_cast<int>(items.size()) - 1);
    std::set<int> before;
    for (int f = 0; f < 3000; ++f) {
        layer->setPositionY(-4.0f * static_cast<float>(f));
        hero->setPositionX(270 + 220 * std::sin(static_cast<float>(f) * 0.02f));
        for (Node* n : items)
            if (layer->toWorld(n->position()).y < -200) n->setPositionY(n->position().y + kLayout);
        if (f % 50 == 0) {
            Node* n = items[static_cast<std::size_t>(pick(rng))];
            n->setPositionY(farOff[(f / 50) % 4]);
        } else if (f % 50 == 1) {
            Node* n = items[static_cast<std::size_t>(pick(rng))];
            n->setPosition(layer->toLocal(hero->position()) + Vec2{10, 5});
        }
        stepAndCheck(before, f);
        if (HasFatalFailure()) return;
    }
}

TEST_F(LayerScene, ManyItemsAtOneHeightAreReportedInTheOrderTheyJoined) {
    for (int i = 0; i < 400; ++i)
        addItem(100 + i, {static_cast<float>((i * 37) % 540), 500}, {30, 30});
    addHero({270, 100}, {40, 40});
    std::set<int> before;
    for (int f = 0; f < 30; ++f) {
        layer->setPositionY(-15.0f * static_cast<float>(f));  // the row comes down over the hero
        stepAndCheck(before, f);
    }
    EXPECT_FALSE(before.empty());
}

// Inside a callback the game hides the item, drops another in the layer at the hero and takes
// a third out: the new one counts from the next step, the removed one never again.
TEST_F(LayerScene, ItemsAddedAndRemovedInACallbackTakeEffectFromTheNextStep) {
    Node* first = addItem(10, {270, 200}, {40, 40});
    Node* doomed = addItem(11, {270, 205}, {40, 40});
    addHero({270, 0}, {40, 40});
    Node* added = nullptr;
    onBegin = [&](const Contact& c) {
        if (c.nodeA() != first || added) return;
        Ptr<Node> keep(doomed);
        doomed->removeFromParent();
        added = addItem(12, layer->toLocal(hero->position()), {30, 30});
    };
    layer->setPositionY(-190);
    stage.stepFrame();
    EXPECT_EQ(begins, (std::vector<int>{10}));
    ASSERT_NE(added, nullptr);
    begins.clear();
    stage.stepFrame();
    EXPECT_EQ(begins, (std::vector<int>{12}));
    layer->setPositionY(-400);
    stage.stepFrame();
    layer->setPositionY(-190);
    begins.clear();
    stage.stepFrame();
    EXPECT_EQ(begins, (std::vector<int>{10, 12}));  // the removed one is gone for good
}

}  // namespace
}  // namespace eng
