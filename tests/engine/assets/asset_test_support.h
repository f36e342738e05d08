// Test helpers for code that loads assets: a temporary asset root with pictures written on
// the fly, a stage whose search path is that root plus a fixture folder, and a canvas that
// records what nodes draw.
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/scene/canvas.h"
#include "engine/scene/stage.h"

namespace eng::test {

// A folder under the system's temp directory, removed with its contents at the end.
class TempAssets {
public:
    TempAssets() {
        std::string tmpl =
            (std::filesystem::path(::testing::TempDir()) / "updraft-assets-XXXXXX").string();
        if (::mkdtemp(tmpl.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed for " << tmpl;
        root_ = tmpl;
    }
    ~TempAssets() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    TempAssets(const TempAssets&) = delete;
    TempAssets& operator=(const TempAssets&) = delete;

    const std::filesystem::path& root() const { return root_; }

    void write(std::string_view rel, std::string_view contents) const {
        const auto path = root_ / rel;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(contents.data(), static_cast<std::streamsize>(contents.size()));
    }

    // A width x height RGBA PNG; pixel(x, y) is the colour of column x, row y (rows top down).
    void writePng(
        std::string_view rel, int width, int height,
        const std::function<Color(int, int)>& pixel = [](int, int) {
            return Color{255, 255, 255, 255};
        }) const {
        const auto path = root_ / rel;
        std::filesystem::create_directories(path.parent_path());
        SDL_Surface* s =
            SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(s, nullptr) << SDL_GetError();
        for (int y = 0; y < height; ++y) {
            auto* row =
                static_cast<std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
            for (int x = 0; x < width; ++x) {
                const Color c = pixel(x, y);
                row[x * 4 + 0] = c.r;
                row[x * 4 + 1] = c.g;
                row[x * 4 + 2] = c.b;
                row[x * 4 + 3] = c.a;
            }
        }
        const int rc = IMG_SavePNG(s, path.string().c_str());
        SDL_FreeSurface(s);
        ASSERT_EQ(rc, 0) << IMG_GetError();
    }

private:
    std::filesystem::path root_;
};

// A running stage and scene whose asset search path is a temp root, then `fixtures`.
struct AssetStage {
    explicit AssetStage(std::filesystem::path fixtures = {}) {
        std::vector<std::filesystem::path> roots{temp.root()};
        if (!fixtures.empty()) roots.push_back(std::move(fixtures));
        files().setRoots(std::move(roots));
        stage.runWithScene(scene);
    }
    TempAssets temp;
    Stage stage;
    Ptr<Scene> scene = Scene::create();
};

struct DrawCall {
    const Texture* texture;
    std::vector<Vertex> vertices;
    Blend blend;
};

class RecordingCanvas final : public Canvas {
public:
    void drawTriangles(const Texture* texture, std::span<const Vertex> vertices,
                       std::span<const int>, Blend blend) override {
        calls.push_back({texture, {vertices.begin(), vertices.end()}, blend});
    }
    std::vector<DrawCall> calls;
};

// True when `text` contains every one of `parts`.
inline ::testing::AssertionResult containsAll(const std::string& text,
                                              std::initializer_list<std::string_view> parts) {
    for (std::string_view p : parts)
        if (text.find(p) == std::string::npos)
            return ::testing::AssertionFailure() << "'" << text << "' lacks '" << p << "'";
    return ::testing::AssertionSuccess();
}

}  // namespace eng::test
