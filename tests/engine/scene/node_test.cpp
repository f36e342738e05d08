/*
 * Checks trees of nodes: child order, parent links, world transforms, visibility, and the enter,
 * finish and exit calls. Each test constructs its Stage before any node, so the stage outlives the
 * trees built under it. Trees grow through addChild; a test that needs running nodes hangs its
 * tree under a Scene and hands that to runWithScene. Counting turns the life-cycle callbacks into
 * counters and can change its siblings in the middle of a walk.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/node.h"
#include "engine/scene/stage.h"

namespace eng {
namespace {

std::vector<int> tagsOf(const Node& n) {
    std::vector<int> out;
    for (auto& c : n.children()) out.push_back(c->tag());
    return out;
}

TEST(Node, ChildrenSortByZThenInsertion) {
    Stage stage;
    auto root = Node::create();
    const int z[] = {5, 0, 5, -1, 0};
    // The tag is the insertion index, so z -1 puts tag 3 first, the two zeros give 1 then 4, and
    // the two fives give 0 then 2.
    for (int i = 0; i < 5; ++i) root->addChild(Node::create(), z[i], i);
    EXPECT_EQ(tagsOf(*root), (std::vector<int>{3, 1, 4, 0, 2}));
    root->childByTag(1)->setZOrder(5);  // goes last among equal z
    EXPECT_EQ(tagsOf(*root), (std::vector<int>{3, 4, 0, 2, 1}));
    EXPECT_EQ(root->childByTag(4)->parent(), root.get());
    EXPECT_EQ(root->childByTag(9), nullptr);
}

TEST(Node, ChildWithAParentIsNotAddedTwice) {
    Stage stage;
    auto a = Node::create();
    auto b = Node::create();
    auto c = Node::create();
    a->addChild(c);
    // Adding a child that already has a parent leaves it where it is; a move takes
    // removeFromParent first, as below.
    b->addChild(c);
    EXPECT_EQ(c->parent(), a.get());
    EXPECT_EQ(b->childCount(), 0u);
    c->removeFromParent();
    b->addChild(c);
    EXPECT_EQ(c->parent(), b.get());
}

TEST(Node, WorldTransformComposesAnchorScaleRotation) {
    Stage stage;
    auto parent = Node::create();
    // With its anchor at (0, 0), the parent maps a local point p to p * 2 + (100, 50).
    parent->setAnchor({0, 0});
    parent->setPosition({100, 50});
    parent->setScale(2.0f);
    auto child = Node::create();
    child->setContentSize({10, 20});
    child->setAnchor({0.5f, 0.5f});
    child->setPosition({10, 10});
    parent->addChild(child);
    // The child's centre sits at its position in the parent: (10, 10) * 2 + (100, 50).
    Vec2 centre = child->toWorld({5, 10});
    EXPECT_NEAR(centre.x, 120, 1e-4);
    EXPECT_NEAR(centre.y, 70, 1e-4);
    child->setRotation(90);  // clockwise: the child's +y axis points to +x on screen
    // (5, 20) is 10 along +y from the anchor point (5, 10). The turn makes that 10 along +x, so
    // the point is (20, 10) in the parent and (140, 70) in the world.
    Vec2 top = child->toWorld({5, 20});
    EXPECT_NEAR(top.x, 140, 1e-4);
    EXPECT_NEAR(top.y, 70, 1e-4);
    Vec2 back = child->toLocal(top);
    EXPECT_NEAR(back.x, 5, 1e-4);
    EXPECT_NEAR(back.y, 20, 1e-4);
}

TEST(Node, VisibilityInTreeFollowsAncestors) {
    Stage stage;
    auto a = Node::create();
    auto b = Node::create();
    a->addChild(b);
    EXPECT_TRUE(b->isVisibleInTree());
    a->setVisible(false);
    EXPECT_FALSE(b->isVisibleInTree());
    // Hiding an ancestor leaves the node's own flag alone.
    EXPECT_TRUE(b->isVisible());
}

TEST(Node, EnterAndExitReachTheWholeSubtree) {
    Stage stage;
    auto scene = Scene::create();
    auto a = Node::create();
    auto b = Node::create();
    a->addChild(b);
    scene->addChild(a);
    EXPECT_FALSE(b->isRunning());
    stage.runWithScene(scene);
    EXPECT_TRUE(b->isRunning());
    auto late = Node::create();
    // A child added under a running node enters at once, without a frame being stepped.
    b->addChild(late);
    EXPECT_TRUE(late->isRunning());
    a->removeFromParent();
    EXPECT_FALSE(b->isRunning());
    EXPECT_FALSE(late->isRunning());
}

// Counts its life-cycle calls; on entering, may drop a sibling and add a new one.
class Counting final : public Node {
public:
    void onEnter() override {
        // The base call comes first, so Node's own entering is done before the siblings change.
        Node::onEnter();
        ++enters;
        if (dropOnEnter != nullptr) dropOnEnter->removeFromParent();
        if (addOnEnter != nullptr) parent()->addChild(addOnEnter);
    }
    void onEnterTransitionDidFinish() override {
        Node::onEnterTransitionDidFinish();
        ++finishes;
    }
    void onExit() override {
        Node::onExit();
        ++exits;
    }
    int enters = 0, finishes = 0, exits = 0;
    Node* dropOnEnter = nullptr;
    Node* addOnEnter = nullptr;
};

TEST(Node, LifeCycleWalksSeeTheChildrenAsTheyWereWhenTheWalkBegan) {
    Stage stage;
    auto scene = Scene::create();
    auto parent = Node::create();
    auto first = make<Counting>();
    auto dropped = make<Counting>();
    auto added = make<Counting>();
    auto grandchild = make<Counting>();
    first->addChild(grandchild);  // nested walks share the stage's snapshot stack
    // Counting holds raw pointers; the Ptrs in this test keep both nodes alive, even after dropped
    // has left its parent.
    first->dropOnEnter = dropped.get();
    first->addOnEnter = added.get();
    parent->addChild(first);
    parent->addChild(dropped);
    scene->addChild(parent);
    stage.runWithScene(scene);

    EXPECT_EQ(dropped->enters, 0);  // left before the walk reached it
    EXPECT_EQ(dropped->exits, 0);
    EXPECT_EQ(dropped->finishes, 0);
    // added enters through addChild on the running parent, and the walk still in progress must not
    // enter it a second time.
    for (const Counting* n : {first.get(), added.get(), grandchild.get()}) EXPECT_EQ(n->enters, 1);
    EXPECT_EQ(first->finishes, 1);
    EXPECT_EQ(grandchild->finishes, 1);
    parent->removeFromParent();
    for (const Counting* n : {first.get(), added.get(), grandchild.get()}) EXPECT_EQ(n->exits, 1);
    // Each walk has to take its snapshot off the stack again, nested ones included.
    EXPECT_TRUE(stage.childSnapshots().empty());
}

}  // namespace
}  // namespace eng
