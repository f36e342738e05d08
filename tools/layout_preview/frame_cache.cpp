/*
 * Turns sprite sheets and single PNG files into whole pictures kept by name. addSheet reads a
 * plist, loads the texture it names and pastes each trimmed frame back into a picture of its
 * source size; picture serves those and otherwise falls back to a file under the asset root.
 * Sheets therefore have to be added before their frames are asked for.
 */
#include "tools/layout_preview/frame_cache.h"

#include <pugixml.hpp>

#include <cmath>
#include <filesystem>

#include "tools/common/png_file.h"

namespace tools::preview {

namespace {

// A plist dict is a flat run of keys, each followed by its value, so the value is the node right
// after the matching key.
double number(const pugi::xml_node& dict, const char* key, double fallback) {
    for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key")) {
        if (std::string_view(k.text().get()) == key) return k.next_sibling().text().as_double();
    }
    return fallback;
}

}  // namespace

eng::Result<void> FrameCache::addSheet(const std::string& plistPath) {
    const std::filesystem::path full = std::filesystem::path(root_) / plistPath;
    pugi::xml_document doc;
    if (!doc.load_file(full.c_str())) return eng::makeError("SHEET", plistPath, "cannot parse");
    const pugi::xml_node top = doc.child("plist").child("dict");
    pugi::xml_node frames, metadata;
    for (pugi::xml_node k = top.child("key"); k; k = k.next_sibling("key")) {
        if (std::string_view(k.text().get()) == "frames") frames = k.next_sibling("dict");
        if (std::string_view(k.text().get()) == "metadata") metadata = k.next_sibling("dict");
    }
    std::string textureName;
    for (pugi::xml_node k = metadata.child("key"); k; k = k.next_sibling("key")) {
        if (std::string_view(k.text().get()) == "texture")
            textureName = k.next_sibling().text().get();
    }
    if (!frames || textureName.empty()) {
        return eng::makeError("SHEET", plistPath, "frames or metadata.texture missing");
    }
    // The texture name is taken relative to the plist's own folder, not to the asset root.
    auto texture = loadPng((full.parent_path() / textureName).string());
    if (!texture) return texture.error();

    for (pugi::xml_node k = frames.child("key"); k; k = k.next_sibling("key")) {
        const pugi::xml_node f = k.next_sibling("dict");
        const PixelRect r{static_cast<int>(number(f, "x", 0)), static_cast<int>(number(f, "y", 0)),
                          static_cast<int>(number(f, "width", 0)),
                          static_cast<int>(number(f, "height", 0))};
        const int sw = static_cast<int>(number(f, "sourceWidth", r.w));
        const int sh = static_cast<int>(number(f, "sourceHeight", r.h));
        const double ox = number(f, "offsetX", 0), oy = number(f, "offsetY", 0);
        if (r.empty() || r.right() > texture->width() || r.bottom() > texture->height()) {
            return eng::makeError(
                "SHEET", plistPath,
                std::string("frame ") + k.text().get() + " lies outside the texture");
        }
        Image source(sw, sh);
        // The offset runs from the source's centre to the frame's centre with y up, hence the
        // minus for rows. Source 100x80, frame 60x40, offset (5, 10): left is 50 + 5 - 30 = 25,
        // upper is 40 - 10 - 20 = 10.
        const int left = static_cast<int>(std::lround(sw / 2.0 + ox - r.w / 2.0));
        const int upper = static_cast<int>(std::lround(sh / 2.0 - oy - r.h / 2.0));
        copyInto(source, crop(*texture, r), left, upper);
        // A name already present is replaced, so the last sheet added wins.
        pictures_[k.text().get()] = std::move(source);
    }
    return {};
}

// The returned pointer survives later additions, since map nodes do not move. Loaded files are
// kept under their name; failures are not.
eng::Result<const Image*> FrameCache::picture(const std::string& name) {
    if (auto it = pictures_.find(name); it != pictures_.end()) return &it->second;
    auto file = loadPng((std::filesystem::path(root_) / name).string());
    if (!file) return eng::makeError("PREVIEW", name, "neither a frame nor a readable file");
    return &(pictures_[name] = std::move(*file));
}

}  // namespace tools::preview
