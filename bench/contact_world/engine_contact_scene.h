// EngineContactScene: the scroll layout in our ContactWorld (a physics scene on a stage), the
// hero a dynamic box node, the edge boxes as nodes either in a layer that scrolls (as the game's
// items are; a box that wraps is moved in the layer) or each moved by position every frame.
#pragma once

#include <vector>

#include "bench/contact_world/begin_event.h"
#include "bench/contact_world/scroll_layout.h"
#include "engine/physics/physics_scene.h"
#include "engine/scene/stage.h"

namespace bench {

enum class EngineSetup { Layer, EveryItemMoved };

class EngineContactScene final {
public:
    EngineContactScene(const ScrollLayout& layout, EngineSetup setup);
    EngineContactScene(const EngineContactScene&) = delete;
    EngineContactScene& operator=(const EngineContactScene&) = delete;

    // Moves every node to its place for the frame and steps the contact world. Frames run in
    // order from 0.
    void runFrame(long frame);
    // Begins seen so far when recording (else only counted).
    void setRecording(bool on) { recording_ = on; }
    const BeginLog& log() const { return log_; }
    long begins() const { return begins_; }
    // Contacts whose first body was not the edge box (must stay 0).
    long misordered() const { return misordered_; }

private:
    const ScrollLayout& layout_;
    const EngineSetup setup_;
    std::vector<IntPoint> centres_;
    eng::Stage stage_;
    eng::Ptr<eng::PhysicsScene> scene_;
    eng::Node* layer_ = nullptr;
    eng::Node* hero_ = nullptr;
    std::vector<eng::Node*> boxes_;
    BeginLog log_;
    long frame_ = 0;
    long begins_ = 0;
    long misordered_ = 0;
    bool recording_ = false;
};

}  // namespace bench
