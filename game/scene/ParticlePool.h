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
    // The pool of the live stage (null without one).
    static ParticlePool* current();

    // A system of this file ready to be added to a parent: a finished one restarted from the
    // beginning, or a new one (null, with a logged error, when the file cannot be read).
    eng::Ptr<eng::ParticleSystem> take(std::string_view plistPath);

private:
    struct Kept {
        std::string path;
        eng::Ptr<eng::ParticleSystem> system;
    };
    std::vector<Kept> kept;
    std::size_t next = 0;  // where the next search starts
};
