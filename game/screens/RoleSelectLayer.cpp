/*
 * Lets a role be previewed and then made current. After set-up, selectedRole follows each tap on a
 * role button, while curRole changes only through the use button, which also stores it in
 * GameData. doChangeRole turns the two into what is seen: whose markers show and whether the use
 * button is offered. Roles are the indices 0 to 4 shared by kRoleTags and the widget arrays. Going
 * back leaves both numbers alone, so an unused selection is kept but not stored.
 */
#include "game/screens/RoleSelectLayer.h"

#include "game/data/GameData.h"
#include "game/scene/GameScene.h"
#include "game/screens/ScreenLayer.h"

namespace {

constexpr int kPanelTag = 30;
constexpr int kPanelZOrder = 1;
constexpr int kBackButtonTag = 33;
constexpr int kUseButtonTag = 386;

struct RoleTags {
    int button;
    int firstMarker;
    int secondMarker;
    int thirdMarker;
};
// The layout's tags per role; the second markers run 35, 43, 41, 39, 37 and the last role
// button is 374.
constexpr std::array<RoleTags, kRoleCount> kRoleTags = {{
    {55, 376, 35, 44},
    {56, 378, 43, 46},
    {57, 380, 41, 48},
    {58, 382, 39, 50},
    {374, 384, 37, 52},
}};

// Room for 3 fixed widgets and 4 per role: 3 + 4 x 5 = 23. n starts at 3 and ends at 23, which
// fills the array exactly.
constexpr std::array<WidgetNeed, 3 + 4 * kRoleCount> kNeeds = [] {
    std::array<WidgetNeed, 3 + 4 * kRoleCount> needs{};
    needs[0] = {kLayoutRoot, kPanelTag, WidgetKind::Panel};
    needs[1] = {kPanelTag, kBackButtonTag, WidgetKind::Button};
    needs[2] = {kPanelTag, kUseButtonTag, WidgetKind::Button};
    std::size_t n = 3;
    for (const RoleTags& role : kRoleTags) {
        needs[n++] = {kPanelTag, role.button, WidgetKind::Any};
        needs[n++] = {kPanelTag, role.firstMarker, WidgetKind::Any};
        needs[n++] = {kPanelTag, role.secondMarker, WidgetKind::Any};
        needs[n++] = {kPanelTag, role.thirdMarker, WidgetKind::Any};
    }
    return needs;
}();

}  // namespace

eng::Ptr<RoleSelectLayer> RoleSelectLayer::create() { return eng::make<RoleSelectLayer>(); }

eng::Ptr<RoleSelectLayer> RoleSelectLayer::creatWithLayer(GameScene* scene) {
    return createScreenLayer<RoleSelectLayer>(scene);
}

std::span<const WidgetNeed> RoleSelectLayer::requiredWidgets() { return kNeeds; }

RoleSelectLayer::RoleSelectLayer() = default;
RoleSelectLayer::~RoleSelectLayer() = default;

bool RoleSelectLayer::initWithLayer(GameScene* gameScene) {
    scene = gameScene;
    LayoutLookup lookup = gamePageLookup(*scene);
    panel = lookup.panel(lookup.root(), kPanelTag);
    eng::Button* back = lookup.button(panel, kBackButtonTag);
    useButton = lookup.button(panel, kUseButtonTag);
    for (std::size_t i = 0; i < kRoleTags.size(); ++i) {
        secondMarkers[i] = lookup.widget(panel, kRoleTags[i].secondMarker);
        thirdMarkers[i] = lookup.widget(panel, kRoleTags[i].thirdMarker);
        firstMarkers[i] = lookup.widget(panel, kRoleTags[i].firstMarker);
        roleButtons[i] = lookup.widget(panel, kRoleTags[i].button);
    }
    if (lookup.failed()) return false;

    adoptPanel(panel, this, kPanelZOrder);

    back->setTouchHandler([this](eng::Widget* s, eng::TouchPhase t) { doBack(s, t); });
    back->setVisible(true);
    back->setEnabled(true);

    useButton->setTouchHandler([this](eng::Widget* s, eng::TouchPhase t) { callUseRole(s, t); });
    useButton->setVisible(false);
    useButton->setEnabled(false);

    // The new tags may be set only after the lookups: role 4's button is found by 374 and then
    // carries 4, so its layout tag no longer finds it.
    for (std::size_t i = 0; i < kRoleTags.size(); ++i) {
        secondMarkers[i]->setVisible(false);
        thirdMarkers[i]->setVisible(false);
        firstMarkers[i]->setEnabled(false);
        firstMarkers[i]->setVisible(false);
        eng::Widget* button = roleButtons[i];
        button->setEnabled(true);
        button->setVisible(true);
        // The handler reads the role from the sender's tag.
        button->setTag(static_cast<int>(i));
        button->setTouchHandler([this](eng::Widget* s, eng::TouchPhase t) { doSelectRole(s, t); });
    }

    // curRole is set before doChangeRole compares with it. Both numbers are equal here, so the
    // current role's markers show and the use button stays hidden.
    curRole = selectedRole = GameData::getInstance()->getCurRoleID();
    doChangeRole(curRole);
    return true;
}

// With role 1 current, r = 3 shows role 3's markers and offers the use button, and r = 1 takes the
// button away again. An r outside 0 to 4 hides every marker.
void RoleSelectLayer::doChangeRole(int r) {
    for (std::size_t i = 0; i < kRoleTags.size(); ++i) {
        const bool shown = static_cast<int>(i) == r;
        firstMarkers[i]->setVisible(shown);
        secondMarkers[i]->setVisible(shown);
        thirdMarkers[i]->setVisible(shown);
    }
    const bool canUse = r != curRole;
    useButton->setVisible(canUse);
    useButton->setEnabled(canUse);
}

void RoleSelectLayer::doSelectRole(eng::Widget* sender, eng::TouchPhase type) {
    if (type != eng::TouchPhase::Ended) return;
    selectedRole = sender->tag();
    doChangeRole(selectedRole);
}

void RoleSelectLayer::callUseRole(eng::Widget*, eng::TouchPhase type) {
    if (type != eng::TouchPhase::Ended) return;
    // Assigned before doChangeRole, which then finds r equal to curRole and withdraws the use
    // button.
    curRole = selectedRole;
    GameData::getInstance()->setCurRoleID(curRole);
    doChangeRole(curRole);
}

void RoleSelectLayer::doBack(eng::Widget*, eng::TouchPhase type) {
    if (type != eng::TouchPhase::Ended) return;
    scene->setShowRoleSelectLayer(false);
}
