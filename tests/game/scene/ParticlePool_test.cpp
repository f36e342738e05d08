/*
 * Checks when the pool hands a particle effect out again and when it must give a different one.
 * The fixture shows a scene with one layer; its helper takes an effect from the pool, hangs it on
 * that layer and lets it remove itself once finished. The test steps frames until the layer is
 * empty, then asks the pool again while one of the finished effects is still referenced.
 */
#include "game/scene/ParticlePool.h"

#include <gtest/gtest.h>

#include "engine/scene/scene.h"
#include "tests/game/GameTestSupport.h"

namespace {

constexpr const char* kGold = "particle/GOLD.plist";
constexpr const char* kSmoke = "particle/SMOKE.plist";

class ParticlePoolTest : public gametest::GameTest {
protected:
    ParticlePoolTest() {
        scene->addChild(layer);
        stage.runWithScene(scene);
    }
    // An effect as the game starts one: added to the layer, removed when finished.
    eng::ParticleSystem* start(const char* file) {
        eng::Ptr<eng::ParticleSystem> p = ParticlePool::current()->take(file);
        if (!p) return nullptr;
        p->setAutoRemoveOnFinish(true);
        layer->addChild(p);
        return p.get();
    }
    // Both nodes are built before the constructor body runs, so it can already join them and show
    // the scene.
    eng::Ptr<eng::Scene> scene = eng::Scene::create();
    eng::Ptr<eng::Node> layer = eng::Node::create();
};

TEST_F(ParticlePoolTest, OnlyAFinishedEffectNobodyHoldsIsRestartedForTheSameFile) {
    eng::ParticleSystem* first = start(kGold);
    ASSERT_NE(first, nullptr);
    frames(2);
    EXPECT_GT(first->particleCount(), 0u);
    eng::ParticleSystem* second = start(kGold);
    EXPECT_NE(second, first);  // the first is still showing
    eng::ParticleSystem* smoke = start(kSmoke);
    EXPECT_NE(smoke, first);
    EXPECT_NE(smoke, second);
    frames(gametest::framesIn(3));
    ASSERT_EQ(layer->childCount(), 0u);

    // Both gold effects have finished by now, so this extra reference is the one difference
    // between them that matters to the pool.
    eng::Ptr<eng::ParticleSystem> held(second);  // someone else keeps this one
    eng::ParticleSystem* again = start(kGold);
    EXPECT_EQ(again, first);
    EXPECT_TRUE(again->isActiveEmitter());
    EXPECT_EQ(again->particleCount(), 0u);  // from the beginning
    frames(2);
    EXPECT_GT(again->particleCount(), 0u);
    EXPECT_NE(start(kGold), second);
}

}  // namespace
