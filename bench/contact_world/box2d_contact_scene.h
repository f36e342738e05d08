// Box2dContactScene: the scroll layout in Box2D 2.4 doing our contact world's job: edge boxes
// as static bodies of four two-sided edges each, the hero a dynamic box that never sleeps, both
// placed with SetTransform every frame, gravity 0, every contact disabled in PreSolve so bodies
// never push each other. Box2D reports a begin per fixture; the scene counts a begin only when
// a (hero, edge box) pair had no touching fixture before, as our world reports per body pair.
// Box2D works in metres: 32 design points are one metre, which keeps every coordinate of the
// layout an exact binary fraction.
#pragma once

#include <box2d/box2d.h>

#include <memory>
#include <vector>

#include "bench/contact_world/begin_event.h"
#include "bench/contact_world/scroll_layout.h"

namespace bench {

class Box2dContactScene final {
public:
    explicit Box2dContactScene(const ScrollLayout& layout);
    ~Box2dContactScene();
    Box2dContactScene(const Box2dContactScene&) = delete;
    Box2dContactScene& operator=(const Box2dContactScene&) = delete;

    // Frames run in order from 0.
    void runFrame(long frame);
    void setRecording(bool on);
    const BeginLog& log() const;
    long begins() const;

private:
    class Listener;
    const ScrollLayout& layout_;
    std::vector<IntPoint> centres_;
    std::unique_ptr<Listener> listener_;  // outlives the world that calls it
    b2World world_;
    b2Body* hero_ = nullptr;
    std::vector<b2Body*> boxes_;
};

}  // namespace bench
