/*
 * Checks how widgets take touches, switch their pictures and draw. Most tests put widgets on a
 * layer in the stage's scene, send touches through the stage's input, and compare the phases that
 * reached the handler, logged as one letter each. The rest look at the tree, at sprite scales, or
 * at the draw calls caught by a recording canvas. A widget hears touches only once it is in the
 * running scene, so the order of building, attaching and touching matters in every touch test.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/widgets.h"
#include "tests/engine/assets/asset_test_support.h"

namespace eng {
namespace {

using test::AssetStage;
using test::RecordingCanvas;

// One letter per phase lets a whole touch be compared as a string: a tap is "BE" and a touch
// released outside is "BC". The switch has no default, so a compiler can warn when a phase is
// added; the '?' covers values outside the enum.
char letter(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began: return 'B';
        case TouchPhase::Moved: return 'M';
        case TouchPhase::Ended: return 'E';
        case TouchPhase::Cancelled: return 'C';
    }
    return '?';
}

// A 40 x 20 button centred at (100, 100) covers x 80..120, y 90..110.
constexpr Vec2 kInside{100, 100};
// Inside the button but away from its centre, so a touch can move and still count as inside.
constexpr Vec2 kInside2{115, 95};
// At the button's own height but past its right edge at x 120, so only x puts it outside.
constexpr Vec2 kOutside{200, 100};

// Members are built in the order they are declared, so the stage exists before the layer is
// created. SetUp then attaches the layer to the scene, and widgets added to it afterwards are
// running at once.
struct WidgetTest : ::testing::Test {
    AssetStage s;
    Ptr<Layer> layer = Layer::create();
    std::string log;

    void SetUp() override {
        s.temp.writePng("pics/btn.png", 40, 20);
        s.temp.writePng("pics/btn_down.png", 40, 20);
        s.temp.writePng("pics/btn_off.png", 40, 20);
        s.temp.writePng("pics/box.png", 10, 10);
        s.scene->addChild(layer);
    }
    // Returns the button unattached, because some tests check what happens before it joins the
    // scene. All three pictures are 40 x 20, so a change of look leaves the area that takes
    // touches as it was.
    Ptr<Button> button(Vec2 pos = kInside, std::string* into = nullptr) {
        auto b = Button::create(makeSprite("pics/btn.png"), makeSprite("pics/btn_down.png"),
                                makeSprite("pics/btn_off.png"));
        b->setPosition(pos);
        record(*b, into);
        return b;
    }
    // The handler keeps a plain pointer to the string, so a string passed as into has to outlive
    // the last touch sent to the widget. With none given, the phases go to the fixture's log.
    void record(Widget& w, std::string* into = nullptr) {
        std::string* out = into ? into : &log;
        w.setTouchHandler([out](Widget*, TouchPhase p) { *out += letter(p); });
    }
    // The id tells fingers apart. A test with one finger can leave it at 0, but the phases of one
    // touch have to share the same id.
    void touch(TouchPhase phase, Vec2 at, int id = 0) {
        s.stage.input().touch(s.scene, phase, id, at);
    }
    void tap(Vec2 at) { s.stage.input().tap(s.scene, at); }
    std::size_t listeners() { return s.stage.input().listenerCount(); }
};

TEST_F(WidgetTest, ListensOnlyWhileRunningAndTakingTouches) {
    // Counts are compared with this starting value, so the test does not depend on what else
    // listens on the stage.
    const std::size_t base = listeners();
    auto image = ImageWidget::create(makeSprite("pics/box.png"));
    layer->addChild(image);
    EXPECT_EQ(listeners(), base);  // a plain picture takes no touches
    record(*image);
    EXPECT_EQ(listeners(), base + 1);  // given a handler while running: listens at once
    image->setTouchHandler(nullptr);
    EXPECT_EQ(listeners(), base);

    auto b = button();
    EXPECT_EQ(listeners(), base);  // not in the running scene yet
    layer->addChild(b);
    EXPECT_EQ(listeners(), base + 1);
    // The button leaves the scene but b still holds it, so the drop in the count comes from
    // leaving and not from the button being destroyed.
    b->removeFromParent();
    EXPECT_EQ(listeners(), base);
}

struct TouchCase {
    const char* name;
    std::vector<std::pair<TouchPhase, Vec2>> touches;
    std::string expected;
};

TEST_F(WidgetTest, HandlerPhasesFollowTheTouch) {
    // A touch that began inside keeps reporting moves even while it is outside, and the place of
    // release decides between E and C. A touch that began outside is not claimed, so it gives
    // nothing even when it later moves in. The edge case uses two opposite corners, (80, 90) and
    // (120, 110), so all four borders count as inside.
    const std::vector<TouchCase> cases = {
        {"tap inside", {{TouchPhase::Began, kInside}, {TouchPhase::Ended, kInside2}}, "BE"},
        {"released outside", {{TouchPhase::Began, kInside}, {TouchPhase::Ended, kOutside}}, "BC"},
        {"moved out and back",
         {{TouchPhase::Began, kInside},
          {TouchPhase::Moved, kOutside},
          {TouchPhase::Moved, kInside2},
          {TouchPhase::Ended, kInside2}},
         "BMME"},
        {"moved out, released out",
         {{TouchPhase::Began, kInside},
          {TouchPhase::Moved, kOutside},
          {TouchPhase::Ended, kOutside}},
         "BMC"},
        {"cancelled", {{TouchPhase::Began, kInside}, {TouchPhase::Cancelled, kInside}}, "BC"},
        {"began outside",
         {{TouchPhase::Began, kOutside},
          {TouchPhase::Moved, kInside},
          {TouchPhase::Ended, kInside}},
         ""},
        {"edge counts as inside",
         {{TouchPhase::Began, {80, 90}}, {TouchPhase::Ended, {120, 110}}},
         "BE"},
    };
    // One button serves all the cases, so each case has to end its touch; the highlight check in
    // the loop shows that nothing is carried into the next one.
    auto b = button();
    layer->addChild(b);
    for (const TouchCase& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        for (auto [phase, at] : c.touches) touch(phase, at);
        EXPECT_EQ(log, c.expected);
        EXPECT_FALSE(b->isHighlighted());
    }
}

TEST_F(WidgetTest, ButtonShowsPressedWhileHeldInsideAndDisabledWhenDisabled) {
    auto b = button();
    layer->addChild(b);
    // Kept as the reference for the whole test: the look is judged by which sprite it is, and the
    // sprite left behind has to be hidden so that two pictures do not show at once.
    const Sprite* normal = b->currentLook();
    ASSERT_NE(normal, nullptr);
    touch(TouchPhase::Began, kInside);
    EXPECT_TRUE(b->isHighlighted());
    EXPECT_NE(b->currentLook(), normal);
    EXPECT_TRUE(b->currentLook()->isVisible());
    EXPECT_FALSE(normal->isVisible());
    touch(TouchPhase::Moved, kOutside);
    EXPECT_EQ(b->currentLook(), normal);
    touch(TouchPhase::Moved, kInside);
    EXPECT_TRUE(b->isHighlighted());
    touch(TouchPhase::Ended, kInside);
    EXPECT_EQ(b->currentLook(), normal);
    EXPECT_TRUE(normal->isVisible());

    b->setEnabled(false);
    const Sprite* off = b->currentLook();
    EXPECT_NE(off, normal);
    EXPECT_TRUE(off->isVisible());
    EXPECT_FALSE(normal->isVisible());
    tap(kInside);
    // B, two moves and E come from the touch above. The tap on the disabled button adds nothing.
    EXPECT_EQ(log, "BMME");
    b->setEnabled(true);
    EXPECT_EQ(b->currentLook(), normal);
}

// The normal picture has to stand in for the missing ones, both as currentLook and as the visible
// sprite; otherwise a pressed or disabled button would vanish.
TEST_F(WidgetTest, ButtonWithoutPressedOrDisabledPicturesKeepsTheNormalOne) {
    auto b = Button::create(makeSprite("pics/btn.png"));
    layer->addChild(b);
    b->setPosition(kInside);
    const Sprite* normal = b->currentLook();
    touch(TouchPhase::Began, kInside);
    EXPECT_EQ(b->currentLook(), normal);
    EXPECT_TRUE(normal->isVisible());
    touch(TouchPhase::Ended, kInside);
    b->setEnabled(false);
    EXPECT_EQ(b->currentLook(), normal);
}

struct BlockedCase {
    const char* name;
    // Runs between two taps at the same point, so the change it makes is the only difference
    // between them.
    std::function<void(Panel& panel, Button& front)> block;
};

TEST_F(WidgetTest, HiddenOrDisabledWidgetsAndWidgetsUnderDisabledPanelsGetNoTouches) {
    // The first four cases block the front button alone or through its panel. The last one hides
    // the layer, which holds both buttons, and captures this to reach it.
    const std::vector<BlockedCase> cases = {
        {"hidden", [](Panel&, Button& b) { b.setVisible(false); }},
        {"disabled", [](Panel&, Button& b) { b.setEnabled(false); }},
        {"panel hidden", [](Panel& p, Button&) { p.setVisible(false); }},
        {"panel disabled", [](Panel& p, Button&) { p.setEnabled(false); }},
        {"layer hidden", [this](Panel&, Button&) { layer->setVisible(false); }},
    };
    for (const BlockedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the widgets of the case before and shows the layer again, so the cases do not
        // depend on their order.
        layer->removeAllChildren();
        layer->setVisible(true);
        std::string behindLog, frontLog;
        auto behind = button(kInside, &behindLog);  // drawn first: behind the panel's button
        layer->addChild(behind);
        auto panel = Panel::create();
        panel->setContentSize({540, 960});
        // Added after the button behind, so the panel and its button are in front and are offered
        // the touch first.
        layer->addChild(panel);
        auto front = button(kInside, &frontLog);
        panel->addChild(front);

        tap(kInside);
        EXPECT_EQ(frontLog, "BE");  // the front-most claims it
        EXPECT_EQ(behindLog, "");

        c.block(*panel, *front);
        tap(kInside);
        // Still the "BE" of the first tap, so the second one did not reach the front button.
        EXPECT_EQ(frontLog, "BE");
        // A touch the front widget does not claim goes on to the one behind.
        EXPECT_EQ(behindLog, layer->isVisible() ? "BE" : "");
    }
}

// The panel is disabled in the middle of a touch. The button has already claimed that touch, so it
// still hears the move, but it loses its highlight, and the release turns into C although it
// happens inside. A handler thus gets a closing phase for every B here.
TEST_F(WidgetTest, LosingInteractivityWhileHeldEndsInCancelled) {
    auto panel = Panel::create();
    layer->addChild(panel);
    auto b = button();
    panel->addChild(b);
    touch(TouchPhase::Began, kInside);
    panel->setEnabled(false);
    touch(TouchPhase::Moved, kInside);
    EXPECT_FALSE(b->isHighlighted());
    touch(TouchPhase::Ended, kInside);
    EXPECT_EQ(log, "BMC");
}

TEST_F(WidgetTest, CheckBoxTogglesOnReleaseInsideBeforeTheHandlerRuns) {
    auto box = CheckBox::create(makeSprite("pics/btn.png"), makeSprite("pics/btn_down.png"));
    box->setPosition(kInside);
    layer->addChild(box);
    std::vector<std::pair<TouchPhase, bool>> seen;
    box->setTouchHandler([&](Widget* w, TouchPhase p) {
        // Stores the state as the handler sees it, which shows whether the toggle came before or
        // after the call. The cast holds because this handler is set on a check box only.
        seen.emplace_back(p, static_cast<CheckBox*>(w)->isSelected());
    });
    tap(kInside);
    EXPECT_TRUE(box->isSelected());
    touch(TouchPhase::Began, kInside);
    touch(TouchPhase::Ended, kOutside);  // released outside: no toggle
    EXPECT_TRUE(box->isSelected());
    tap(kInside);
    EXPECT_FALSE(box->isSelected());
    // In order: the first tap reads false at Began and already true at Ended, so the toggle comes
    // first. The touch released outside leaves it true throughout, and the last tap turns it back
    // to false.
    const std::vector<std::pair<TouchPhase, bool>> expected = {
        {TouchPhase::Began, false},    {TouchPhase::Ended, true}, {TouchPhase::Began, true},
        {TouchPhase::Cancelled, true}, {TouchPhase::Began, true}, {TouchPhase::Ended, false}};
    EXPECT_EQ(seen, expected);
    // The look follows the state.
    box->setSelected(true);
    // Child 0 is the picture for off and child 1 the one for on. The last tap left the box off, so
    // this setSelected is a real change made without a touch.
    EXPECT_FALSE(box->children()[0]->isVisible());
    EXPECT_TRUE(box->children()[1]->isVisible());
}

TEST_F(WidgetTest, APanelReparentedIntoAnotherLayerKeepsItsButtonsWorking) {
    // Like a screen taking its panel out of a layout root: the root is in the scene first.
    auto root = Panel::create();
    layer->addChild(root);
    auto panel = Panel::create();
    panel->setTag(6);
    root->addChild(panel);
    auto b = button();
    b->setTag(10);
    panel->addChild(b);

    // childAs gives a plain pointer. Wrapping it in a Ptr gives taken a reference of its own, so
    // the panel does not depend on its parent to stay alive once it is removed.
    Ptr<Panel> taken(root->childAs<Panel>(6));
    ASSERT_TRUE(taken);
    taken->removeFromParent();
    tap(kInside);
    EXPECT_EQ(log, "");  // out of the scene: no touches

    auto other = Layer::create();
    s.scene->addChild(other, 13);
    other->addChild(taken);
    taken->setEnabled(true);
    taken->setVisible(true);
    tap(kInside);
    EXPECT_EQ(log, "BE");
    EXPECT_EQ(taken->childAs<Button>(10), b.get());
}

TEST_F(WidgetTest, PanelFromATreeThatNeverRanWorksOnceAttached) {
    auto root = Panel::create();
    auto panel = Panel::create();
    panel->setTag(188);
    root->addChild(panel);
    // The button is not kept in a variable, so from here on only the tree holds it. It has to
    // survive the move of its panel to the layer.
    panel->addChild(button());
    Ptr<Widget> taken(root->childWidget(188));
    taken->removeFromParent();
    layer->addChild(taken);
    tap(kInside);
    EXPECT_EQ(log, "BE");
}

TEST_F(WidgetTest, ChildWidgetLooksOnlyAmongDirectChildWidgets) {
    auto panel = Panel::create();
    auto inner = Panel::create();
    inner->setTag(1);
    panel->addChild(inner);
    auto deep = button();
    deep->setTag(2);
    inner->addChild(deep);
    // A plain node with a tag: the lookup has to check the type as well as the tag, or it would
    // return something that is not a widget.
    auto plain = Node::create();
    plain->setTag(3);
    panel->addChild(plain);
    EXPECT_EQ(panel->childWidget(1), inner.get());
    EXPECT_EQ(panel->childWidget(2), nullptr);  // a grandchild
    EXPECT_EQ(panel->childWidget(3), nullptr);  // not a widget
    EXPECT_EQ(inner->childAs<Button>(2), deep.get());
    // The tag matches but the type does not, so childAs gives null instead of a wrongly cast
    // pointer.
    EXPECT_EQ(inner->childAs<Panel>(2), nullptr);
}

TEST_F(WidgetTest, HitFollowsTheWorldTransform) {
    auto holder = Node::create();
    holder->setPosition({300, 500});
    holder->setScale(2);
    holder->setRotation(90);  // clockwise: local +x points down on screen
    layer->addChild(holder);
    auto b = button({0, 0});  // 40 x 20 centred on the holder's origin, shown 40 wide, 80 tall
    holder->addChild(b);
    EXPECT_TRUE(b->hit({300, 500}));
    // The offset from the centre is (15, -40). Undoing the turn and the scale of 2 gives (20, 7.5)
    // in the button's own axes, which is on the edge of its half size of 20 x 10.
    EXPECT_TRUE(b->hit({315, 460}));
    // The offset (40, 0) becomes (0, 20) in the button's axes, beyond its half height of 10.
    EXPECT_FALSE(b->hit({340, 500}));  // would be inside without the rotation
    // A zero scale cannot be undone to find a local point, so even the centre must count as a
    // miss.
    b->setScale(0);
    EXPECT_FALSE(b->hit({300, 500}));
}

TEST_F(WidgetTest, OnlyOneTouchAtATimeAndAHandlerMayRemoveItsWidget) {
    auto b = button();
    layer->addChild(b);
    touch(TouchPhase::Began, kInside, 1);
    touch(TouchPhase::Began, kInside2, 2);  // a second finger is not claimed
    // The second finger's release must not end the touch of the first one. The log holds a single
    // B and a single E, both from finger 1.
    touch(TouchPhase::Ended, kInside2, 2);
    touch(TouchPhase::Ended, kInside, 1);
    EXPECT_EQ(log, "BE");

    Widget* raw = b.get();
    b->setTouchHandler([](Widget* w, TouchPhase p) {
        if (p == TouchPhase::Ended) w->removeFromParent();
    });
    // With b gone, removing the button inside its own handler lets go of the layer's reference
    // while the touch is still being delivered. The widget therefore has to be kept alive until
    // the delivery ends.
    b.reset();  // the layer holds the only reference now
    tap(kInside);
    EXPECT_EQ(layer->childCount(), 0u);
    (void)raw;
}

TEST_F(WidgetTest, PanelDrawsFillThenStretchedBackgroundThenChildren) {
    auto panel = Panel::create();
    panel->setContentSize({100, 50});
    panel->setPosition({10, 20});
    panel->setFillColor({10, 20, 30, 200});
    panel->setBackground(makeSprite("pics/box.png"));
    auto child = ImageWidget::create(makeSprite("pics/btn.png"));
    child->setZOrder(-5);  // a negative z still draws over the panel's own look
    panel->addChild(child, -5);
    layer->addChild(panel);
    panel->setOpacity(0.5f);

    RecordingCanvas c;
    s.scene->visit(c, Affine::identity(), 1.0f);
    // One call each for fill, background and child, in that order; the checks below rely on these
    // indices.
    ASSERT_EQ(c.calls.size(), 3u);
    EXPECT_EQ(c.calls[0].texture, nullptr);
    // The panel's opacity of 0.5 halves the alpha from 200 to 100 and leaves the colour parts
    // alone.
    EXPECT_EQ(c.calls[0].vertices[0].color, (Color{10, 20, 30, 100}));
    EXPECT_EQ(c.calls[0].vertices[0].pos, Vec2(10, 20));
    // Vertices 0 and 2 are opposite corners, so together they give position and size: (10, 20)
    // plus 100 x 50 is (110, 70).
    EXPECT_EQ(c.calls[0].vertices[2].pos, Vec2(110, 70));
    ASSERT_NE(c.calls[1].texture, nullptr);
    EXPECT_EQ(c.calls[1].texture->name(), "pics/box.png");
    EXPECT_EQ(c.calls[1].vertices[0].pos, Vec2(10, 20));  // 10 x 10 stretched to 100 x 50
    EXPECT_EQ(c.calls[1].vertices[2].pos, Vec2(110, 70));
    EXPECT_EQ(c.calls[2].texture->name(), "pics/btn.png");

    panel->setContentSizeAndLayout({200, 100});
    RecordingCanvas again;
    s.scene->visit(again, Affine::identity(), 1.0f);
    // The corner moves to (10 + 200, 20 + 100), so the background was stretched again along with
    // the fill.
    EXPECT_EQ(again.calls[1].vertices[2].pos, Vec2(210, 120));
    EXPECT_EQ(again.calls[0].vertices[2].pos, Vec2(210, 120));
}

TEST_F(WidgetTest, ImageAndButtonPicturesStretchToTheWidgetSize) {
    auto image = ImageWidget::create(makeSprite("pics/box.png"));
    EXPECT_EQ(image->contentSize(), Size(10, 10));
    image->setContentSize({30, 20});
    // The scale is the widget's size over the picture's own: 30 / 10 across and 20 / 10 up, so the
    // two axes stretch independently.
    EXPECT_EQ(image->picture()->scaleX(), 3.0f);
    EXPECT_EQ(image->picture()->scaleY(), 2.0f);
    auto b = button();
    b->setContentSize({80, 40});
    EXPECT_EQ(b->currentLook()->scaleX(), 2.0f);
    EXPECT_EQ(b->currentLook()->scaleY(), 2.0f);
}

}  // namespace
}  // namespace eng
