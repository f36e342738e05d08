// The steps the game scene's screen layers (buttons, tips, pause, revive, start panel, roles)
// share: made and set up in one call, their widgets looked up in the game page's layout, and
// their panel taken out of the layout into the layer, enabled and shown.
#pragma once

#include <string_view>

#include "engine/core/ptr.h"
#include "game/screens/LayoutLookup.h"

class GameScene;

inline constexpr std::string_view kGamePageLayout = "ui/GamePage.json";

// Layer::create() then initWithLayer(scene); null when either fails.
template <class Layer>
eng::Ptr<Layer> createScreenLayer(GameScene* scene) {
    eng::Ptr<Layer> layer = Layer::create();
    if (!layer || !layer->initWithLayer(scene)) return nullptr;
    return layer;
}

// A lookup in the game scene's layout tree.
LayoutLookup gamePageLookup(const GameScene& scene);

// Moves the panel into `layer` at zOrder, enabled and shown (after a lookup that found it).
void adoptPanel(eng::Panel* panel, eng::Node* layer, int zOrder = 0);
