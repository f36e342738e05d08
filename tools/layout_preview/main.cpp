// layout_preview: renders a UI layout with its sprite sheets and fonts into a PNG, so a layout
// can be looked at without running the game. Example:
//   build/bin/layout_preview --assets assets --show 195 --underlay background/background0.png
//       ui/GamePage.json preview.png
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>

#include "tools/common/png_file.h"
#include "tools/layout_preview/layout_renderer.h"

// Anything thrown (a file system fault, memory) ends the tool with a message, not an abort.
int main(int argc, char** argv) try {
    CLI::App app{"Renders a UI layout into a PNG."};
    std::string assets = "assets", layoutPath, outPath;
    std::vector<int> show, hide;
    tools::preview::RenderOptions options;
    app.add_option("--assets", assets, "asset root the layout's names are relative to");
    app.add_option("--show", show, "tags to draw even when hidden");
    app.add_option("--hide", hide, "tags not to draw");
    app.add_option("--underlay", options.underlay, "picture drawn under the layout");
    app.add_option("LAYOUT", layoutPath, "layout path under the asset root")->required();
    app.add_option("OUT", outPath, "PNG to write")->required();
    CLI11_PARSE(app, argc, argv);
    options.forceVisible.insert(show.begin(), show.end());
    options.forceHidden.insert(hide.begin(), hide.end());

    std::ifstream in(std::filesystem::path(assets) / layoutPath);
    if (!in) {
        std::fprintf(stderr, "layout_preview: %s: cannot open\n", layoutPath.c_str());
        return 1;
    }
    const nlohmann::json layout = nlohmann::json::parse(in, nullptr, false);
    if (layout.is_discarded()) {
        std::fprintf(stderr, "layout_preview: %s: not valid JSON\n", layoutPath.c_str());
        return 1;
    }
    tools::preview::LayoutRenderer renderer(assets);
    auto image = renderer.render(layout, options);
    if (!image) {
        std::fprintf(stderr, "layout_preview: %s:\n%s\n", layoutPath.c_str(),
                     image.error().message.c_str());
        return 1;
    }
    if (auto saved = tools::savePng(*image, outPath); !saved) {
        std::fprintf(stderr, "layout_preview: %s\n", saved.error().message.c_str());
        return 1;
    }
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "layout_preview: %s\n", e.what());
    return 1;
}
