// Particle emitter property lists, read and then run for a few seconds of simulated time.
#include <cmath>

#include "engine/core/ptr.h"
#include "engine/particles/emitter_def.h"
#include "engine/particles/particle_system.h"
#include "fuzz/targets/checks.h"

namespace fuzz {
namespace {

constexpr std::string_view kEmitterName = "particle/fuzz.plist";

// Both ends count as inside, and NaN fails whatever the bounds.
bool finiteIn(float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; }

bool unitColour(const eng::ColorF& c) {
    return finiteIn(c.r, 0, 1) && finiteIn(c.g, 0, 1) && finiteIn(c.b, 0, 1) && finiteIn(c.a, 0, 1);
}

// Every check runs even after a failure, but the verdict keeps the first. Base values such as
// speed, angle and spin may be negative; the variances may not.
void checkDef(const eng::EmitterDef& d, Checker& c) {
    constexpr float kBig = 1e9f;
    c.expect(d.file == kEmitterName, "file differs from the name it was read as");
    c.expect(!d.texture.empty(), "no texture");
    // -1 is the one negative duration allowed: 0 passes, -0.5 does not.
    c.expect(d.duration == -1 || finiteIn(d.duration, 0, kBig), "duration neither -1 nor >= 0");
    c.expect(finiteIn(d.emissionRate, 0, kBig), "emission rate out of range");
    c.expect(d.maxParticles >= 1 && d.maxParticles <= 10000, "particle limit out of range");
    // The range includes 0, so the separate test is what rejects a life of exactly 0. lifeVar is
    // not compared with life and may be larger.
    c.expect(finiteIn(d.life, 0, kBig) && d.life > 0 && finiteIn(d.lifeVar, 0, kBig),
             "life out of range");
    c.expect(finiteIn(d.speed, -kBig, kBig) && finiteIn(d.speedVar, 0, kBig), "speed out of range");
    c.expect(finiteIn(d.angle, -kBig, kBig) && finiteIn(d.angleVar, 0, kBig), "angle out of range");
    c.expect(finiteIn(d.gravity.x, -kBig, kBig) && finiteIn(d.gravity.y, -kBig, kBig),
             "gravity out of range");
    c.expect(finiteIn(d.posVar.x, 0, kBig) && finiteIn(d.posVar.y, 0, kBig), "spread out of range");
    c.expect(finiteIn(d.startSize, 0, kBig) && finiteIn(d.startSizeVar, 0, kBig) &&
                 finiteIn(d.endSize, 0, kBig) && finiteIn(d.endSizeVar, 0, kBig),
             "size out of range");
    c.expect(finiteIn(d.startSpin, -kBig, kBig) && finiteIn(d.endSpin, -kBig, kBig),
             "spin out of range");
    c.expect(unitColour(d.startColor) && unitColour(d.startColorVar) && unitColour(d.endColor) &&
                 unitColour(d.endColorVar),
             "colour channel outside 0..1");
}

// A system never holds more particles than its limit, and a short one-shot one finishes.
void checkRun(const eng::EmitterDef& d, Checker& c) {
    // The system takes shared ownership of its definition, so it gets a copy that does not depend
    // on the caller's.
    auto def = std::make_shared<const eng::EmitterDef>(d);
    eng::Ptr<eng::ParticleSystem> system = eng::make<eng::ParticleSystem>(def);
    constexpr int kSteps = 10;
    constexpr float kStep = 0.25f;
    for (int i = 0; i < kSteps && !c.failed(); ++i) {
        system->update(kStep);
        // Counted after every step, so going over the limit for a moment is caught too. The cast
        // relies on checkDef having found maxParticles to be at least 1.
        c.expect(system->particleCount() <= static_cast<size_t>(d.maxParticles),
                 "more particles alive than the limit");
    }
    // The last particle can be born at the end of duration and live life + lifeVar. Two steps of
    // slack are added, and the sum must stay under 2.0 of the 2.5 seconds run. Duration 0.5, life
    // 0.6 and lifeVar 0.3 give 1.9 and are checked; a total of 1.5 before the slack is not.
    if (d.isOneShot() && d.duration + d.life + d.lifeVar + 2 * kStep < kSteps * kStep - 0.5f) {
        c.expect(system->isFinished(), "a short one-shot emitter never finishes");
    }
}

}  // namespace

Verdict particle(Input input) {
    Checker c;
    auto def = eng::EmitterDef::parse(asText(input), kEmitterName);
    if (def) {
        checkDef(def.value(), c);
        // Only a definition that passed is run, as the simulation depends on its limits.
        if (!c.failed()) checkRun(def.value(), c);
    } else {
        // Two tags, because the fault may lie in the property list itself or in the emitter it
        // describes.
        c.add(checkError(def.error(), {"PARTICLE", "PLIST"}, kEmitterName));
    }
    return c.take();
}

}  // namespace fuzz
