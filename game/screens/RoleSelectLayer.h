// RoleSelectLayer: picks which of the five roles the hero is. Tapping a role shows its three
// markers; the use button makes the selected role the current one (stored at once). Takes panel
// 30 out of the game scene's layout; shown and hidden only by the game scene, which keeps the
// game paused meanwhile. Main thread only.
#pragma once

#include <array>
#include <span>

#include "engine/input/input.h"
#include "engine/scene/scene.h"
#include "game/screens/LayoutLookup.h"

class GameScene;

inline constexpr int kRoleCount = 5;

class RoleSelectLayer final : public eng::Layer {
public:
    static eng::Ptr<RoleSelectLayer> create();
    // The layer with its set-up done, or null (the half-built layer is destroyed).
    static eng::Ptr<RoleSelectLayer> creatWithLayer(GameScene* scene);
    // The widgets the set-up takes from "ui/GamePage.json".
    static std::span<const WidgetNeed> requiredWidgets();

    RoleSelectLayer();
    ~RoleSelectLayer() override;

    bool initWithLayer(GameScene* scene);
    // Shows the markers of role r only; the use button shows while r is not the current role.
    void doChangeRole(int r);

    void doSelectRole(eng::Widget* sender, eng::TouchPhase type);
    void callUseRole(eng::Widget* sender, eng::TouchPhase type);
    void doBack(eng::Widget* sender, eng::TouchPhase type);

    int getCurRole() const { return curRole; }
    int getSelectedRole() const { return selectedRole; }
    eng::Panel* getPanel() const { return panel; }
    eng::Button* getUseButton() const { return useButton; }
    eng::Widget* getRoleButton(int i) const { return roleButtons[static_cast<std::size_t>(i)]; }
    eng::Widget* getFirstMarker(int i) const { return firstMarkers[static_cast<std::size_t>(i)]; }
    eng::Widget* getSecondMarker(int i) const { return secondMarkers[static_cast<std::size_t>(i)]; }
    eng::Widget* getThirdMarker(int i) const { return thirdMarkers[static_cast<std::size_t>(i)]; }

private:
    GameScene* scene = nullptr;
    eng::Panel* panel = nullptr;
    eng::Button* useButton = nullptr;
    std::array<eng::Widget*, kRoleCount> roleButtons{};
    std::array<eng::Widget*, kRoleCount> firstMarkers{};
    std::array<eng::Widget*, kRoleCount> secondMarkers{};
    std::array<eng::Widget*, kRoleCount> thirdMarkers{};
    int curRole = 0;
    int selectedRole = 0;
};
