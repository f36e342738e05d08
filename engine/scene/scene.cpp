/*
 * Gives scenes and layers the stage's design size at construction, or 540 by 960 when there is no
 * current stage.
 */
#include "engine/scene/scene.h"

#include "engine/scene/stage.h"

namespace eng {
namespace {
Size designSize() { return Stage::current() ? Stage::current()->designSize() : Size{540, 960}; }
}  // namespace

Scene::Scene() {
    setAnchor({0, 0});
    setContentSize(designSize());
}

void Scene::stepPhysics(double) {}

Layer::Layer() {
    setAnchor({0, 0});
    setContentSize(designSize());
}

}  // namespace eng
