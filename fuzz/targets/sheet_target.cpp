// Sprite-sheet property lists: the plist reader and the sheet's frame checks.
#include <cmath>

#include "engine/assets/file_system.h"
#include "engine/assets/sprite_sheet_data.h"
#include "fuzz/targets/checks.h"

namespace fuzz {
namespace {

constexpr std::string_view kSheetName = "common/fuzz.plist";

void checkSheet(const eng::SpriteSheetData& sheet, Checker& c) {
    auto tex = eng::FileSystem::normalize(sheet.texturePath);
    // The path must come out of normalize unchanged, so it is already in normal form.
    c.expect(tex && *tex == sheet.texturePath, "texture path is no asset path");
    const eng::Size texSize = sheet.textureSize;
    c.expect(texSize.width >= 0 && texSize.height >= 0, "negative texture size");
    for (const eng::FrameData& f : sheet.frames) {
        c.expect(!f.name.empty(), "frame without a name");
        // Compares addresses: the lookup returns one entry per name, so of two frames with the
        // same name one fails.
        c.expect(sheet.find(f.name) == &f, "frame name not unique");
        const eng::Rect& r = f.rect;
        c.expect(r.origin.x >= 0 && r.origin.y >= 0 && r.size.width >= 0 && r.size.height >= 0,
                 "frame rectangle with a negative part");
        // A texture width of 0 switches this test off, and height likewise below. With a width of
        // 256, a frame at x 200 may be up to 56 wide.
        c.expect(texSize.width <= 0 || r.origin.x + r.size.width <= texSize.width,
                 "frame wider than the texture");
        c.expect(texSize.height <= 0 || r.origin.y + r.size.height <= texSize.height,
                 "frame taller than the texture");
        // The source may be larger than the frame but not smaller: a 100 by 50 frame needs a
        // source of at least 100 by 50.
        c.expect(f.sourceSize.width >= r.size.width && f.sourceSize.height >= r.size.height,
                 "source size smaller than the frame");
        c.expect(std::isfinite(f.offset.x) && std::isfinite(f.offset.y), "offset not finite");
        if (c.failed()) return;
    }
}

}  // namespace

Verdict sheet(Input input) {
    Checker c;
    auto data = eng::SpriteSheetData::parse(asText(input), kSheetName);
    if (data) {
        checkSheet(data.value(), c);
    } else {
        // Faults of the property list and of the sheet have their own tags, and both are accepted.
        c.add(checkError(data.error(), {"SHEET", "PLIST"}, kSheetName));
    }
    return c.take();
}

}  // namespace fuzz
