/*
 * Turns an effect kind into its particle file, then starts or pre-builds systems of that file
 * through the stage's pool. Without a live stage there is no pool: an effect is then built
 * directly, while a reservation does nothing.
 */
#include "engine/particles/particle_system.h"
#include "game/scene/GameScene.h"
#include "game/scene/ParticlePool.h"

namespace {

constexpr int kParticleZ = 30;

const char* particleFile(EffectType effect) {
    switch (effect) {
        case EFFECT_GOLD: return "particle/GOLD.plist";
        case EFFECT_SMOKE: return "particle/SMOKE.plist";
    }
    return nullptr;
}

}  // namespace

void creatParticle(eng::Node* parent, EffectType effect, eng::Vec2 position) {
    const char* file = particleFile(effect);
    if (parent == nullptr || file == nullptr) return;
    ParticlePool* pool = ParticlePool::current();
    eng::Ptr<eng::ParticleSystem> particle =
        pool != nullptr ? pool->take(file) : eng::ParticleSystem::create(file);
    if (!particle) return;
    // Finishing detaches the system from its parent, which is one of the conditions for the pool
    // to hand it out again.
    particle->setAutoRemoveOnFinish(true);
    particle->setPosition(position);
    parent->addChild(particle, kParticleZ);
}

void reserveParticles(EffectType effect, std::size_t count) {
    const char* file = particleFile(effect);
    ParticlePool* pool = ParticlePool::current();
    if (pool != nullptr && file != nullptr) pool->reserve(file, count);
}
