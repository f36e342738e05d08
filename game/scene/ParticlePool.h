// ParticlePool: the one-shot particle effects of a stage, kept after they finish so the next
// effect of the same file restarts a finished one instead of building a new system (a coin
// taken every half second would otherwise cost several heap blocks each time). A stage
// service: it lives and dies with the stage. Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ptr.h"
#include "engine/particles/particle_system.h"
#include "engine/scene/stage.h"

class ParticlePool final : public eng::Service {
public:
    // Enough for the effects that overlap in busy play (a coin every few frames with the
    // magnet, each burst living about 0.6 s: 60 at once at most in long sessions of it); more
    // are made and dropped.
    static constexpr std::size_t kMostKept = 128;

    // The pool of the live stage (null without one).
    static ParticlePool* current();

    // A system of this file ready to be added to a parent: a finished one restarted from the
    // beginning, or a new one (null, with a logged error, when the file cannot be read).
    eng::Ptr<eng::ParticleSystem> take(std::string_view plistPath);
    // Builds systems of this file until `count` of them are kept (at most kMostKept in all),
    // so that many effects at once take no new one in play (set-up).
    void reserve(std::string_view plistPath, std::size_t count);

private:
    struct Kept {
        std::string path;
        eng::Ptr<eng::ParticleSystem> system;
    };
    std::vector<Kept> kept;
    std::size_t next = 0;  // where the next search starts
};
