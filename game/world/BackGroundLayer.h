// BackGroundLayer: the far background, three copies of one full-screen picture stacked so the
// view is always covered. Drifts down by a fiftieth of every jump and up by a fiftieth of
// every fall; never rises above its start. Main thread only.
#pragma once

#include "engine/scene/scene.h"

namespace eng {
class Sprite;
}

class BackGroundLayer final : public eng::Layer {
public:
    // The layer, built (autoreleased), or null.
    static BackGroundLayer* create();

    BackGroundLayer();
    ~BackGroundLayer() override;

    // The update step, every 0.1 s from the game scene's tick: re-stacks the pictures.
    void update(float dt) override;
    void setPause(bool p);
    bool getIsPause() const { return isPause; }
    void callGroundMoveDown(float distance);
    void callGroundMoveUp(float distance);

    eng::Sprite* getBgStart() const { return bgStart; }
    eng::Sprite* getBgOdd() const { return bgOdd; }
    eng::Sprite* getBgEven() const { return bgEven; }

private:
    bool init();

    eng::Sprite* bgStart = nullptr;
    eng::Sprite* bgOdd = nullptr;
    eng::Sprite* bgEven = nullptr;
    bool isPause = false;
};
