/*
 * Builds a checked frame table from a sprite sheet's property list. load() reads the text, parse()
 * turns it into a value tree and fromPlist() does the checking, which also serves trees built in
 * code. The metadata is read before the frames, since the frame rectangles are tested against the
 * texture size. One fault string is shared by the field readers: once it is set, the remaining
 * fields are skipped and the load ends with that error, so no partly filled sheet is returned.
 */
#include "engine/assets/sprite_sheet_data.h"

#include <cmath>
#include <optional>
#include <unordered_set>

#include "engine/assets/file_system.h"
#include "engine/assets/plist.h"
#include "engine/core/log.h"

namespace eng {
namespace {

constexpr std::string_view kTag = "SHEET";
// Larger than any texture a GPU takes; keeps float conversion of pixel values exact.
constexpr double kMaxPixels = 1 << 20;

// Reads a pixel count: an <integer>, or a <real> holding a whole number (some packers write
// reals). Absent -> fallback; anything else -> an error text in `fault`.
std::optional<double> pixelField(const PlistValue& d, std::string_view key,
                                 std::optional<double> fallback, std::string& fault) {
    const PlistValue* v = d.find(key);
    if (v == nullptr) {
        // A caller marks a key as required by passing no fallback; with a fallback, absence is not
        // a fault.
        if (!fallback) fault = "missing '" + std::string(key) + "'";
        return fallback;
    }
    auto n = v->asReal();
    if (!n) {
        fault = "'" + std::string(key) + "' is a " + std::string(PlistValue::typeName(v->type())) +
                ", expected a number";
        return std::nullopt;
    }
    // Infinity equals its own floor, so without the finite test it would get past this check and
    // be reported as negative or out of range.
    if (!std::isfinite(*n) || *n != std::floor(*n)) {
        fault = "'" + std::string(key) + "' is not a whole number of pixels";
        return std::nullopt;
    }
    if (*n < 0) {
        fault = "'" + std::string(key) + "' is negative";
        return std::nullopt;
    }
    if (*n > kMaxPixels) {
        fault = "'" + std::string(key) + "' is out of range";
        return std::nullopt;
    }
    return n;
}

// Unlike pixel counts, offsets may be negative or fractional, since they are distances between
// centres: a 5-pixel strip at the left edge of a 10-pixel source has its centre at 2.5 against 5,
// an offset of -2.5. An absent key means 0.
std::optional<double> offsetField(const PlistValue& d, std::string_view key, std::string& fault) {
    const PlistValue* v = d.find(key);
    if (v == nullptr) return 0.0;
    auto n = v->asReal();
    if (!n || !std::isfinite(*n) || std::fabs(*n) > kMaxPixels) {
        fault = "'" + std::string(key) + "' is not a finite number";
        return std::nullopt;
    }
    return n;
}

std::string rectText(double x, double y, double w, double h) {
    return log::format("rect x=%g y=%g %gx%g", x, y, w, h);
}

std::string sizeText(double w, double h) { return log::format("%gx%g", w, h); }

}  // namespace

// A linear search; the pointer refers into frames, so adding or removing frames may invalidate it.
const FrameData* SpriteSheetData::find(std::string_view name) const {
    for (const FrameData& f : frames) {
        if (f.name == name) return &f;
    }
    return nullptr;
}

Result<SpriteSheetData> SpriteSheetData::fromPlist(const PlistValue& root, std::string_view name) {
    if (!root.isDict()) return makeError(kTag, name, "top-level value is not a dict");
    SpriteSheetData out;

    const PlistValue* meta = root.find("metadata");
    if (meta == nullptr || !meta->isDict()) return makeError(kTag, name, "missing 'metadata' dict");
    const PlistValue* tex = meta->find("texture");
    // The order of the tests matters: asString() may be dereferenced only once it is known to hold
    // a value.
    if (tex == nullptr || !tex->asString() || tex->asString()->empty()) {
        return makeError(kTag, name, "metadata: missing 'texture' string");
    }
    auto texPath = FileSystem::siblingPath(name, *tex->asString());
    if (!texPath) {
        return makeError(
            kTag, name,
            "metadata: texture '" + std::string(*tex->asString()) + "' leaves the asset root");
    }
    out.texturePath = *texPath;
    std::string fault;
    // An absent width or height becomes 0, which stands for unknown and switches off the bounds
    // test on that axis.
    auto texW = pixelField(*meta, "width", 0.0, fault);
    // Height is read only if width had no fault, so the first fault is the one reported. The check
    // of fault that follows must stay ahead of dereferencing texW and texH.
    auto texH = fault.empty() ? pixelField(*meta, "height", 0.0, fault) : std::nullopt;
    if (!fault.empty()) return makeError(kTag, name, "metadata: " + fault);
    out.textureSize = Size(static_cast<float>(*texW), static_cast<float>(*texH));

    const PlistValue* frames = root.find("frames");
    if (frames == nullptr || !frames->isDict())
        return makeError(kTag, name, "missing 'frames' dict");
    out.frames.reserve(frames->entries().size());
    // Holds views of the keys inside root, which stay valid because root is not changed during the
    // loop.
    std::unordered_set<std::string_view> seen;
    for (const PlistEntry& e : frames->entries()) {
        auto frameError = [&](std::string_view what) {
            return makeError(kTag, name, "frame '" + e.key + "': " + std::string(what));
        };
        if (e.key.empty()) return makeError(kTag, name, "frame with an empty name");
        // The plist reader already refuses duplicate keys; this guards sheets built in code.
        if (!seen.insert(e.key).second) return frameError("duplicate frame name");
        const PlistValue& f = e.value;
        if (!f.isDict()) return frameError("is not a dict");
        // An absent flag, or one that is not a bool, counts as not rotated.
        if (f.getBool("rotated", false)) return frameError("rotated frames are not supported");

        auto x = pixelField(f, "x", std::nullopt, fault);
        auto y = fault.empty() ? pixelField(f, "y", std::nullopt, fault) : std::nullopt;
        auto w = fault.empty() ? pixelField(f, "width", std::nullopt, fault) : std::nullopt;
        auto h = fault.empty() ? pixelField(f, "height", std::nullopt, fault) : std::nullopt;
        // An untrimmed frame may leave the source size out: it then equals the rectangle's width
        // and height.
        auto sw = fault.empty() ? pixelField(f, "sourceWidth", w, fault) : std::nullopt;
        auto sh = fault.empty() ? pixelField(f, "sourceHeight", h, fault) : std::nullopt;
        auto ox = fault.empty() ? offsetField(f, "offsetX", fault) : std::nullopt;
        auto oy = fault.empty() ? offsetField(f, "offsetY", fault) : std::nullopt;
        // Past this point all eight optionals hold values, so they can be dereferenced freely.
        if (!fault.empty()) return frameError(fault);

        if (*sw < *w || *sh < *h)
            return frameError("source size smaller than the trimmed rectangle");
        // Touching the edge is allowed: in a texture 128 wide, x=64 with width 64 ends at 128 and
        // fits, while x=100 ends at 164 and is refused.
        if ((*texW > 0 && *x + *w > *texW) || (*texH > 0 && *y + *h > *texH)) {
            return frameError(rectText(*x, *y, *w, *h) + " lies outside the " +
                              sizeText(*texW, *texH) + " texture");
        }
        out.frames.push_back(FrameData{e.key,
                                       Rect(static_cast<float>(*x), static_cast<float>(*y),
                                            static_cast<float>(*w), static_cast<float>(*h)),
                                       Vec2(static_cast<float>(*ox), static_cast<float>(*oy)),
                                       Size(static_cast<float>(*sw), static_cast<float>(*sh))});
    }
    return out;
}

Result<SpriteSheetData> SpriteSheetData::parse(std::string_view xml, std::string_view name) {
    auto root = parsePlist(xml, name);
    if (!root) return root.error();
    return fromPlist(root.value(), name);
}

// relPath is passed on as the name, so the texture is looked for beside the file that was read.
Result<SpriteSheetData> SpriteSheetData::load(const FileSystem& fs, std::string_view relPath) {
    auto text = fs.readText(relPath);
    if (!text) return text.error();
    return parse(text.value(), relPath);
}

}  // namespace eng
