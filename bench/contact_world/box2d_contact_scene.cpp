#include "bench/contact_world/box2d_contact_scene.h"

#include <cstdint>

namespace bench {
namespace {

constexpr float kPointsPerMetre = 32;
constexpr std::uintptr_t kHeroId = 0;  // user data: 0 the hero, i + 1 edge box i

b2Vec2 metres(IntPoint p) { return {p.x / kPointsPerMetre, p.y / kPointsPerMetre}; }

}  // namespace

class Box2dContactScene::Listener final : public b2ContactListener {
public:
    explicit Listener(std::size_t boxes) : touchingFixtures_(boxes, 0) {}

    void BeginContact(b2Contact* contact) override {
        const int box = boxOf(contact);
        if (box < 0) return;
        if (touchingFixtures_[static_cast<std::size_t>(box)]++ == 0) {
            ++begins;
            if (recording) log.push_back({frame, box});
        }
    }
    void EndContact(b2Contact* contact) override {
        const int box = boxOf(contact);
        if (box >= 0) --touchingFixtures_[static_cast<std::size_t>(box)];
    }
    void PreSolve(b2Contact* contact, const b2Manifold*) override { contact->SetEnabled(false); }

    long frame = 0;
    long begins = 0;
    bool recording = false;
    BeginLog log;

private:
    // Index of the edge box in a hero-box contact; -1 for anything else.
    static int boxOf(b2Contact* c) {
        const std::uintptr_t a = c->GetFixtureA()->GetBody()->GetUserData().pointer;
        const std::uintptr_t b = c->GetFixtureB()->GetBody()->GetUserData().pointer;
        if (a == kHeroId && b != kHeroId) return static_cast<int>(b - 1);
        if (b == kHeroId && a != kHeroId) return static_cast<int>(a - 1);
        return -1;
    }
    std::vector<int> touchingFixtures_;
};

Box2dContactScene::Box2dContactScene(const ScrollLayout& layout)
    : layout_(layout),
      centres_(layout.startCentres()),
      listener_(std::make_unique<Listener>(layout.boxes().size())),
      world_(b2Vec2(0, 0)) {
    world_.SetContactListener(listener_.get());

    b2BodyDef heroDef;
    heroDef.type = b2_dynamicBody;
    heroDef.allowSleep = false;
    heroDef.position = metres(layout.heroCentre(0));
    heroDef.userData.pointer = kHeroId;
    hero_ = world_.CreateBody(&heroDef);
    b2PolygonShape heroShape;
    heroShape.SetAsBox(ScrollLayout::kHeroHalfWidth / kPointsPerMetre,
                       ScrollLayout::kHeroHalfHeight / kPointsPerMetre);
    hero_->CreateFixture(&heroShape, 1.0f);

    const auto& boxes = layout.boxes();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position = metres(layout.boxCentre(static_cast<int>(i), 0));
        def.userData.pointer = i + 1;
        b2Body* body = world_.CreateBody(&def);
        const float h = boxes[i].half / kPointsPerMetre;
        const b2Vec2 corners[4] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
        for (int k = 0; k < 4; ++k) {
            b2EdgeShape edge;
            edge.SetTwoSided(corners[k], corners[(k + 1) % 4]);
            body->CreateFixture(&edge, 0.0f);
        }
        boxes_.push_back(body);
    }
}

Box2dContactScene::~Box2dContactScene() = default;

void Box2dContactScene::runFrame(long frame) {
    listener_->frame = frame;
    if (frame > 0) layout_.advance(centres_);
    for (std::size_t i = 0; i < boxes_.size(); ++i) boxes_[i]->SetTransform(metres(centres_[i]), 0);
    hero_->SetTransform(metres(layout_.heroCentre(frame)), 0);
    world_.Step(1.0f / 60.0f, 8, 3);
}

void Box2dContactScene::setRecording(bool on) { listener_->recording = on; }
const BeginLog& Box2dContactScene::log() const { return listener_->log; }
long Box2dContactScene::begins() const { return listener_->begins; }

}  // namespace bench
