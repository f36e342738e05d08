// Box2dContactScene: the scroll layout in Box2D 2.4 doing our contact world's job, in one of
// the set-ups below. Edge boxes are bodies of four two-sided edges each; the hero is a dynamic
// box that never sleeps, placed with SetTransform every frame; gravity 0. Begins are decided
// from the state after each step: a (hero, edge box) pair begins when some fixture of the box
// touches the hero after this step and none did after the previous one, as our world reports
// per body pair (counting Box2D's begin callbacks instead depends on the order in which one
// step ends one fixture's contact and begins another's). Box2D works in metres: 32 design
// points are one metre, which keeps every coordinate of the layout an exact binary fraction.
#pragma once

#include <box2d/box2d.h>

#include <memory>
#include <vector>

#include "bench/contact_world/begin_event.h"
#include "bench/contact_world/scroll_layout.h"

namespace bench {

enum class Box2dSetup {
    // Static bodies moved with SetTransform every frame (each of the 4N edge fixtures is
    // re-inserted into the broad phase every frame); contacts disabled in PreSolve.
    MovedStatics,
    // Kinematic bodies scrolled by their velocity, sensor fixtures; a wrap is a SetTransform.
    KinematicSensors,
    // Static bodies in the layer's space, where only the hero moves (and a box that wraps);
    // contacts disabled in PreSolve, or sensor fixtures.
    StaticWorld,
    StaticWorldSensors,
};

const char* nameOf(Box2dSetup setup);

class Box2dContactScene final {
public:
    Box2dContactScene(const ScrollLayout& layout, Box2dSetup setup);
    ~Box2dContactScene();
    Box2dContactScene(const Box2dContactScene&) = delete;
    Box2dContactScene& operator=(const Box2dContactScene&) = delete;

    // Frames run in order from 0.
    void runFrame(long frame);
    void setRecording(bool on) { recording_ = on; }
    const BeginLog& log() const { return log_; }
    long begins() const { return begins_; }

private:
    class Listener;
    void placeBoxes(long frame);
    void collectBegins(long frame);

    const ScrollLayout& layout_;
    const Box2dSetup setup_;
    std::vector<IntPoint> centres_;
    std::unique_ptr<Listener> listener_;  // outlives the world that calls it
    b2World world_;
    b2Body* hero_ = nullptr;
    std::vector<b2Body*> boxes_;
    std::vector<long> lastTouched_;  // by box: the last frame it touched the hero
    BeginLog log_;
    long begins_ = 0;
    bool recording_ = false;
};

}  // namespace bench
