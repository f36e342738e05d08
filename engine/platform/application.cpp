/*
 * Passes a hide or show either to the application or to the stage's loop, never both, so an
 * application that is present must handle the loop itself.
 */
#include "engine/platform/application.h"

#include "engine/scene/stage.h"

namespace eng {

Application::~Application() = default;

ContextAttributes Application::contextAttributes() const { return {}; }

void setInBackground(Application* app, Stage& stage, bool background) {
    if (app != nullptr) {
        if (background)
            app->onEnterBackground();
        else
            app->onEnterForeground();
    } else if (background) {
        stage.stopLoop();
    } else {
        stage.startLoop();
    }
}

}  // namespace eng
