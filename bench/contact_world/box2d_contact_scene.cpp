/*
 * Runs the scroll layout in a Box2D world and derives begin events from which contacts touch. The
 * constructor builds the hero and the boxes for frame 0. After that runFrame places boxes and
 * hero, steps the world and lets collectBegins compare the touching boxes with those of the frame
 * before. Both the moved centres and lastTouched_ carry over between frames, so no frame may be
 * skipped or repeated.
 */
#include "bench/contact_world/box2d_contact_scene.h"

#include <cstdint>

namespace bench {
namespace {

constexpr float kPointsPerMetre = 32;
// A power of two, so a frame's scroll by velocity (4 points) is exact.
constexpr float kTimeStep = 1.0f / 64.0f;
constexpr std::uintptr_t kHeroId = 0;  // user data: 0 the hero, i + 1 edge box i

b2Vec2 metres(IntPoint p) { return {p.x / kPointsPerMetre, p.y / kPointsPerMetre}; }

// The hero must be placed in the same space as the boxes, so the constructor and runFrame both ask
// this.
bool inLayer(Box2dSetup s) {
    return s == Box2dSetup::StaticWorld || s == Box2dSetup::StaticWorldSensors;
}

}  // namespace

const char* nameOf(Box2dSetup setup) {
    switch (setup) {
        case Box2dSetup::MovedStatics: return "moved statics";
        case Box2dSetup::KinematicSensors: return "kinematic + sensors";
        case Box2dSetup::StaticWorld: return "static world";
        case Box2dSetup::StaticWorldSensors: return "static world + sensors";
    }
    return "?";
}

// Only keeps contacts from pushing bodies apart; begins are read after the step.
class Box2dContactScene::Listener final : public b2ContactListener {
public:
    // Box2D enables a contact again at each update, so this has to happen in every step. The
    // contact still counts as touching, which is what collectBegins reads.
    void PreSolve(b2Contact* contact, const b2Manifold*) override { contact->SetEnabled(false); }
};

// lastTouched_ starts at -2 because the frame before frame 0 is -1: starting at -1 would hide the
// begin of a box that touches at frame 0. The layout is kept by reference and must outlive the
// scene.
Box2dContactScene::Box2dContactScene(const ScrollLayout& layout, Box2dSetup setup)
    : layout_(layout),
      setup_(setup),
      centres_(layout.startCentres()),
      listener_(std::make_unique<Listener>()),
      world_(b2Vec2(0, 0)),
      lastTouched_(layout.boxes().size(), -2) {
    world_.SetContactListener(listener_.get());

    b2BodyDef heroDef;
    heroDef.type = b2_dynamicBody;
    // Box2D skips contacts in which neither body is awake and non-static, so a sleeping hero would
    // freeze its contacts with static boxes.
    heroDef.allowSleep = false;
    heroDef.position = metres(layout.heroCentre(0));
    heroDef.userData.pointer = kHeroId;
    hero_ = world_.CreateBody(&heroDef);
    b2PolygonShape heroShape;
    heroShape.SetAsBox(ScrollLayout::kHeroHalfWidth / kPointsPerMetre,
                       ScrollLayout::kHeroHalfHeight / kPointsPerMetre);
    hero_->CreateFixture(&heroShape, 1.0f);

    const bool kinematic = setup == Box2dSetup::KinematicSensors;
    const bool sensors = kinematic || setup == Box2dSetup::StaticWorldSensors;
    const auto& boxes = layout.boxes();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        b2BodyDef def;
        def.type = kinematic ? b2_kinematicBody : b2_staticBody;
        def.allowSleep = false;
        const int box = static_cast<int>(i);
        def.position =
            metres(inLayer(setup) ? layout.boxInLayer(box, 0) : layout.boxCentre(box, 0));
        // For a scroll of 4 points this is -4 / 32 * 64 = -8 metres per second, so one step of
        // 1/64 s moves the box down 0.125 metres, which is 4 points.
        if (kinematic)
            def.linearVelocity = {0, -ScrollLayout::kScrollPerFrame / kPointsPerMetre / kTimeStep};
        def.userData.pointer = i + 1;
        b2Body* body = world_.CreateBody(&def);
        const float h = boxes[i].half / kPointsPerMetre;
        const b2Vec2 corners[4] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
        // Four edges form an outline without an interior; for k = 3 the modulo closes it back to
        // corner 0.
        for (int k = 0; k < 4; ++k) {
            b2EdgeShape edge;
            edge.SetTwoSided(corners[k], corners[(k + 1) % 4]);
            b2FixtureDef fd;
            fd.shape = &edge;
            fd.isSensor = sensors;
            body->CreateFixture(&fd);
        }
        boxes_.push_back(body);
    }
}

// Defined here because deleting the Listener needs its full type, which the header only declares.
Box2dContactScene::~Box2dContactScene() = default;

void Box2dContactScene::placeBoxes(long frame) {
    // The constructor has already placed the boxes for frame 0.
    if (frame == 0) return;
    switch (setup_) {
        case Box2dSetup::MovedStatics:
            layout_.advance(centres_);
            for (std::size_t i = 0; i < boxes_.size(); ++i)
                boxes_[i]->SetTransform(metres(centres_[i]), 0);
            return;
        case Box2dSetup::KinematicSensors:
            // The step before moved every box by its velocity; a box that left the bottom goes up.
            for (int i : layout_.wrapsAt(frame))
                boxes_[static_cast<std::size_t>(i)]->SetTransform(
                    metres(layout_.boxCentre(i, frame)), 0);
            return;
        case Box2dSetup::StaticWorld:
        case Box2dSetup::StaticWorldSensors:
            // Placing every box anew also covers those that wrap on this frame, so the loop below
            // is skipped.
            if (frame % layout_.rebasePeriod() == 0) {
                for (std::size_t i = 0; i < boxes_.size(); ++i)
                    boxes_[i]->SetTransform(metres(layout_.boxInLayer(static_cast<int>(i), frame)),
                                            0);
                return;
            }
            for (int i : layout_.wrapsAt(frame))
                boxes_[static_cast<std::size_t>(i)]->SetTransform(
                    metres(layout_.boxInLayer(i, frame)), 0);
            return;
    }
}

void Box2dContactScene::runFrame(long frame) {
    placeBoxes(frame);
    IntPoint hero = layout_.heroCentre(frame);
    // With the hero at y 100 and the layer at -40, the hero stands at 140 in the layer.
    if (inLayer(setup_)) hero.y -= layout_.layerY(frame);
    hero_->SetTransform(metres(hero), 0);
    world_.Step(kTimeStep, 8, 3);
    collectBegins(frame);
}

// A box touching in frames 5, 6 and 8 begins at 5 and at 8: in frame 6 its last touch is 5, the
// frame before, but in frame 8 it is 6.
void Box2dContactScene::collectBegins(long frame) {
    for (b2ContactEdge* e = hero_->GetContactList(); e != nullptr; e = e->next) {
        // A contact exists as soon as the fixtures' bounding boxes overlap, before the shapes
        // themselves touch.
        if (!e->contact->IsTouching()) continue;
        const std::uintptr_t id = e->other->GetUserData().pointer;
        if (id == kHeroId) continue;
        long& last = lastTouched_[id - 1];
        if (last == frame) continue;  // another fixture of the same box
        if (last != frame - 1) {
            ++begins_;
            if (recording_) log_.push_back({frame, static_cast<int>(id - 1)});
        }
        // Stored even when nothing began, or a lasting touch would count as a new begin two frames
        // later.
        last = frame;
    }
}

}  // namespace bench
