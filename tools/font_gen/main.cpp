// font_gen: rasterises a TrueType font into an AngelCode BMFont (OUT_BASE.fnt + OUT_BASE.png).
// Glyphs are white with alpha, so text nodes can tint them; an optional dark outline is baked
// in around them and stays dark under any tint.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/common/font_builder.h"
#include "tools/common/png_file.h"
#include "tools/common/text_file.h"
#include "tools/common/utf8.h"
#include "tools/font_gen/ttf_rasterizer.h"

namespace {

// Returns the exit code as well, so that main can report and leave in one statement.
int fail(const std::string& message) {
    std::fprintf(stderr, "font_gen: %s\n", message.c_str());
    return 1;
}

// Codes 32 to 126, the 95 characters from space to tilde; stopping at 127 also keeps a signed char
// from overflowing.
std::string printableAscii() {
    std::string s;
    for (char c = 32; c < 127; ++c) s += c;
    return s;
}

}  // namespace

// Anything thrown (a file system fault, memory) ends the tool with a message, not an abort.
int main(int argc, char** argv) try {
    CLI::App app{"Rasterises a TTF font into an AngelCode BMFont (.fnt + .png)."};
    std::string ttf, outBase, chars = printableAscii();
    tools::RasterOptions raster;
    tools::AtlasOptions atlas;
    app.add_option("--ttf", ttf, "TrueType or OpenType font file")->required();
    app.add_option("--size", raster.size, "pixel size")->required()->check(CLI::Range(4, 512));
    app.add_option("--outline", raster.outline, "dark outline width in pixels")
        ->check(CLI::Range(0, 32));
    app.add_option("--chars", chars, "characters to include (UTF-8; default printable ASCII)");
    app.add_option("--padding", atlas.padding, "transparent pixels around each glyph")
        ->check(CLI::Range(0, 64));
    app.add_option("--max-size", atlas.maxSize, "largest page width and height")
        ->check(CLI::Range(16, 16384));
    app.add_option("OUT_BASE", outBase, "output path without extension")->required();
    // Returns from main on bad arguments or --help, so the code below sees options within their
    // ranges.
    CLI11_PARSE(app, argc, argv);

    auto codePoints = tools::decodeUtf8(chars);
    if (!codePoints) return fail("--chars: " + codePoints.error().message);
    std::u32string wanted = *codePoints;
    // unique drops only adjacent repeats, so the sort must come first: "abca" becomes "abc". Each
    // character is then rendered once, in code point order.
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    if (wanted.empty()) return fail("--chars is empty");

    // Must stay declared before font: locals are destroyed in reverse order, so the fonts are
    // released while SDL_ttf is still running.
    tools::TtfSession session;
    if (!session.ok()) return fail("SDL_ttf cannot start");
    auto font = tools::TtfRasterizer::open(ttf, raster);
    if (!font) return fail(font.error().message);

    std::vector<tools::GlyphBitmap> glyphs;
    // One character that cannot be rendered ends the run here, before any output file is touched.
    for (char32_t cp : wanted) {
        auto glyph = font->render(cp);
        if (!glyph) return fail(glyph.error().message);
        glyphs.push_back(std::move(*glyph));
    }
    std::vector<tools::BMFontKerning> kernings;
    // Kerning depends on order, so both (A, V) and (V, A) are asked for; the default 95 characters
    // make 9025 lookups. Zero amounts are left out, as a missing pair means no adjustment.
    for (char32_t a : wanted) {
        for (char32_t b : wanted) {
            if (int amount = font->kerning(a, b); amount != 0) kernings.push_back({a, b, amount});
        }
    }

    const std::string pngPath = outBase + ".png";
    // The page is named without its directory, so the .fnt and the picture can move together: an
    // OUT_BASE of out/ui/text gives "text.png".
    const std::string pageFile = std::filesystem::path(pngPath).filename().string();
    auto built = tools::buildBitmapFont(font->face(), std::move(glyphs), std::move(kernings), atlas,
                                        pageFile);
    if (!built) return fail(built.error().message);
    // The picture goes first: if it cannot be saved, no .fnt that refers to it is written.
    if (auto saved = tools::savePng(built->page, pngPath); !saved) {
        return fail(saved.error().message);
    }
    if (auto written =
            tools::writeTextFile(outBase + ".fnt", tools::writeBMFont(built->description));
        !written) {
        return fail(written.error().message);
    }
    std::printf("font_gen: %s.fnt: %zu glyphs, page %dx%d, line height %d\n", outBase.c_str(),
                built->description.chars.size(), built->page.width(), built->page.height(),
                built->description.lineHeight);
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "font_gen: %s\n", e.what());
    return 1;
}
