#include "game/scene/ParticlePool.h"

ParticlePool* ParticlePool::current() {
    eng::Stage* stage = eng::Stage::current();
    return stage != nullptr ? &stage->get<ParticlePool>() : nullptr;
}

eng::Ptr<eng::ParticleSystem> ParticlePool::take(std::string_view plistPath) {
    // From the one after the last taken: effects finish in the order they started, so the
    // oldest is usually free and the search stops at once.
    for (std::size_t n = 0; n < kept.size(); ++n) {
        const std::size_t i = (next + n) % kept.size();
        Kept& k = kept[i];
        // Free when it has left its parent and nobody else holds it.
        if (k.system->parent() != nullptr || k.system->refCount() != 1 || k.path != plistPath)
            continue;
        next = i + 1;
        k.system->resetSystem();
        return k.system;
    }
    eng::Ptr<eng::ParticleSystem> made = eng::ParticleSystem::create(plistPath);
    if (made && kept.size() < kMostKept) {
        kept.push_back({std::string(plistPath), made});
        next = kept.size();
    }
    return made;
}

void ParticlePool::reserve(std::string_view plistPath, std::size_t count) {
    std::size_t have = 0;
    for (const Kept& k : kept) have += k.path == plistPath ? 1 : 0;
    kept.reserve(kMostKept);
    for (; have < count && kept.size() < kMostKept; ++have) {
        eng::Ptr<eng::ParticleSystem> made = eng::ParticleSystem::create(plistPath);
        if (!made) return;
        kept.push_back({std::string(plistPath), made});
    }
}
