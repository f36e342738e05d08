/*
 * Plays the scroll layout through the engine's physics world and notes which box begins touching
 * the hero in which frame. The constructor builds the nodes and registers a contact listener;
 * runFrame then places the nodes from the layout and steps the world, and the listener pairs each
 * begin with frame_. A box has one index throughout: in the layout, in boxes_ and as its node's
 * tag.
 */
#include "bench/contact_world/engine_contact_scene.h"

#include "engine/physics/physics_body.h"

namespace bench {
namespace {

constexpr std::uint32_t kHeroCategory = 0x1;
constexpr std::uint32_t kItemCategory = 0x2;
// Negative, so it cannot equal a box's tag, which is an index from 0.
constexpr int kHeroTag = -2;

eng::Vec2 toVec(IntPoint p) { return {static_cast<float>(p.x), static_cast<float>(p.y)}; }

}  // namespace

// The layout is kept by reference, so it must outlive this object.
EngineContactScene::EngineContactScene(const ScrollLayout& layout, EngineSetup setup)
    : layout_(layout),
      setup_(setup),
      centres_(layout.startCentres()),
      scene_(eng::PhysicsScene::create()) {
    stage_.runWithScene(scene_);
    auto layer = eng::Node::create();
    layer->setAnchor({0, 0});
    scene_->addChild(layer);
    layer_ = layer.get();
    eng::Node* boxParent = setup == EngineSetup::Layer ? layer_ : scene_.get();
    scene_->world().setGravity({0, 0});

    eng::BodyDef heroDef;
    heroDef.shape = eng::BodyShape::Box;
    heroDef.size = {2.0f * ScrollLayout::kHeroHalfWidth, 2.0f * ScrollLayout::kHeroHalfHeight};
    heroDef.categoryMask = kHeroCategory;
    heroDef.collisionMask = kItemCategory;
    heroDef.contactTestMask = kItemCategory;
    auto hero = eng::Node::create();
    hero->setTag(kHeroTag);
    hero->setPosition(toVec(layout.heroCentre(0)));
    hero->setBody(eng::PhysicsBody::create(heroDef));
    scene_->addChild(hero);
    hero_ = hero.get();

    const auto& boxes = layout.boxes();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        eng::BodyDef def;
        def.shape = eng::BodyShape::EdgeBox;
        def.size = {2.0f * boxes[i].half, 2.0f * boxes[i].half};
        def.categoryMask = kItemCategory;
        def.collisionMask = kHeroCategory;
        def.contactTestMask = kHeroCategory;
        auto n = eng::Node::create();
        n->setTag(static_cast<int>(i));
        n->setPosition(toVec(layout.boxCentre(static_cast<int>(i), 0)));
        n->setBody(eng::PhysicsBody::create(def));
        boxParent->addChild(n);
        boxes_.push_back(n.get());
    }

    scene_->world().addContactListener(scene_, [this](const eng::Contact& c) {
        ++begins_;
        const eng::Node* box = c.nodeA();
        // The log needs the box's tag, so the other node is taken when the hero comes first.
        if (box == hero_) {
            ++misordered_;
            box = c.nodeB();
        }
        if (recording_) log_.push_back({frame_, box->tag()});
        return true;
    });
}

void EngineContactScene::runFrame(long frame) {
    frame_ = frame;
    if (setup_ == EngineSetup::EveryItemMoved) {
        // centres_ moves one step per call from frame 0, so a skipped or repeated frame would put
        // the boxes out of step with the hero, whose place follows from the frame number.
        if (frame > 0) layout_.advance(centres_);
        for (std::size_t i = 0; i < boxes_.size(); ++i) boxes_[i]->setPosition(toVec(centres_[i]));
    } else if (frame > 0 && frame % layout_.rebasePeriod() == 0) {
        // Layer and boxes must jump back together: both change, but their sums, the places in the
        // scene, go on as in any other frame.
        layer_->setPositionY(0);
        for (std::size_t i = 0; i < boxes_.size(); ++i)
            boxes_[i]->setPosition(toVec(layout_.boxInLayer(static_cast<int>(i), frame)));
    } else {
        // Boxes that do not wrap keep their layer coordinates and are carried by the layer.
        layer_->setPositionY(static_cast<float>(layout_.layerY(frame)));
        for (int i : layout_.wrapsAt(frame))
            boxes_[static_cast<std::size_t>(i)]->setPosition(toVec(layout_.boxInLayer(i, frame)));
    }
    hero_->setPosition(toVec(layout_.heroCentre(frame)));
    scene_->world().step(stage_.frameInterval());
}

}  // namespace bench
