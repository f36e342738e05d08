/*
 * Ties widget lookups to the game page's layout tree and hands a found panel over to its screen
 * layer.
 */
#include "game/screens/ScreenLayer.h"

#include "game/scene/GameScene.h"

LayoutLookup gamePageLookup(const GameScene& scene) {
    return LayoutLookup(kGamePageLayout, scene.getUIRoot());
}

void adoptPanel(eng::Panel* panel, eng::Node* layer, int zOrder) {
    moveWidget(panel, layer, zOrder);
    panel->setEnabled(true);
    panel->setVisible(true);
}
