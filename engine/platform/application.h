// Application: the base of the game's application object, the one seam through which the
// engine's stage drives the game's life.
//
// The stage asks for contextAttributes() before it creates the drawing surface, calls
// onLaunched() once when it is ready to run scenes, and onEnterBackground() /
// onEnterForeground() each time the app is hidden and shown again (they alternate, starting
// with background). All calls come on the main thread. The stage does not own the object.
#pragma once

#include "engine/platform/context_attributes.h"

namespace eng {

class Application {
public:
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Sets up the first scene. Returning false aborts start-up.
    virtual bool onLaunched() = 0;
    // The app is hidden: stop what must not run unseen (frame loop, music).
    virtual void onEnterBackground() = 0;
    // The app is shown again: restart what onEnterBackground stopped.
    virtual void onEnterForeground() = 0;
    // The drawing-context format wanted; by default 8 bits for each of red, green, blue and
    // alpha, 24 bits of depth and 8 of stencil.
    virtual ContextAttributes contextAttributes() const;

protected:
    Application() = default;
};

class Stage;

// A back end's one way to hide or show the game: the application's own background and
// foreground calls, or, with no application, the stage's loop stopped or started.
void setInBackground(Application* app, Stage& stage, bool background);

}  // namespace eng
