// Read-only queries the browser tests and benchmarks make through the page (Module._name):
// where the game is, what a widget's place is, how long recent frames took. JSON text in a
// buffer that stays valid until the next call of the same query.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/runtime/services.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "game/actors/Hero.h"
#include "game/data/GameData.h"
#include "game/scene/GameScene.h"
#include "sim/GamePhase.h"
#include "web/web_game.h"

namespace {

using updraft::web::runningGame;

const eng::Node* findTag(const eng::Node& node, int tag) {
    if (node.tag() == tag) return &node;
    for (const auto& child : node.children())
        if (const eng::Node* n = findTag(*child, tag)) return n;
    return nullptr;
}

std::string number(double v) { return eng::log::format("%.6g", v); }

}  // namespace

extern "C" {

// {"frames":..,"time":..,"running":bool,"drawn":..,"hidden":bool,"phase":"Menu",...}
EMSCRIPTEN_KEEPALIVE const char* updraft_test_state() {
    static std::string out;
    updraft::web::WebGame* game = runningGame();
    if (game == nullptr || game->loop() == nullptr) return "{}";
    eng::Stage& stage = game->stage();
    GameData* data = GameData::getInstance();
    out = "{\"frames\":" + std::to_string(stage.frames()) + ",\"time\":" + number(stage.time()) +
          ",\"running\":" + (stage.isLoopRunning() ? "true" : "false") +
          ",\"drawn\":" + std::to_string(game->loop()->drawnFrames()) +
          ",\"hidden\":" + (game->loop()->hidden() ? "true" : "false") + ",\"phase\":\"" +
          std::string(sim::phaseName(sim::currentPhase(stage))) + "\"" +
          ",\"musicPlaying\":" + (eng::audio().isMusicPlaying() ? "true" : "false") +
          ",\"muted\":" + (game->muted() ? "true" : "false") +
          ",\"soundOn\":" + (data->getSoundOn() ? "true" : "false") +
          ",\"best\":" + std::to_string(data->getHistroyScore()) +
          ",\"tiltX\":" + number(game->events()->lastSample().x) + ",\"sensor\":" +
          (game->events()->sensorActive(emscripten_get_now() / 1000.0) ? "true" : "false") +
          ",\"tiltFlipped\":" + (game->events()->mapping().flipped ? "true" : "false") +
          ",\"savesKept\":" + (game->saves().persistent() ? "true" : "false") +
          ",\"syncs\":" + std::to_string(game->saves().sync().started()) + ",\"syncing\":" +
          (game->saves().sync().running() || game->saves().sync().pending() ? "true" : "false");
    if (GameScene* scene = sim::liveGameScene(stage); scene && scene->getCurHero())
        out += ",\"heroX\":" + number(scene->getCurHero()->position().x);
    out += "}";
    return out.c_str();
}

// The design-space rectangle {"x","y","w","h","visible"} of the running scene's node with
// this tag (centre x, y), or "null".
EMSCRIPTEN_KEEPALIVE const char* updraft_test_widget(int tag) {
    static std::string out;
    updraft::web::WebGame* game = runningGame();
    const eng::Scene* scene = game ? game->stage().runningScene() : nullptr;
    const eng::Node* node = scene ? findTag(*scene, tag) : nullptr;
    if (node == nullptr) return "null";
    const eng::Size size = node->contentSize();
    const eng::Vec2 lo = node->toWorld({0, 0});
    const eng::Vec2 hi = node->toWorld({size.width, size.height});
    out = "{\"x\":" + number((lo.x + hi.x) / 2) + ",\"y\":" + number((lo.y + hi.y) / 2) +
          ",\"w\":" + number(std::abs(hi.x - lo.x)) + ",\"h\":" + number(std::abs(hi.y - lo.y)) +
          ",\"visible\":" + (node->isVisibleInTree() ? "true" : "false") + "}";
    return out.c_str();
}

// The main-loop CPU time of the frames measured so far (the last 600 at most), in ms: `part`
// 0 the whole callback, 1 its fixed steps, 2 its drawing; 3 gives the number of steps instead.
EMSCRIPTEN_KEEPALIVE const char* updraft_test_frame_times(int part) {
    static std::string out;
    updraft::web::WebGame* game = runningGame();
    if (game == nullptr || game->loop() == nullptr) return "[]";
    const eng::web::FrameTimes& t = game->loop()->frameTimes();
    const int n = std::min(t.count, eng::web::FrameTimes::kKept);
    out = "[";
    for (int i = 0; i < n; ++i) {
        const int at = (t.count - n + i) % eng::web::FrameTimes::kKept;
        if (i > 0) out += ",";
        out += number(part == 1   ? t.stepMs[at]
                      : part == 2 ? t.drawMs[at]
                      : part == 3 ? t.steps[at]
                                  : t.ms[at]);
    }
    out += "]";
    return out.c_str();
}

// The page's tilt-flip control: switches the stored setting, answers the new value.
EMSCRIPTEN_KEEPALIVE int updraft_web_flip_tilt() {
    updraft::web::WebGame* game = runningGame();
    return game != nullptr && game->events() != nullptr && game->flipTilt() ? 1 : 0;
}

}  // extern "C"
