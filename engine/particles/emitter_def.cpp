/*
 * Turns a particle plist into an EmitterDef, or into an Error that names the file. parse() reads
 * the XML, and fromPlist() runs a one-shot Reader over the resulting dict. A field reader leaves
 * its output alone when the key is absent, so the default stands, and returns false on a bad
 * value. run() chains the readers with &&, so reading stops at the first fault, which fail() has
 * kept in error_. The texture is taken only as a name here; its picture is not looked up.
 */
#include "engine/particles/emitter_def.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "engine/assets/plist.h"
#include "engine/core/from_chars.h"
#include "engine/core/log.h"

namespace eng {
namespace {

constexpr std::string_view kTag = "PARTICLE";
// Particles are preallocated per system; this keeps a typo from reserving gigabytes.
constexpr std::int64_t kMaxParticlesLimit = 10000;

std::string inQuotes(std::string_view s) { return "'" + std::string(s) + "'"; }

// Limits that real() puts on a number: NonNegative accepts 0, Positive does not.
enum class Range { Any, NonNegative, Positive };

class Reader {
public:
    // Holds a reference and a view, so root and file must outlive the Reader.
    Reader(const PlistValue& root, std::string_view file) : root_(root), file_(file) {}

    Result<EmitterDef> run() {
        if (!root_.isDict()) return makeError(kTag, file_, "top-level value is not a dict");
        warnUnknownKeys();
        EmitterDef d;
        d.file = std::string(file_);
        const PlistValue* tex = root_.find("texture");
        if (tex == nullptr) return makeError(kTag, file_, "missing 'texture'");
        if (!tex->isString()) return typeError("texture", *tex, "a string");
        d.texture = std::string(*tex->asString());
        if (d.texture.empty()) return makeError(kTag, file_, "'texture' is empty");

        bool ok = real("duration", d.duration, Range::Any) &&
                  real("emissionRate", d.emissionRate, Range::NonNegative) &&
                  count("maxParticles", d.maxParticles) && real("life", d.life, Range::Positive) &&
                  real("lifeVar", d.lifeVar, Range::NonNegative) &&
                  real("speed", d.speed, Range::Any) &&
                  real("speedVar", d.speedVar, Range::NonNegative) &&
                  real("angle", d.angle, Range::Any) &&
                  real("angleVar", d.angleVar, Range::NonNegative) &&
                  real("gravityX", d.gravity.x, Range::Any) &&
                  real("gravityY", d.gravity.y, Range::Any) &&
                  real("posVarX", d.posVar.x, Range::NonNegative) &&
                  real("posVarY", d.posVar.y, Range::NonNegative) &&
                  real("startSize", d.startSize, Range::NonNegative) &&
                  real("startSizeVar", d.startSizeVar, Range::NonNegative);
        // Copied before endSize is read, so a file with only startSize 12 gets endSize 12 too.
        // Done before startSize is read, this would copy the default instead.
        d.endSize = d.startSize;
        ok = ok && real("endSize", d.endSize, Range::NonNegative) &&
             real("endSizeVar", d.endSizeVar, Range::NonNegative) &&
             real("startSpin", d.startSpin, Range::Any) && real("endSpin", d.endSpin, Range::Any) &&
             colour("startColor", d.startColor) && colour("startColorVar", d.startColorVar);
        // Same fallback for the colour. The variances have no such link and keep their own
        // defaults.
        d.endColor = d.startColor;
        ok = ok && colour("endColor", d.endColor) && colour("endColorVar", d.endColorVar) &&
             flag("additive", d.additive) && space(d.space);
        // error_ is set whenever ok is false, because the field readers return false only through
        // fail().
        if (!ok) return *error_;
        // Range::Any let negative numbers through for the sake of -1: 0 and 2.5 pass, -0.5 is
        // refused.
        if (d.duration < 0 && d.duration != -1) {
            return makeError(
                kTag, file_,
                "'duration' " + log::format("%g", d.duration) + " is neither >= 0 nor -1");
        }
        return d;
    }

private:
    Error typeError(std::string_view key, const PlistValue& v, std::string_view expected) {
        return makeError(kTag, file_,
                         inQuotes(key) + " is a " + std::string(PlistValue::typeName(v.type())) +
                             ", expected " + std::string(expected));
    }

    // The first error wins. The constant false lets a reader record a fault and return in one
    // statement.
    bool fail(Error e) {
        if (!error_) error_ = std::move(e);
        return false;
    }

    bool fail(std::string_view key, std::string_view what) {
        return fail(makeError(kTag, file_, inQuotes(key) + " " + std::string(what)));
    }

    // The checks run on the double, before it is narrowed to float. A value that is not finite or
    // exceeds 1e9 in size is refused whatever the range, then the sign rule applies. out changes
    // only on success.
    bool real(std::string_view key, float& out, Range range) {
        const PlistValue* v = root_.find(key);
        if (v == nullptr) return true;
        auto n = v->asReal();
        if (!n) return fail(typeError(key, *v, "a number"));
        if (!std::isfinite(*n) || std::fabs(*n) > 1e9)
            return fail(key, "is not a finite number in range");
        if (range == Range::NonNegative && *n < 0)
            return fail(key, log::format("%g is negative", *n));
        if (range == Range::Positive && *n <= 0)
            return fail(key, log::format("%g is not positive", *n));
        out = static_cast<float>(*n);
        return true;
    }

    bool count(std::string_view key, int& out) {
        const PlistValue* v = root_.find(key);
        if (v == nullptr) return true;
        std::optional<std::int64_t> n = v->asInteger();
        // Tools that write every number as <real> still mean a count.
        if (!n && v->isReal() && *v->asReal() == std::floor(*v->asReal()) &&
            std::fabs(*v->asReal()) < 1e12) {
            // 200.0 becomes 200, while 200.5 fails the floor test and ends as a type error. The
            // 1e12 bound keeps the cast within 64 bits and turns infinities away.
            n = static_cast<std::int64_t>(*v->asReal());
        }
        if (!n) return fail(typeError(key, *v, "a whole number"));
        // Compared in 64 bits, so a huge value cannot wrap into range when cast to int.
        if (*n < 1 || *n > kMaxParticlesLimit) {
            return fail(key, log::format("%lld is outside 1..%lld", static_cast<long long>(*n),
                                         static_cast<long long>(kMaxParticlesLimit)));
        }
        out = static_cast<int>(*n);
        return true;
    }

    // Reads four comma-separated numbers, with spaces allowed around each. For "1, 0.5,0,1" the
    // loop takes 1, eats the comma, skips the space and takes 0.5; after the fourth number the
    // text must be used up. Missing, extra or malformed parts reach the final error, while a
    // channel outside 0..1 gets its own. out is written only once all four have passed.
    bool colour(std::string_view key, ColorF& out) {
        const PlistValue* v = root_.find(key);
        if (v == nullptr) return true;
        if (!v->isString()) return fail(typeError(key, *v, "a string \"r,g,b,a\""));
        std::string_view s = *v->asString();
        float ch[4];
        for (int i = 0; i < 4; ++i) {
            while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
            double x = 0;
            auto [end, ec] = eng::fromChars(s.data(), s.data() + s.size(), x);
            if (ec != std::errc() || !std::isfinite(x)) break;
            s.remove_prefix(static_cast<std::size_t>(end - s.data()));
            while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
            if (x < 0 || x > 1) return fail(key, "has a channel outside 0..1");
            ch[i] = static_cast<float>(x);
            if (i < 3) {
                if (s.empty() || s.front() != ',') break;
                s.remove_prefix(1);
            } else if (s.empty()) {
                out = ColorF{ch[0], ch[1], ch[2], ch[3]};
                return true;
            }
        }
        return fail(key, "is not four numbers \"r,g,b,a\"");
    }

    // Needs a plist boolean; the string "true" is a type error.
    bool flag(std::string_view key, bool& out) {
        const PlistValue* v = root_.find(key);
        if (v == nullptr) return true;
        if (!v->isBool()) return fail(typeError(key, *v, "true or false"));
        out = *v->asBool();
        return true;
    }

    // The match is exact, so 'Parent' with a capital is refused.
    bool space(ParticleSpace& out) {
        const PlistValue* v = root_.find("space");
        if (v == nullptr) return true;
        if (!v->isString()) return fail(typeError("space", *v, "a string"));
        if (*v->asString() == "parent")
            out = ParticleSpace::Parent;
        else if (*v->asString() == "local")
            out = ParticleSpace::Local;
        else
            return fail("space",
                        "is " + inQuotes(*v->asString()) + ", expected 'parent' or 'local'");
        return true;
    }

    // A misspelt key would otherwise leave the default in place without a word. A key newly read
    // in run() must be added to kKnown too, or it is reported as ignored while being used.
    void warnUnknownKeys() const {
        static constexpr std::string_view kKnown[] = {
            "texture",   "duration", "emissionRate", "maxParticles",  "life",     "lifeVar",
            "speed",     "speedVar", "angle",        "angleVar",      "gravityX", "gravityY",
            "posVarX",   "posVarY",  "startSize",    "startSizeVar",  "endSize",  "endSizeVar",
            "startSpin", "endSpin",  "startColor",   "startColorVar", "endColor", "endColorVar",
            "additive",  "space"};
        for (const PlistEntry& e : root_.entries()) {
            bool known = false;
            for (std::string_view k : kKnown) known = known || e.key == k;
            if (!known)
                log::warn(kTag,
                          std::string(file_) + ": unknown key " + inQuotes(e.key) + " ignored");
        }
    }

    const PlistValue& root_;
    std::string_view file_;
    std::optional<Error> error_;
};

}  // namespace

// name labels the errors and becomes the definition's file; nothing is opened here.
Result<EmitterDef> EmitterDef::fromPlist(const PlistValue& root, std::string_view name) {
    return Reader(root, name).run();
}

Result<EmitterDef> EmitterDef::parse(std::string_view xml, std::string_view name) {
    auto root = parsePlist(xml, name);
    if (!root) return root.error();
    return fromPlist(root.value(), name);
}

}  // namespace eng
