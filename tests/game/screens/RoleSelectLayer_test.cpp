// The role selection on the real game scene: the markers of each role (the layout's
// non-ascending second markers and role button 374), the use button, storing the role and
// what the layer keeps between openings.
#include "game/screens/RoleSelectLayer.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/ui/layout_loader.h"
#include "game/actors/Hero.h"
#include "game/screens/RankLayer.h"
#include "tests/game/screens/ScreenTestSupport.h"

namespace {

struct RoleTags {
    int button, first, second, third;
};
// The index in this table is the role id. The second markers run 35, 43, 41, 39, 37 and do not
// rise with the role as the first and third ones do.
constexpr RoleTags kRoles[] = {
    {55, 376, 35, 44}, {56, 378, 43, 46}, {57, 380, 41, 48}, {58, 382, 39, 50}, {374, 384, 37, 52},
};

class RoleSelectLayerTest : public gametest::ScreenTest {
protected:
    void open(int storedRole) {
        // The role has to be in the store before getInstance() builds the player data. Tag 9 on
        // the start panel opens the selection.
        freshInstall();
        store().setInt("s_curRoleID", storedRole);
        GameData::getInstance()->saveTeach();
        game = openGame();
        ASSERT_NE(game, nullptr);
        tap(game->getRankLayer()->getPanel()->childWidget(9));
        ASSERT_TRUE(layer()->isVisible());
    }
    RoleSelectLayer* layer() const { return game->getRoleSelectLayer(); }
    eng::Widget* widget(int tag) const { return layer()->getPanel()->childWidget(tag); }
    // The marker tags that show now.
    std::set<int> shownMarkers() const {
        std::set<int> shown;
        for (const RoleTags& r : kRoles)
            for (int tag : {r.first, r.second, r.third})
                if (widget(tag)->isVisible()) shown.insert(tag);
        return shown;
    }
    static std::set<int> markersOf(int role) {
        return {kRoles[role].first, kRoles[role].second, kRoles[role].third};
    }
    bool useShows() const {
        return layer()->getUseButton()->isVisible() && layer()->getUseButton()->isEnabled();
    }

    GameScene* game = nullptr;
};

TEST_F(RoleSelectLayerTest, OpeningShowsTheCurrentRolesMarkersAndNoUseButton) {
    open(2);
    EXPECT_EQ(shownMarkers(), markersOf(2));
    EXPECT_FALSE(useShows());
    EXPECT_EQ(layer()->getCurRole(), 2);
    EXPECT_EQ(layer()->getSelectedRole(), 2);
    for (const RoleTags& r : kRoles)
        EXPECT_FALSE(widget(r.first)->isEnabled()) << "first markers take no touches";
}

TEST_F(RoleSelectLayerTest, EachRoleButtonShowsItsOwnThreeMarkers) {
    open(2);
    // Each tap moves the selection while the current role stays 2, so the use button is hidden for
    // role 2 alone, although it was shown one step earlier.
    for (int role = 0; role < 5; ++role) {
        SCOPED_TRACE(role);
        tap(layer()->getRoleButton(role));
        EXPECT_EQ(layer()->getSelectedRole(), role);
        EXPECT_EQ(shownMarkers(), markersOf(role));
        EXPECT_EQ(useShows(), role != 2);
    }
}

TEST_F(RoleSelectLayerTest, RoleButtonsAreTheLayoutsButtonsInRoleOrder) {
    // The layer's own buttons carry the role as their tag and cannot be found by layout tag. A
    // second copy of the layout is loaded to match them by position.
    auto layout = eng::layoutLoader().load("ui/GamePage.json");
    ASSERT_TRUE(layout.ok()) << layout.error().message;
    eng::Widget* panel = layout.value()->childWidget(30);
    ASSERT_NE(panel, nullptr);
    open(0);
    for (int role = 0; role < 5; ++role) {
        SCOPED_TRACE(kRoles[role].button);
        eng::Widget* inLayout = panel->childWidget(kRoles[role].button);
        ASSERT_NE(inLayout, nullptr);
        EXPECT_EQ(layer()->getRoleButton(role)->position(), inLayout->position());
        EXPECT_EQ(layer()->getRoleButton(role)->tag(), role) << "the sender's tag carries the role";
    }
}

TEST_F(RoleSelectLayerTest, TappingAnotherRoleAndBackTogglesTheUseButton) {
    open(2);
    tap(layer()->getRoleButton(4));
    EXPECT_EQ(shownMarkers(), (std::set<int>{384, 37, 52}));
    EXPECT_TRUE(useShows());
    tap(layer()->getRoleButton(2));
    EXPECT_EQ(shownMarkers(), markersOf(2));
    EXPECT_FALSE(useShows());
    EXPECT_EQ(store().getInt("s_curRoleID", -1), 2) << "selecting stores nothing";
}

TEST_F(RoleSelectLayerTest, UseMakesTheRoleCurrentAndStoredForTheNextRunsAndRestarts) {
    open(2);
    tap(layer()->getRoleButton(3));
    tap(layer()->getUseButton());
    EXPECT_EQ(layer()->getCurRole(), 3);
    EXPECT_EQ(GameData::getInstance()->getCurRoleID(), 3);
    EXPECT_EQ(store().getInt("s_curRoleID", -1), 3);
    EXPECT_FALSE(useShows());
    EXPECT_EQ(shownMarkers(), markersOf(3));

    // Tag 33 is the back button. Leaving makes the start panel take touches again, which the tap
    // on its start button needs.
    tap(widget(33));
    tap(game->getRankLayer()->getPanel()->childWidget(10));
    EXPECT_EQ(game->getCurHero()->getHeroNum(), 4) << "role 3 plays movements with suffix 4";

    // Drops the player data and reopens the store from disk, so role 3 can come only from what the
    // use button stored. openGame() then replaces the scene built on the old data.
    restart();
    game = openGame();
    tap(game->getRankLayer()->getPanel()->childWidget(9));
    EXPECT_EQ(shownMarkers(), markersOf(3));
    tap(widget(33));
    tap(game->getRankLayer()->getPanel()->childWidget(10));
    EXPECT_EQ(game->getCurHero()->getHeroNum(), 4);
}

TEST_F(RoleSelectLayerTest, BackKeepsTheCurrentRoleAndTheLayerIsNotRefreshedWhenReopened) {
    open(2);
    // Role 1 is selected but not used. Going back keeps role 2 current and the game paused, and
    // the reopened layer still shows role 1 with its use button, because opening does not reset
    // the selection.
    tap(layer()->getRoleButton(1));
    tap(widget(33));
    EXPECT_FALSE(layer()->isVisible());
    EXPECT_TRUE(game->getRankLayer()->getPanel()->isEnabled());
    EXPECT_EQ(GameData::getInstance()->getCurRoleID(), 2);
    EXPECT_TRUE(game->getIsPause());
    tap(game->getRankLayer()->getPanel()->childWidget(9));
    EXPECT_EQ(shownMarkers(), markersOf(1));
    EXPECT_TRUE(useShows());
}

TEST_F(RoleSelectLayerTest, AHiddenLayerTakesNoTouches) {
    open(2);
    // Fetched before the layer is hidden, so the tap lands where the button of role 4 was; the
    // selection has to stay at 2.
    eng::Widget* role4 = layer()->getRoleButton(4);
    tap(widget(33));
    tap(role4);
    EXPECT_EQ(layer()->getSelectedRole(), 2);
}

}  // namespace
