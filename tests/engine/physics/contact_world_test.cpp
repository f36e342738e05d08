/*
 * Checks how a physics world pairs boxes and reports their contacts, one frame step at a time. A
 * test places nodes with bodies in the scene, moves them and calls stepFrame, during which
 * touching pairs are found and the listeners run. The fixture's listener logs a begin as a pair of
 * tags and counts separations, so the tests compare those records. Boxes are centred on their
 * nodes unless the body has an offset. A move counts once a step has seen it, which is why the
 * tests step between moves.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/physics/physics_scene.h"
#include "engine/scene/stage.h"

namespace eng {
namespace {

// The three masks share one bit, so masks never keep two of these bodies apart; a test that wants
// a mismatch changes them itself.
BodyDef boxDef(Size s) {
    BodyDef d;
    d.shape = BodyShape::Box;
    d.size = s;
    d.categoryMask = d.collisionMask = d.contactTestMask = 0x1;
    return d;
}

BodyDef edgeDef(Size s) {
    BodyDef d = boxDef(s);
    d.shape = BodyShape::EdgeBox;
    return d;
}

struct ContactWorldTest : ::testing::Test {
    Stage stage;
    Ptr<PhysicsScene> scene = PhysicsScene::create();
    std::vector<std::pair<int, int>> begins;  // tags of (first, second)
    int separations = 0;
    // What the begin listener returns: with true the end of the contact raises a separation, with
    // false it passes in silence.
    bool answer = false;

    void SetUp() override {
        stage.runWithScene(scene);
        scene->world().addContactListener(
            scene,
            [this](const Contact& c) {
                begins.emplace_back(c.nodeA()->tag(), c.nodeB()->tag());
                return answer;
            },
            [this](const Contact&) { ++separations; });
    }
    Node* add(int tag, Vec2 pos, const BodyDef& def) {
        auto n = Node::create();
        n->setTag(tag);
        n->setPosition(pos);
        n->setBody(PhysicsBody::create(def));
        scene->addChild(n);
        return n.get();
    }
};

TEST_F(ContactWorldTest, OneBeginPerTouchAndAgainOnlyAfterSeparating) {
    Node* hero = add(1, {0, 0}, boxDef({20, 20}));
    add(7, {100, 0}, edgeDef({40, 40}));
    stage.stepFrame();
    EXPECT_TRUE(begins.empty());
    hero->setPosition({85, 0});  // overlaps the left edge
    stage.stepFrame();
    // This step sees the same overlap, the hero at 75 to 95 across the edge at 80, and must add no
    // begin.
    stage.stepFrame();
    ASSERT_EQ(begins.size(), 1u);
    EXPECT_EQ(begins[0], std::make_pair(7, 1));  // the edge box comes first
    hero->setPosition({0, 0});
    stage.stepFrame();
    hero->setPosition({85, 0});
    stage.stepFrame();
    EXPECT_EQ(begins.size(), 2u);
}

TEST_F(ContactWorldTest, EdgeBoxIsAnOutline) {
    struct Case {
        Vec2 heroPos;
        Size heroSize;
        bool touches;
    };
    // The item spans 50 to 150 on both axes. A hero 10 wide at 149 spans 144 to 154 and crosses
    // 150; at 160 it starts at 155 and misses. At height 155 its lower side lies exactly on 150,
    // which counts as a touch.
    const Case cases[] = {
        {{100, 100}, {10, 10}, false},   // strictly inside a 100x100 edge box, clear of the edges
        {{100, 100}, {200, 200}, true},  // covers it
        {{149, 100}, {10, 10}, true},    // across the right edge
        {{160, 100}, {10, 10}, false},   // outside
        {{100, 155}, {10, 10}, true},    // touching the top edge from above
    };
    for (const Case& c : cases) {
        begins.clear();
        Node* hero = add(1, c.heroPos, boxDef(c.heroSize));
        Node* item = add(7, {100, 100}, edgeDef({100, 100}));
        stage.stepFrame();
        EXPECT_EQ(!begins.empty(), c.touches) << c.heroPos.x << "," << c.heroPos.y;
        hero->removeFromParent();
        item->removeFromParent();
    }
}

TEST_F(ContactWorldTest, StaticPairsAndMaskMismatchesNeverTouch) {
    add(7, {0, 0}, edgeDef({50, 50}));
    add(8, {0, 0}, edgeDef({50, 50}));
    // It has the place and size of the edge boxes, so the masks alone keep it from touching them.
    // The two edge boxes share a mask but are both static, so they make no pair.
    BodyDef other = boxDef({50, 50});
    other.categoryMask = other.contactTestMask = 0x2;
    add(1, {0, 0}, other);
    stage.stepFrame();
    EXPECT_TRUE(begins.empty());
}

TEST_F(ContactWorldTest, BodiesAddedInACallbackJoinFromTheNextStep) {
    add(1, {0, 0}, boxDef({20, 20}));
    add(7, {0, 30}, edgeDef({60, 60}));  // the hero crosses its lower edge
    scene->world().addContactListener(scene, [this](const Contact& c) {
        // The test on tag 7 stops the new body's own begin from adding yet another one.
        if (c.nodeA()->tag() == 7) add(9, {0, 0}, edgeDef({20, 20}));
        return false;
    });
    stage.stepFrame();
    // Both listeners saw the first contact; the new body's contact was not reported yet.
    EXPECT_EQ(begins.size(), 1u);
    stage.stepFrame();
    ASSERT_EQ(begins.size(), 2u);
    EXPECT_EQ(begins[1].first, 9);
}

TEST_F(ContactWorldTest, RejectedContactsRaiseNoSeparation) {
    Node* hero = add(1, {0, 0}, boxDef({20, 20}));
    add(7, {15, 0}, edgeDef({20, 20}));
    stage.stepFrame();
    hero->setPosition({-100, 0});
    stage.stepFrame();
    // The fixture answered false at the begin, so this parting is not counted; the next round
    // answers true and is.
    EXPECT_EQ(separations, 0);
    answer = true;
    hero->setPosition({0, 0});
    stage.stepFrame();
    hero->setPosition({-100, 0});
    stage.stepFrame();
    EXPECT_EQ(separations, 1);
}

TEST_F(ContactWorldTest, BodiesFollowTheirNodesWorldTransformAndLeaveWithThem) {
    auto layer = Node::create();
    layer->setAnchor({0, 0});
    scene->addChild(layer);
    auto item = Node::create();
    item->setTag(7);
    item->setBody(PhysicsBody::create(edgeDef({50, 50})));
    item->setPosition({0, 500});
    item->setScale(0.8f);
    layer->addChild(item);
    add(1, {0, 0}, boxDef({20, 20}));
    stage.stepFrame();
    EXPECT_TRUE(begins.empty());
    // 500 - 490 puts the item at height 10; scaled to 40 it spans -10 to 30, so its lower edge
    // meets the hero's -10 to 10.
    layer->setPosition({0, -490});  // the item comes down onto the hero
    stage.stepFrame();
    EXPECT_EQ(begins.size(), 1u);
    EXPECT_NEAR(static_cast<PhysicsBody*>(item->body())->worldRect().size.width, 40, 1e-4);
    EXPECT_EQ(scene->world().bodyCount(), 2u);
    item->removeFromParent();
    EXPECT_EQ(scene->world().bodyCount(), 1u);
}

TEST_F(ContactWorldTest, ATurnedNodeCarriesItsBodysOffsetRoundAmongUnturnedOnes) {
    // The body sits 30 points right of its node; half a turn puts it 30 points left. The box
    // keeps its axis-aligned size (turns are not applied to the shape).
    struct Case {
        float rotation;
        std::vector<std::pair<int, int>> begins;
    };
    // An offset of 30 turned by 180 degrees lands on -30, at item 7; 0 and 360 leave it at 30, at
    // item 8.
    const Case cases[] = {{0, {{8, 1}}}, {180, {{7, 1}}}, {360, {{8, 1}}}};
    BodyDef hero = boxDef({10, 10});
    hero.offset = {30, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        begins.clear();
        Node* left = add(7, {-30, 0}, edgeDef({10, 10}));
        Node* turned = add(1, {0, 0}, hero);
        Node* right = add(8, {30, 0}, edgeDef({10, 10}));
        turned->setRotation(c.rotation);
        stage.stepFrame();
        EXPECT_EQ(begins, c.begins);
        EXPECT_NEAR(static_cast<PhysicsBody*>(turned->body())->worldRect().size.width, 10, 1e-4);
        for (Node* n : {left, turned, right}) n->removeFromParent();
    }
}

// Bodies leaving and joining between steps shift the others in the world's list; the moving
// ones are still the ones tested.
TEST_F(ContactWorldTest, MoversStayTrackedAsBodiesComeAndGo) {
    Node* first = add(7, {500, 0}, edgeDef({20, 20}));
    Node* hero = add(1, {0, 0}, boxDef({20, 20}));
    add(8, {300, 0}, edgeDef({20, 20}));
    stage.stepFrame();
    first->removeFromParent();  // the hero moves up the list
    stage.stepFrame();
    hero->setPosition({300, 10});
    stage.stepFrame();
    ASSERT_EQ(begins, (std::vector<std::pair<int, int>>{{8, 1}}));
    Node* other = add(2, {0, 0}, boxDef({20, 20}));
    stage.stepFrame();
    other->setPosition({305, 10});
    stage.stepFrame();
    // The list now reads 1, 8, 2, so the newcomer's contact with 1 comes before the one with 8.
    // The leading {8, 1} is from the earlier move and is not repeated.
    const std::vector<std::pair<int, int>> expected = {{8, 1}, {1, 2}, {8, 2}};
    EXPECT_EQ(begins, expected);
}

TEST_F(ContactWorldTest, EveryTouchingPairIsReportedOnceInBodyOrder) {
    // Two moving boxes over one another and two edge boxes under both, added in this order.
    add(1, {0, 0}, boxDef({20, 20}));
    add(7, {0, 10}, edgeDef({20, 20}));
    add(2, {5, 0}, boxDef({20, 20}));
    add(8, {0, -10}, edgeDef({20, 20}));
    stage.stepFrame();
    // Pairs follow places in the list: 1 with 7, 2 and 8, then 7 with 2, then 2 with 8. An edge
    // box is named first even if it joined later, which turns 1 with 7 into {7, 1}. 7 and 8 are
    // both edge boxes and make no pair.
    const std::vector<std::pair<int, int>> expected = {{7, 1}, {1, 2}, {8, 1}, {7, 2}, {8, 2}};
    EXPECT_EQ(begins, expected);
    stage.stepFrame();
    EXPECT_EQ(begins.size(), expected.size());
}

TEST_F(ContactWorldTest, ABodyPutBackByACallbackWaitsForTheNextStep) {
    add(1, {0, 0}, boxDef({20, 20}));
    Node* first = add(7, {0, 10}, edgeDef({20, 20}));
    Node* second = add(8, {0, -10}, edgeDef({20, 20}));
    scene->world().addContactListener(scene, [&](const Contact& c) {
        if (c.nodeA() == first) {
            // Keeps the node alive between leaving the scene and being added again.
            Ptr<Node> keep(second);
            second->removeFromParent();
            scene->addChild(second);
        }
        return true;
    });
    stage.stepFrame();
    // Item 8 overlaps the hero too, but its body joined again during this step, so its begin waits
    // for the next one.
    ASSERT_EQ(begins.size(), 1u);
    EXPECT_EQ(begins[0].first, 7);
    stage.stepFrame();
    ASSERT_EQ(begins.size(), 2u);
    EXPECT_EQ(begins[1].first, 8);
}

}  // namespace
}  // namespace eng
