#include "engine/particles/particle_system.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/bit_cast.h"
#include "engine/core/lanes.h"
#include "engine/core/log.h"
#include "engine/core/portable_math.h"
#include "engine/particles/detail/particle_random.h"
#include "engine/particles/emitter_def.h"
#include "engine/scene/canvas.h"

namespace eng {
namespace {

constexpr std::string_view kTag = "PARTICLE";
// Same slack as the stage's timers: 1/60 s steps sum to a hair under their decimal totals, so
// 0.1 s at 100 per second would otherwise emit 9 particles or end a frame late.
constexpr double kEndSlack = 1e-7;

struct SeedService final : Service {
    particles_detail::ParticleSeeds seeds;
};

std::uint64_t nextSeed() {
    Stage* s = Stage::current();
    return s != nullptr ? s->get<SeedService>().seeds.next() : 0;
}

float lerp(float a, float b, float k) { return a + (b - a) * k; }

// The linear part of an affine transform (directions, not positions).
Affine linearPart(Affine t) {
    t.tx = 0;
    t.ty = 0;
    return t;
}

// Each lane to a colour channel: clamped to 0..1, times 255, rounded half away from zero as
// lround does, without the library call: for 0 <= s < 256 the fraction s - floor(s) is exact.
// NaN gives 0.
Color channels(Float4 v) {
    const Float4 s = clampUnit(v) * 255.0f;
    const Int4 whole = __builtin_convertvector(s, Int4);
    // A comparison's true is -1 in each lane.
    const Int4 rounded = whole - (s - __builtin_convertvector(whole, Float4) >= 0.5f);
#if defined(__SSE2__)
    // Each lane is 0..255: narrowed with saturation (which then never bites) in two steps.
    const __m128i lanes = bitCast<__m128i>(rounded);
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(lanes, lanes), lanes);
    return bitCast<Color>(_mm_cvtsi128_si32(bytes));
#else
    return {static_cast<std::uint8_t>(rounded[0]), static_cast<std::uint8_t>(rounded[1]),
            static_cast<std::uint8_t>(rounded[2]), static_cast<std::uint8_t>(rounded[3])};
#endif
}

// How far from its centre a particle's corners can be drawn, per unit of its scale: the
// farthest corner of the picture's rect (x0..x1, y0..y1 around the centre) stretched by the most
// `orient` can stretch (its Frobenius norm bounds that), with room for rounding.
float cornerReach(const Affine& orient, float x0, float x1, float y0, float y1) {
    const float x = std::max(std::abs(x0), std::abs(x1)), y = std::max(std::abs(y0), std::abs(y1));
    const float stretch = std::sqrt(orient.a * orient.a + orient.b * orient.b +
                                    orient.c * orient.c + orient.d * orient.d);
    return std::sqrt(x * x + y * y) * stretch * 1.001f;
}

// True when a square of half-size `reach` around `at` misses `area` by more than a point
// (NaN never misses: such a particle is drawn as before).
bool whollyOutside(Vec2 at, float reach, const Rect& area) {
    constexpr float kMargin = 1;
    return at.x + reach < area.minX() - kMargin || at.x - reach > area.maxX() + kMargin ||
           at.y + reach < area.minY() - kMargin || at.y - reach > area.maxY() + kMargin;
}

struct Particle {
    Vec2 pos;  // parent space, or relative to the emitter's anchor point in local space
    Vec2 vel;
    float age = 0, life = 1;
    float size0 = 0, size1 = 0, spin0 = 0, spin1 = 0;
    ColorF color0, color1;
};

// A particle that can show, as draw() finds it before the trigonometry.
struct Shown {
    const Particle* p;
    float t;     // how far through its life: where its look is between start and end
    float k;     // the picture's scale: size is the picture's width
    float spin;  // degrees
    Vec2 at;     // where its centre is drawn
};

}  // namespace

struct ParticleSystem::State {
    explicit State(const EmitterDef& d) : def(d), rng(nextSeed()) {
        const auto max = static_cast<std::size_t>(d.maxParticles);
        particles.resize(max);
        shown.resize(max);
        angles.resize(max);
        turns.resize(max);
    }

    float vary(float base, float var) { return base + var * rng.symmetric(); }

    ColorF vary(const ColorF& base, const ColorF& var) {
        return {std::clamp(vary(base.r, var.r), 0.0f, 1.0f),
                std::clamp(vary(base.g, var.g), 0.0f, 1.0f),
                std::clamp(vary(base.b, var.b), 0.0f, 1.0f),
                std::clamp(vary(base.a, var.a), 0.0f, 1.0f)};
    }

    // A particle's look is worked out when it is drawn, so a frame that is not drawn (headless
    // play) does not pay for it: its size, spin and colour at this fraction of the way from
    // their start to their end.
    static float lifeFraction(const Particle& p) { return std::clamp(p.age / p.life, 0.0f, 1.0f); }
    // lerp(color0, color1, t), each channel.
    static Float4 colorAt(const Particle& p, float t) {
        static_assert(sizeof(ColorF) == sizeof(Float4));
        const Float4 from = loadFloat4(&p.color0), to = loadFloat4(&p.color1);
        return from + (to - from) * t;
    }

    void spawn(const Affine& local, Vec2 origin) {
        const float life = vary(def.life, def.lifeVar);
        // Every draw is taken even for a stillborn particle, so the sequence stays the same.
        const Vec2 offset{def.posVar.x * rng.symmetric(), def.posVar.y * rng.symmetric()};
        const float angle = degToRad(vary(def.angle, def.angleVar));
        const float speed = vary(def.speed, def.speedVar);
        Particle p;
        p.life = life;
        p.size0 = std::max(0.0f, vary(def.startSize, def.startSizeVar));
        p.size1 = std::max(0.0f, vary(def.endSize, def.endSizeVar));
        p.spin0 = def.startSpin;
        p.spin1 = def.endSpin;
        p.color0 = vary(def.startColor, def.startColorVar);
        p.color1 = vary(def.endColor, def.endColorVar);
        if (life <= 0) return;
        const portable::SinCosF heading = portable::sinCos(angle);
        const Vec2 v{heading.cos * speed, heading.sin * speed};
        if (def.space == ParticleSpace::Local) {
            p.pos = offset;
            p.vel = v;
        } else {
            p.pos = local.apply(origin + offset);
            p.vel = linearPart(local).apply(v);
        }
        particles[count++] = p;
    }

    const EmitterDef& def;
    particles_detail::ParticleRandom rng;
    std::vector<Particle> particles;  // the first `count` are alive
    std::size_t count = 0;
    double elapsed = 0;
    double emitCarry = 0;
    bool active = true;
    // draw()'s working room, sized once: the particles that can show, their spins in radians
    // and the sines and cosines of those.
    mutable std::vector<Shown> shown;
    mutable std::vector<float> angles;
    mutable std::vector<portable::SinCosF> turns;
};

Ptr<ParticleSystem> ParticleSystem::create(std::string_view plistPath) {
    auto def = emitterCache().load(plistPath);
    if (!def) {
        log::error(kTag, def.error().message);
        return nullptr;
    }
    return make<ParticleSystem>(std::move(def.value()));
}

ParticleSystem::ParticleSystem(std::shared_ptr<const EmitterDef> def)
    : def_(std::move(def)), state_(std::make_unique<State>(*def_)) {}

ParticleSystem::~ParticleSystem() = default;

bool ParticleSystem::isFinished() const { return !state_->active && state_->count == 0; }
bool ParticleSystem::isActiveEmitter() const { return state_->active; }
std::size_t ParticleSystem::particleCount() const { return state_->count; }

void ParticleSystem::resetSystem() {
    state_->active = true;
    state_->elapsed = 0;
    state_->emitCarry = 0;
    state_->count = 0;
}

void ParticleSystem::stopSystem() { state_->active = false; }

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void ParticleSystem::update(float dt) {
    State& s = *state_;
    const EmitterDef& d = *def_;
    const Affine local = localTransform();
    const Vec2 gravity =
        d.space == ParticleSpace::Local ? d.gravity : linearPart(local).apply(d.gravity);

    for (std::size_t i = 0; i < s.count;) {
        Particle& p = s.particles[i];
        p.age += dt;
        if (p.age >= p.life) {
            p = s.particles[--s.count];  // order does not matter; keeps the live ones packed
            continue;
        }
        p.vel += gravity * dt;
        p.pos += p.vel * dt;
        ++i;
    }

    if (s.active) {
        double emitTime = dt;
        if (d.isOneShot())
            emitTime = std::clamp(d.duration - s.elapsed, 0.0, static_cast<double>(dt));
        s.elapsed += dt;
        s.emitCarry += d.emissionRate * emitTime;
        const Size sz = contentSize();
        const Vec2 origin{anchor().x * sz.width, anchor().y * sz.height};
        const auto max = s.particles.size();
        while (s.emitCarry + kEndSlack >= 1 && s.count < max) {
            s.spawn(local, origin);
            s.emitCarry -= 1;
        }
        if (s.count == max)
            s.emitCarry = std::min(s.emitCarry, 1.0);  // no burst after a full spell
        if (d.isOneShot() && s.elapsed + kEndSlack >= d.duration) s.active = false;
    }

    if (autoRemove_ && isFinished() && parent() != nullptr) {
        Ptr<ParticleSystem> keep(this);  // the parent may hold the last reference
        removeFromParent();
    }
}

void ParticleSystem::draw(Canvas& canvas, const Affine& world, float opacity) const {
    const State& s = *state_;
    const SpriteFrame& f = def_->picture;
    if (s.count == 0 || !f.texture || opacity <= 0 || f.originalSize.width <= 0) return;

    // Parent-space particles are drawn through the parent's transform, oriented and scaled
    // by the emitter's own rotation and scale (and not slid with the emitter between steps).
    const Affine local = drawnLocalTransform(canvas.drawMoment());
    Affine base = world;
    Affine orient = Affine::identity();
    if (def_->space == ParticleSpace::Parent) {
        if (local.a * local.d - local.b * local.c == 0) return;
        base = world * local.inverse();
        orient = linearPart(local);
    } else {
        const Size sz = contentSize();
        base = world * Affine{1, 0, 0, 1, anchor().x * sz.width, anchor().y * sz.height};
    }

    const Texture& tex = *f.texture;
    const Rect& r = f.rect;
    const Size o = f.originalSize;
    const float tw = static_cast<float>(tex.width()), th = static_cast<float>(tex.height());
    const float u0 = tw > 0 ? std::clamp(r.minX() / tw, 0.0f, 1.0f) : 0,
                u1 = tw > 0 ? std::clamp(r.maxX() / tw, 0.0f, 1.0f) : 1;
    const float v0 = th > 0 ? std::clamp(r.minY() / th, 0.0f, 1.0f) : 0,
                v1 = th > 0 ? std::clamp(r.maxY() / th, 0.0f, 1.0f) : 1;
    // The trimmed rect around the picture's centre, in picture points.
    const float x0 = -r.size.width / 2 + f.offset.x, x1 = x0 + r.size.width;
    const float y0 = -r.size.height / 2 + f.offset.y, y1 = y0 + r.size.height;
    const Color tint = color();
    const float tr = tint.r / 255.0f, tg = tint.g / 255.0f, tb = tint.b / 255.0f,
                ta = tint.a / 255.0f * opacity;

    // base * translate(pos) * orient * spin, with the products that do not depend on the
    // particle taken out of the loop (the same operations in the same order: the same result).
    const Affine baseOrient = linearPart(base) * orient;
    const std::optional<Rect>& shown = canvas.visibleArea();
    const float reach = cornerReach(baseOrient, x0, x1, y0, y1);
    // The quad's corners side by side: lower-left, lower-right, upper-right, upper-left.
    const Float4 cornerX{x0, x1, x1, x0}, cornerY{y0, y0, y1, y1};
    const float cornerU[4] = {u0, u1, u1, u0}, cornerV[4] = {v1, v1, v0, v0};
    const Float4 tint4{tr, tg, tb, ta};
    // First the looks of those that can show and the sines and cosines of their spins, side by
    // side (the trigonometry is most of a particle's cost, and one particle's need not wait for
    // the last one's), then their corners, written where the canvas takes them.
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.count; ++i) {
        const Particle& p = s.particles[i];
        Shown& b = s.shown[n];
        b.p = &p;
        b.t = State::lifeFraction(p);
        b.k = lerp(p.size0, p.size1, b.t) / o.width;
        b.at = base.apply(p.pos);
        // Bursts scrolled off the screen are about 40% of a busy frame's particles.
        if (shown && whollyOutside(b.at, b.k * reach, *shown)) continue;
        b.spin = lerp(p.spin0, p.spin1, b.t);
        s.angles[n++] = degToRad(b.spin);
    }
    if (n == 0) return;
    portable::sinCos(std::span<const float>(s.angles).first(n), s.turns);
    const std::span<Vertex> room =
        canvas.quadRoom(&tex, def_->additive ? Blend::Additive : Blend::Alpha, n);
    Vertex* out = room.data();
    for (std::size_t i = 0; i < n && !room.empty(); ++i) {
        const Shown& b = s.shown[i];
        // Unturned particles as cos 0 and sin 0 would give them, exactly 1 and 0.
        float c = b.k, sn = 0.0f * b.k;
        if (b.spin != 0) {
            c = s.turns[i].cos * b.k;
            sn = s.turns[i].sin * b.k;
        }
        const Affine spin{c, -sn, sn, c, 0, 0};  // clockwise, like node rotation
        const Affine m = baseOrient * spin;
        // Affine::apply on each corner, moved to the particle's centre.
        const Float4 xs = m.a * cornerX + m.c * cornerY + b.at.x;
        const Float4 ys = m.b * cornerX + m.d * cornerY + b.at.y;
        const Color col = channels(State::colorAt(*b.p, b.t) * tint4);
        for (int j = 0; j < 4; ++j) out[j] = {{xs[j], ys[j]}, col, cornerU[j], cornerV[j]};
        out += 4;
    }
    canvas.quadsWritten(room.empty() ? 0 : n);
}

}  // namespace eng
