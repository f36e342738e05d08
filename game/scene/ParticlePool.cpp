#include "game/scene/ParticlePool.h"

namespace {
// Enough for the effects that overlap in busy play; more are made and dropped as before.
constexpr std::size_t kMostKept = 64;
}  // namespace

ParticlePool* ParticlePool::current() {
    eng::Stage* stage = eng::Stage::current();
    return stage != nullptr ? &stage->get<ParticlePool>() : nullptr;
}

eng::Ptr<eng::ParticleSystem> ParticlePool::take(std::string_view plistPath) {
    for (Kept& k : kept) {
        // Free when it has left its parent and nobody else holds it.
        if (k.path != plistPath || k.system->parent() != nullptr || k.system->refCount() != 1) continue;
        k.system->resetSystem();
        return k.system;
    }
    eng::Ptr<eng::ParticleSystem> made = eng::ParticleSystem::create(plistPath);
    if (made && kept.size() < kMostKept) kept.push_back({std::string(plistPath), made});
    return made;
}
