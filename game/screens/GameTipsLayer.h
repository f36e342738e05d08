// GameTipsLayer: the ready/go count-in of every run. A ready picture pops up (1.5 s), then a
// go picture in its place (1.5 s), then the run starts through GameScene::doGameStart. The
// layer is empty between sequences; the game's pause does not stop it. Main thread only.
#pragma once

#include "engine/core/math.h"
#include "engine/scene/scene.h"

class GameScene;

class GameTipsLayer final : public eng::Layer {
public:
    static eng::Ptr<GameTipsLayer> create();
    // The layer with its set-up done, or null (the half-built layer is destroyed).
    static eng::Ptr<GameTipsLayer> creatWithLayer(GameScene* scene);

    GameTipsLayer();
    ~GameTipsLayer() override;

    bool initWithLayer(GameScene* scene);
    // Starts the sequence; the run starts 3.0 s later.
    void showGameReady();
    // Step two: the ready picture goes, the go picture pops up.
    void hideReadShowGo(eng::Node* picture);
    // Step three: the go picture goes and the run starts.
    void hideGoDoGameStart(eng::Node* picture);

private:
    GameScene* scene = nullptr;
};
