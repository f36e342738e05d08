// WebGame: everything the browser program keeps for the page's life, in the order it is torn
// down (never, in practice: a page is not shut down, it is left).
#pragma once

#include <emscripten/html5.h>

#include <memory>

#include "engine/backends/web/web_events.h"
#include "engine/backends/web/web_loop.h"
#include "engine/backends/web/web_saves.h"
#include "engine/scene/stage.h"

namespace eng {
class Application;
class SdlVideo;
class SdlWindow;
}  // namespace eng
namespace sim {
class Session;
}

namespace updraft::web {

class WebGame final {
public:
    WebGame();
    ~WebGame();
    WebGame(const WebGame&) = delete;
    WebGame& operator=(const WebGame&) = delete;

    // 0 when the game runs; otherwise the page already shows why it does not.
    int start();

    // The player's tilt-direction setting switched and stored; the new value.
    bool flipTilt();

    eng::Stage& stage() { return stage_; }
    const eng::web::WebSaves& saves() const { return saves_; }
    const eng::web::WebEvents* events() const { return events_.get(); }
    const eng::web::WebLoop* loop() const { return loop_.get(); }
    bool muted() const { return muted_; }

private:
    void onMotion(const EmscriptenDeviceMotionEvent& e);

    std::unique_ptr<eng::SdlVideo> video_;  // SDL is up before the stage and after it
    eng::web::WebSaves saves_;              // outlives the store the stage keeps
    eng::Stage stage_;
    std::unique_ptr<eng::Application> app_;
    eng::SdlWindow* window_ = nullptr;  // the stage's view
    std::unique_ptr<eng::web::WebEvents> events_;
    std::unique_ptr<eng::web::WebLoop> loop_;
    std::unique_ptr<sim::Session> bot_;  // ?autopilot: the bot plays (benchmarks, demos)
    bool muted_ = false;
};

// The page's game once startWebGame() made it, else null.
WebGame* runningGame();

}  // namespace updraft::web
