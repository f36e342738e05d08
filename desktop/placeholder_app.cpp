// PLACEHOLDER until the game's application lands in game/app/: a stand-in Application that
// shows a sky-coloured scene with a spinning, bobbing square made from generated textures, so
// the desktop program, the window and the headless screenshots can be exercised on their own.
// Tap to move the square; tilt (arrow keys, A/D, stick) slides it. The CMake file of desktop/
// compiles this file only while game/app/GameApplication.cpp does not exist.
#include <cstdint>
#include <vector>

#include "desktop/game_entry.h"
#include "engine/actions/tween.h"
#include "engine/scene/sprite.h"
#include "engine/scene/stage.h"

namespace {

eng::Ptr<eng::Texture> solid(int w, int h, eng::Color c, eng::Color corner, int cornerSize, const char* name) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const eng::Color k = (x < cornerSize && y < cornerSize) ? corner : c;
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4];
            p[0] = k.r;
            p[1] = k.g;
            p[2] = k.b;
            p[3] = k.a;
        }
    return eng::make<eng::Texture>(w, h, std::move(px), name);
}

eng::Ptr<eng::Sprite> spriteOf(eng::Ptr<eng::Texture> t) {
    eng::SpriteFrame f;
    f.rect = {0, 0, t->size().width, t->size().height};
    f.originalSize = t->size();
    f.texture = std::move(t);
    return eng::Sprite::create(std::move(f));
}

class PlaceholderApplication final : public eng::Application {
public:
    bool onLaunched() override {
        eng::Stage& stage = *eng::Stage::current();
        if (stage.view() == nullptr) stage.createView("Updraft (placeholder)");
        stage.view()->setDesignResolution({540, 960}, eng::ResolutionPolicy::ExactFit);
        stage.setFrameInterval(1.0 / 60.0);

        auto scene = eng::Scene::create();
        auto sky = spriteOf(solid(4, 4, {90, 170, 235, 255}, {90, 170, 235, 255}, 0, "placeholder-sky"));
        sky->setAnchor({0, 0});
        sky->setScale(540.0f / 4, 960.0f / 4);
        scene->addChild(sky, -1);

        auto square = spriteOf(solid(96, 96, {255, 140, 40, 255}, {255, 255, 255, 255}, 32, "placeholder-square"));
        square->setPosition(270, 480);
        eng::Sprite* sq = square.get();
        square->schedule("spin", 0, [sq](float dt) { sq->setRotation(sq->rotation() + 90.0f * dt); });
        square->runAction(eng::repeatForever(eng::sequence({eng::moveBy(0.8f, {0, 60}), eng::moveBy(0.8f, {0, -60})})));
        scene->addChild(square, 1);

        stage.input().setAccelerometerEnabled(true);
        stage.input().addAccelerometerListener(sq, [sq](const eng::Vec3& g, double) {
            float x = sq->position().x + static_cast<float>(g.x * 25.0);
            sq->setPositionX(x < 0 ? x + 540 : (x > 540 ? x - 540 : x));
        });
        eng::TouchListener touch;
        touch.began = [sq](const eng::Touch& t) {
            sq->setPosition(t.location);
            return true;
        };
        stage.input().addTouchListener(scene.get(), std::move(touch));

        stage.runWithScene(std::move(scene));
        return true;
    }
    void onEnterBackground() override { eng::Stage::current()->stopLoop(); }
    void onEnterForeground() override { eng::Stage::current()->startLoop(); }
};

}  // namespace

std::unique_ptr<eng::Application> makeGameApplication() { return std::make_unique<PlaceholderApplication>(); }

// The game's own check replaces this one when it lands.
__attribute__((weak)) bool checkRequiredAssets(std::string*) { return true; }
