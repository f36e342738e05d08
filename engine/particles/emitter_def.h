// EmitterDef: the checked settings of a particle emitter .plist (format in docs/formats.md,
// "Particle emitters"), every key with its default. Reading needs no stage; binding the
// texture to a sprite frame is the EmitterCache's job (engine/particles/particle_system.h).
// Errors are "PARTICLE: <file>: <fault>" and name the key at fault.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/core/result.h"
#include "engine/scene/texture.h"

namespace eng {

class PlistValue;

// A colour with float channels in 0..1 (variances use the same type).
struct ColorF {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const ColorF&) const = default;
};

enum class ParticleSpace { Parent, Local };

struct EmitterDef {
    std::string file;     // the asset it was read from, for messages
    std::string texture;  // picture name (frame or file)
    SpriteFrame picture;  // bound by the cache; empty when parsed alone

    float duration = -1;  // seconds of emission; < 0 emits until stopped
    float emissionRate = 10;
    int maxParticles = 100;
    float life = 1, lifeVar = 0;
    float speed = 100, speedVar = 0;
    float angle = 90, angleVar = 0;  // degrees, counter-clockwise from +x (90 = up)
    Vec2 gravity;
    Vec2 posVar;
    float startSize = 32, startSizeVar = 0;
    float endSize = 32, endSizeVar = 0;
    float startSpin = 0, endSpin = 0;  // degrees, clockwise like node rotation
    ColorF startColor, startColorVar{0, 0, 0, 0};
    ColorF endColor, endColorVar{0, 0, 0, 0};
    bool additive = false;
    ParticleSpace space = ParticleSpace::Parent;

    bool isOneShot() const { return duration >= 0; }

    // `name` is the asset path, used in messages.
    static Result<EmitterDef> parse(std::string_view xml, std::string_view name);
    static Result<EmitterDef> fromPlist(const PlistValue& root, std::string_view name);
};

}  // namespace eng
