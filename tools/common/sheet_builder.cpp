/*
 * Sorts the pictures by name, checks them, trims them, packs the trimmed sizes and copies each
 * part to its place in the texture. The vectors images, trimmed, sizes and the layout's rects run
 * in parallel, index i being the same frame in each, so nothing may be reordered or skipped after
 * the sort. The first fault found ends the build.
 */
#include "tools/common/sheet_builder.h"

#include <algorithm>

namespace tools {

namespace {

// The untrimmed size is kept beside the bounds because frame offsets are measured from the
// source's centre.
struct Trimmed {
    PixelRect bounds;  // inside the source picture
    int sourceWidth = 0, sourceHeight = 0;
};

Trimmed trim(const Image& image) {
    PixelRect bounds = opaqueBounds(image);
    // A fully transparent picture still needs a frame of its size; one clear pixel at its
    // centre keeps it drawable without wasting texture space.
    if (bounds.empty()) bounds = {image.width() / 2, image.height() / 2, 1, 1};
    return {bounds, image.width(), image.height()};
}

}  // namespace

eng::Result<SpriteSheet> buildSpriteSheet(std::vector<NamedImage> images,
                                          const AtlasOptions& options) {
    // Sorting also brings equal names together, so the duplicate check needs to look only at the
    // previous entry.
    std::sort(images.begin(), images.end(),
              [](const NamedImage& a, const NamedImage& b) { return a.name < b.name; });
    for (std::size_t i = 0; i < images.size(); ++i) {
        if (images[i].name.empty()) return eng::makeError("ATLAS", "", "a frame has no name");
        if (images[i].image.empty()) {
            return eng::makeError("ATLAS", images[i].name, "picture has no pixels");
        }
        if (i > 0 && images[i].name == images[i - 1].name) {
            return eng::makeError("ATLAS", images[i].name, "two inputs have this frame name");
        }
    }

    std::vector<Trimmed> trimmed;
    std::vector<PixelSize> sizes;
    for (const NamedImage& n : images) {
        trimmed.push_back(trim(n.image));
        sizes.push_back({trimmed.back().bounds.w, trimmed.back().bounds.h});
    }
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        // The same limit as in packAtlas, tested here first because packAtlas could report only an
        // index, not the frame's name.
        const int limit = options.maxSize - 2 * std::max(options.padding, 0);
        if (sizes[i].w > limit || sizes[i].h > limit) {
            return eng::makeError("ATLAS", images[i].name,
                                  "trimmed frame " + std::to_string(sizes[i].w) + "x" +
                                      std::to_string(sizes[i].h) + " does not fit in " +
                                      std::to_string(options.maxSize) + "x" +
                                      std::to_string(options.maxSize) + " with padding " +
                                      std::to_string(options.padding));
        }
    }
    auto layout = packAtlas(sizes, options);
    // What can still fail is mainly the whole set not fitting together, which concerns no single
    // frame.
    if (!layout) return layout.error();

    SpriteSheet sheet;
    sheet.texture = Image(layout->size.w, layout->size.h);
    for (std::size_t i = 0; i < images.size(); ++i) {
        const Trimmed& t = trimmed[i];
        const PixelRect& dst = layout->rects[i];
        // copyInto copies whole pictures, so the trimmed part is cut out first.
        copyInto(sheet.texture, crop(images[i].image, t.bounds), dst.x, dst.y);
        SheetFrame frame;
        frame.name = images[i].name;
        frame.rect = dst;
        // Dividing by 2.0 keeps half pixels. Bounds {10, 5, 40, 20} in a 100x50 source have their
        // centre at (30, 15) against (50, 25), giving the offsets -20 and 10; y is subtracted the
        // other way round because it points up here and down in the picture.
        frame.offsetX = (t.bounds.x + t.bounds.w / 2.0) - t.sourceWidth / 2.0;
        frame.offsetY = t.sourceHeight / 2.0 - (t.bounds.y + t.bounds.h / 2.0);
        frame.sourceWidth = t.sourceWidth;
        frame.sourceHeight = t.sourceHeight;
        sheet.frames.push_back(std::move(frame));
    }
    return sheet;
}

}  // namespace tools
