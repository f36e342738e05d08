/*
 * Checks object lifetimes by counting destructor runs and live objects. Ownership is followed from
 * a single Ptr, through the autorelease pool that a stage frame drains, to whole scenes replaced
 * while their nodes are still busy.
 */
#include <gtest/gtest.h>

#include "engine/actions/tween.h"
#include "engine/core/ptr.h"
#include "engine/scene/node.h"
#include "engine/scene/stage.h"

namespace eng {
namespace {

// The counter belongs to the test and must outlive the probe, which writes to it while dying.
struct Probe final : Ref {
    explicit Probe(int* deaths) : deaths_(deaths) {}
    ~Probe() override { ++*deaths_; }
    int* deaths_;
};

TEST(Ref, PtrOwnsAndReleases) {
    int deaths = 0;
    {
        Ptr<Probe> a = make<Probe>(&deaths);
        EXPECT_EQ(a->refCount(), 1);
        Ptr<Probe> b = a;
        EXPECT_EQ(a->refCount(), 2);
        b.reset();
        EXPECT_EQ(deaths, 0);
    }
    EXPECT_EQ(deaths, 1);
}

TEST(Ref, AutoreleasedObjectDiesAtDrainUnlessRetained) {
    int deaths = 0;
    Probe* loose = make<Probe>(&deaths).autorelease();
    // The pool holds one reference and kept adds its own, so the drain lowers the count from 2 to
    // 1 instead of destroying the probe.
    Ptr<Probe> kept(make<Probe>(&deaths).autorelease());
    EXPECT_EQ(deaths, 0);
    (void)loose;
    AutoreleasePool::drain();
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(kept->refCount(), 1);
}

TEST(Ref, StageFrameDrainsThePool) {
    Stage stage;
    int deaths = 0;
    make<Probe>(&deaths).autorelease();
    stage.stepFrame();
    EXPECT_EQ(deaths, 1);
}

TEST(Ref, ReplacingASceneLeaksNothing) {
    const auto before = Ref::liveCount();
    {
        Stage stage;
        stage.runWithScene(Scene::create());
        for (int round = 0; round < 3; ++round) {
            Ptr<Scene> s = Scene::create();
            auto layer = Layer::create();
            for (int i = 0; i < 10; ++i) {
                auto n = Node::create();
                n->schedule("tick", 0.1f, [](float) {});
                n->runAction(moveBy(5.0f, {10, 0}));
                layer->addChild(n);
            }
            s->addChild(layer);
            stage.replaceScene(s, round == 1 ? 0.5f : 0.0f);
            // One second outlasts the 0.5 s transition of the middle round but not the 5 s moves,
            // so scenes are torn down with actions and timers still active.
            stage.advance(1.0);
        }
    }
    EXPECT_EQ(Ref::liveCount(), before);
}

}  // namespace
}  // namespace eng
