// atlas_pack: packs PNG pictures into one sprite sheet (OUT_BASE.png + OUT_BASE.plist, the
// format of docs/formats.md). Each frame is named after its input file's name.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/common/png_file.h"
#include "tools/common/sheet_builder.h"
#include "tools/common/sprite_sheet_writer.h"
#include "tools/common/text_file.h"

namespace {

// Returns the exit status, so main can report and leave in one statement.
int fail(const std::string& message) {
    std::fprintf(stderr, "atlas_pack: %s\n", message.c_str());
    return 1;
}

}  // namespace

// Anything thrown (a file system fault, memory) ends the tool with a message, not an abort.
int main(int argc, char** argv) try {
    CLI::App app{"Packs PNG pictures into a sprite sheet (.png + .plist)."};
    // Parsing writes straight into these variables, so an option that is not given keeps the
    // default from AtlasOptions.
    tools::AtlasOptions options;
    std::string outBase;
    std::vector<std::string> inputs;
    app.add_option("--padding", options.padding, "transparent pixels around each frame")
        ->check(CLI::Range(0, 64));
    app.add_option("--max-size", options.maxSize, "largest texture width and height")
        ->check(CLI::Range(16, 16384));
    app.add_option("OUT_BASE", outBase, "output path without extension")->required();
    app.add_option("INPUTS", inputs, "pictures to pack")->required();
    // The macro returns from main by itself, with CLI11's exit code, on bad arguments or when help
    // is asked for.
    CLI11_PARSE(app, argc, argv);

    std::vector<tools::NamedImage> images;
    for (const std::string& path : inputs) {
        auto image = tools::loadPng(path);
        if (!image) return fail(image.error().message);
        // Only the file name is kept as the frame name: ui/star.png becomes star.png.
        images.push_back({std::filesystem::path(path).filename().string(), std::move(*image)});
    }
    // The pictures are moved into the builder, so `images` must not be read after this call.
    auto sheet = tools::buildSpriteSheet(std::move(images), options);
    if (!sheet) return fail(sheet.error().message);

    // The extension is appended rather than substituted, so an OUT_BASE of out/ui.v2 gives
    // out/ui.v2.png.
    const std::string pngPath = outBase + ".png";
    // The plist refers to the texture without a folder, which works because both files are written
    // side by side.
    const std::string textureName = std::filesystem::path(pngPath).filename().string();
    // The texture goes first; if it cannot be saved, the tool ends before touching the plist.
    if (auto saved = tools::savePng(sheet->texture, pngPath); !saved) {
        return fail(saved.error().message);
    }
    const std::string plist = tools::writeSpriteSheetPlist(
        sheet->frames, textureName, {sheet->texture.width(), sheet->texture.height()});
    if (auto written = tools::writeTextFile(outBase + ".plist", plist); !written) {
        return fail(written.error().message);
    }
    std::printf("atlas_pack: %s.plist: %zu frames in %dx%d\n", outBase.c_str(),
                sheet->frames.size(), sheet->texture.width(), sheet->texture.height());
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "atlas_pack: %s\n", e.what());
    return 1;
}
