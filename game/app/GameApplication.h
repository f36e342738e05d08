// GameApplication: the game's application object, the thin shell the engine drives. On launch
// it sets up the 540 x 960 exact-fit design screen, the 1/60 s frame interval, preloads the
// sounds and shows the main menu; going to the background freezes the frame loop and all
// sound, coming back restarts both. It derives privately from the engine's Application so only
// its own factory hands it out as one. Main thread only.
#pragma once

#include <memory>

#include "engine/platform/application.h"

class GameApplication final : private eng::Application {
    struct CreateKey {};

public:
    // A new application object, as the engine's Application it is driven through.
    static std::unique_ptr<eng::Application> create();

    explicit GameApplication(CreateKey key);
    ~GameApplication() override;

private:
    bool onLaunched() override;
    void onEnterBackground() override;
    void onEnterForeground() override;
    eng::ContextAttributes contextAttributes() const override;
};
