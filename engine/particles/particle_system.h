// ParticleSystem: a node that emits particles described by an emitter .plist (format in
// docs/formats.md). Particles live in the parent's space by default (a moving emitter leaves a
// trail) or in the emitter's own space. It advances in the node's per-frame update, so pausing
// the node pauses it. A one-shot system is finished when emission ended and no particle is
// alive; with auto-remove it then removes itself from its parent.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/result.h"
#include "engine/scene/node.h"
#include "engine/scene/stage.h"

namespace eng {

struct EmitterDef;  // engine/particles/emitter_def.h

// Parsed emitter files by path (stage service).
class EmitterCache final : public Service {
public:
    EmitterCache();
    ~EmitterCache() override;
    Result<std::shared_ptr<const EmitterDef>> load(std::string_view path);

private:
    std::unordered_map<std::string, std::shared_ptr<const EmitterDef>> defs_;
};

EmitterCache& emitterCache();

class ParticleSystem : public Node {
public:
    // Null (with a logged error) when the file cannot be read.
    static Ptr<ParticleSystem> create(std::string_view plistPath);
    explicit ParticleSystem(std::shared_ptr<const EmitterDef> def);
    ~ParticleSystem() override;

    void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
    bool isFinished() const;
    bool isActiveEmitter() const;
    // Restarts emission from the beginning; stopSystem ends emission (live particles finish).
    void resetSystem();
    void stopSystem();
    std::size_t particleCount() const;

    void onEnter() override;
    void update(float dt) override;
    void draw(Canvas& canvas, const Affine& world, float opacity) const override;

private:
    struct State;
    std::shared_ptr<const EmitterDef> def_;
    std::unique_ptr<State> state_;
    bool autoRemove_ = false;
};

}  // namespace eng
