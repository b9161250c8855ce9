// The user-interface state models: images, toggles, buttons, rectangles, scroll views, the
// canvas scaler and the aspect-ratio fitter.
#include "platform/ui/Ui.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/SceneHarness.h"

using ::testing::ElementsAre;

namespace {

// Checks the user-interface models by building small object trees, setting their public fields and
// comparing the numbers they work out. Every test starts on a 1000 x 2000 screen, though the
// scaler and safe-area tests then set sizes of their own. Rectangles and scale factors are
// computed when asked for, so a change to a parent, the screen or the insets shows in the next
// read without a frame. The aspect-ratio fitter and the scroll view's glide do their work during a
// frame, so their tests call Step() before they look. Pointer events are handed straight to the
// components.
class UiTest : public ::testing::Test, public SceneHarness {
protected:
    UiTest() { engine.SetScreenSize(1000, 2000); }

    // Both corners of the anchor box go to one point, so size is the rectangle's own size until a
    // test calls Stretch() or sets the anchors apart. With the defaults the rectangle sits centred
    // on its parent, or on the screen when it has no parent rectangle.
    UiRect& Rect(SceneObject& object, glm::vec2 size, glm::vec2 position = {0, 0},
                 glm::vec2 anchor = {0.5f, 0.5f}, glm::vec2 pivot = {0.5f, 0.5f}) {
        auto& rect = object.Add<UiRect>();
        rect.size = size;
        rect.anchoredPosition = position;
        rect.SetAnchor(anchor);
        rect.pivot = pivot;
        return rect;
    }
};

// x and y are the lower-left corner, with y growing upwards. The tolerance absorbs float rounding
// in the chain of anchors, pivots and scales.
void ExpectRect(const ScreenRect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 1e-3);
    EXPECT_NEAR(r.y, y, 1e-3);
    EXPECT_NEAR(r.width, w, 1e-3);
    EXPECT_NEAR(r.height, h, 1e-3);
}

TEST_F(UiTest, FillAmountStaysBetweenZeroAndOne) {
    const float inf = std::numeric_limits<float>::infinity();
    // Out-of-range values go to the nearer end, infinities included. NaN has no nearer end and
    // compares false with everything, so a plain clamp could let it through; the rule here is that
    // it counts as 0.
    const struct {
        float in;
        float out;
    } cases[] = {{0.25f, 0.25f}, {0, 0},   {1, 1},    {-0.5f, 0},
                 {1.5f, 1},      {inf, 1}, {-inf, 0}, {std::nanf(""), 0}};
    auto& image = engine.CreateObject("Bar").Add<ImageElement>();
    EXPECT_EQ(image.FillAmount(), 1) << "full at first";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        image.SetFillAmount(c.in);
        EXPECT_EQ(image.FillAmount(), c.out);
    }
}

TEST_F(UiTest, AToggleTellsItsListenersOnlyWhenItsValueChanges) {
    SceneObject& object = engine.CreateObject("Sound");
    auto& toggle = object.Add<Toggle>();
    std::vector<bool> heard;
    // The listener writes to a local vector by reference, so the order and number of the calls can
    // be compared, not just the last value.
    toggle.onValueChanged.Add([&](bool on) { heard.push_back(on); });
    // A new toggle is off, so this first call changes nothing and is silent. Of the five calls
    // only the second is heard: the third repeats the value, the fourth changes it without notice,
    // and the fifth finds it already off.
    toggle.SetIsOn(false);
    toggle.SetIsOn(true);
    toggle.SetIsOn(true);
    toggle.SetIsOnWithoutNotify(false);
    toggle.SetIsOn(false);
    EXPECT_THAT(heard, ElementsAre(true));
    EXPECT_FALSE(toggle.IsOn());

    // A tap flips the value and notifies like SetIsOn, which adds the second true.
    toggle.OnTap(PointerEvent{});
    EXPECT_THAT(heard, ElementsAre(true, true));
    toggle.interactable = false;
    toggle.OnTap(PointerEvent{});
    EXPECT_TRUE(toggle.IsOn());
    // Interactable is restored first, so that being inactive is the one thing left to block the
    // next tap.
    toggle.interactable = true;
    object.SetActive(false);
    toggle.OnTap(PointerEvent{});
    EXPECT_TRUE(toggle.IsOn()) << "an inactive toggle does not react to taps";
    EXPECT_THAT(heard, ElementsAre(true, true));
}

TEST_F(UiTest, AButtonClicksOnlyWhenInteractableAndActive) {
    SceneObject& object = engine.CreateObject("Back");
    auto& button = object.Add<Button>();
    int clicks = 0;
    button.onClick.Add([&] { ++clicks; });
    // A direct Click() and a tap both reach onClick, one call each, which makes two.
    button.Click();
    button.OnTap(PointerEvent{});
    EXPECT_EQ(clicks, 2);
    button.interactable = false;
    // The guard holds for a call from code as well as for a tap. The count must still be 2 after
    // this click and after the one on the inactive object.
    button.Click();
    button.interactable = true;
    object.SetActive(false);
    button.Click();
    EXPECT_EQ(clicks, 2);
}

TEST_F(UiTest, ARectHangsFromItsAnchorByItsPivotInsideTheNearestParentRect) {
    SceneObject& panel = engine.CreateObject("Panel");
    Rect(panel, {200, 100}, {10, 20});
    // Centred on the screen's centre (500, 1000), moved by (10, 20).
    ExpectRect(panel.Get<UiRect>()->WorldRect(), 410, 970, 200, 100);

    struct Case {
        const char* name;
        glm::vec2 size, position, anchor, pivot;
        glm::vec3 scale;
        bool stretch;
        ScreenRect expected;
    };
    // The pivot is placed at the anchor point plus the position, and the size extends from there.
    // For "top right" the anchor is (610, 1070) and the pivot is the item's own top-right corner,
    // so 50 x 50 starts at (560, 1020). Scale works about the pivot: doubling 100 x 100 about the
    // centre (510, 1020) gives 200 x 200 from (410, 920). A scale of -1 flips the rectangle to the
    // left of x = 410, and its width is still reported as a positive 100.
    const std::vector<Case> cases = {
        {"bottom left", {50, 50}, {5, 5}, {0, 0}, {0, 0}, glm::vec3(1), false, {415, 975, 50, 50}},
        {"top right", {50, 50}, {0, 0}, {1, 1}, {1, 1}, glm::vec3(1), false, {560, 1020, 50, 50}},
        {"centre, pivot bottom",
         {40, 20},
         {0, 0},
         {0.5f, 0.5f},
         {0.5f, 0},
         glm::vec3(1),
         false,
         {490, 1020, 40, 20}},
        {"stretched with a margin",
         {-20, -20},
         {0, 0},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         glm::vec3(1),
         true,
         {420, 980, 180, 80}},
        {"scaled about its pivot",
         {100, 100},
         {0, 0},
         {0, 0},
         {0, 0},
         {2, 0.5f, 1},
         false,
         {410, 970, 200, 50}},
        {"scaled about its centre",
         {100, 100},
         {0, 0},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {2, 2, 1},
         false,
         {410, 920, 200, 200}},
        {"mirrored about its pivot",
         {100, 40},
         {0, 0},
         {0, 0},
         {0, 0},
         {-1, 1, 1},
         false,
         {310, 970, 100, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A plain object between the two rectangles does not count as a parent rect.
        SceneObject& holder = panel.Child("Holder");
        SceneObject& item = holder.Child(c.name);
        auto& rect = Rect(item, c.size, c.position, c.anchor, c.pivot);
        // Stretch() replaces the single anchor point set by the helper, and size then means the
        // difference from the parent: -20 on 200 x 100 leaves 180 x 80, ten units in from each
        // side.
        if (c.stretch) {
            rect.Stretch();
        }
        item.localScale = c.scale;
        // The search for a parent rectangle must go past Holder, which has no UiRect, or the item
        // would be laid out against the screen.
        EXPECT_EQ(rect.ParentRect(), panel.Get<UiRect>());
        const ScreenRect& e = c.expected;
        ExpectRect(rect.WorldRect(), e.x, e.y, e.width, e.height);
    }

    // Three levels: the middle one's rectangle is the inner one's parent.
    SceneObject& middle = panel.Child("Middle");
    Rect(middle, {100, 50}, {0, 0}, {0, 0}, {0, 0});  // (410, 970)
    SceneObject& inner = middle.Child("Inner");
    // The anchor is the middle rectangle's top-right corner, (510, 1020). Moving 5 to the left
    // puts the centre pivot on (505, 1020), and half of 10 x 10 off that gives the corner (500,
    // 1015).
    auto& innerRect = Rect(inner, {10, 10}, {-5, 0}, {1, 1}, {0.5f, 0.5f});
    ExpectRect(innerRect.WorldRect(), 500, 1015, 10, 10);
    // WorldPosition() is the pivot's point on the screen, not the lower-left corner that
    // WorldRect() reports.
    EXPECT_NEAR(innerRect.WorldPosition().x, 505, 1e-3);
    EXPECT_NEAR(innerRect.WorldPosition().y, 1020, 1e-3);
}

TEST_F(UiTest, AnAnchorBoxLetsARectHangFromAnEdgeOrGrowWithItsParent) {
    // A parent of 1000 x 2000 units at the screen's bottom-left corner, in which a header
    // hangs from the top, a footer from the bottom and a list fills what lies between; the
    // same layout on a taller parent keeps the header and footer at their edges and gives the
    // list the extra height.
    struct Case {
        const char* name;
        glm::vec2 low, high, pivot;
        // Each edge is an offset from its own anchor: edgeLow from the low anchor to the
        // lower-left corner, edgeHigh from the high anchor to the upper-right one. Negative high
        // values therefore point inwards from the parent's top or right.
        glm::vec2 edgeLow, edgeHigh;  // SetEdges
        ScreenRect inShort, inTall;   // parent 1000 x 2000, then 1000 x 2600
    };
    // The header's anchors both lie on the parent's top, so it runs from 2000 - 160 = 1840 up to
    // 2000, and from 2440 on the taller parent. The list has one anchor on each edge: 2000 - 120 -
    // 160 = 1720 high, and 2320 when the parent gains 600. The column takes its width from offsets
    // around the middle, 500 - 300 to 500 + 300.
    const std::vector<Case> cases = {
        {"header from the top",
         {0, 1},
         {1, 1},
         {0.5f, 1},
         {0, -160},
         {0, 0},
         {0, 1840, 1000, 160},
         {0, 2440, 1000, 160}},
        {"footer from the bottom",
         {0, 0},
         {1, 0},
         {0.5f, 0},
         {20, 0},
         {-20, 120},
         {20, 0, 960, 120},
         {20, 0, 960, 120}},
        {"list between them",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 120},
         {0, -160},
         {0, 120, 1000, 1720},
         {0, 120, 1000, 2320}},
        {"a column of fixed width, centred, full height",
         {0.5f, 0},
         {0.5f, 1},
         {0.5f, 0.5f},
         {-300, 10},
         {300, -10},
         {200, 10, 600, 1980},
         {200, 10, 600, 2580}},
        {"a corner box, pivot off centre",
         {1, 1},
         {1, 1},
         {1, 1},
         {-100, -50},
         {-10, -5},
         {900, 1950, 90, 45},
         {900, 2550, 90, 45}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& parent = engine.CreateObject("Parent");
        auto& parentRect = Rect(parent, {1000, 2000}, {0, 0}, {0, 0}, {0, 0});
        SceneObject& child = parent.Child("Child");
        auto& rect = child.Add<UiRect>();
        rect.anchorLow = c.low;
        rect.anchorHigh = c.high;
        rect.pivot = c.pivot;
        rect.SetEdges(c.edgeLow, c.edgeHigh);
        // The edges must read back as they were set, whatever the pivot, as the corner box with
        // its pivot at (1, 1) shows.
        EXPECT_NEAR(rect.LowEdge().x, c.edgeLow.x, 1e-3);
        EXPECT_NEAR(rect.LowEdge().y, c.edgeLow.y, 1e-3);
        EXPECT_NEAR(rect.HighEdge().x, c.edgeHigh.x, 1e-3);
        EXPECT_NEAR(rect.HighEdge().y, c.edgeHigh.y, 1e-3);
        const ScreenRect& s = c.inShort;
        ExpectRect(rect.WorldRect(), s.x, s.y, s.width, s.height);
        // Just the parent changes here. The child keeps its stored values, so the new rectangle
        // comes from the anchors alone. The parent is now taller than the 2000-unit screen and is
        // not cut to it.
        parentRect.size = {1000, 2600};
        const ScreenRect& t = c.inTall;
        ExpectRect(rect.WorldRect(), t.x, t.y, t.width, t.height);
        engine.Destroy(parent);
        Step();
    }
}

TEST_F(UiTest, AStretchedRectGrowsWithItsParentAlongOneAxisOnly) {
    SceneObject& parent = engine.CreateObject("Parent");
    auto& parentRect = Rect(parent, {800, 600}, {0, 0}, {0, 0}, {0, 0});
    SceneObject& child = parent.Child("Bar");
    auto& rect = child.Add<UiRect>();
    // The anchors are apart in x and together in y, so size.x is a difference from the parent's
    // width while size.y is a plain height. On 800 x 600 that gives 800 - 40 = 760 wide, and 300 -
    // 25 = 275 for the lower edge.
    rect.anchorLow = {0, 0.5f};
    rect.anchorHigh = {1, 0.5f};
    rect.size = {-40, 50};  // 20 in from each side, 50 high
    EXPECT_TRUE(rect.Stretches());
    ExpectRect(rect.WorldRect(), 20, 275, 760, 50);
    parentRect.size = {1200, 900};
    ExpectRect(rect.WorldRect(), 20, 425, 1160, 50);
    // Bringing the anchors together ends the stretching, and size.x goes back to being a plain
    // width. The old -40 would make no sense as one, so the size is set again. The anchor lies at
    // 0.25 * 1200 = 300, and half the width off that gives 250.
    rect.SetAnchor({0.25f, 0.5f});
    EXPECT_FALSE(rect.Stretches());
    rect.size = {100, 50};
    ExpectRect(rect.WorldRect(), 250, 425, 100, 50);
}

TEST_F(UiTest, ARectReportsItsRotationOnTheScreen) {
    SceneObject& parent = engine.CreateObject("Wheel");
    parent.localRotation = glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 0, 1));
    SceneObject& child = parent.Child("Spoke");
    child.localRotation = glm::angleAxis(glm::radians(15.0f), glm::vec3(0, 0, 1));
    auto& rect = Rect(child, {10, 10});
    // The turns add up along the object tree, 30 + 15. The parent has no UiRect, so the sum must
    // come from the objects and not from the parent rectangles.
    EXPECT_NEAR(rect.WorldRotationDegrees(), 45, 1e-3);
}

TEST_F(UiTest, TheCanvasScalerBlendsWidthAndHeightLogarithmically) {
    struct Case {
        int width, height;
        float match;
        float factor;
    };
    // The expected factors imply a default reference of 1080 x 1920. For 540 x 1920 the width
    // ratio is 0.5 and the height ratio 1; blending their logarithms half and half gives the
    // square root of 0.5, 0.70711, where a plain average would give 0.75. A match of 0 takes the
    // width ratio alone, 1 the height ratio alone.
    const std::vector<Case> cases =
        {
            {1080, 1920, 0.5f, 1}, {2160, 3840, 0.5f, 2},       {540, 1920, 0, 0.5f},
            {540, 1920, 1, 1},     {540, 1920, 0.5f, 0.70711f}, {1080, 960, 1, 0.5f},
            {540, 1920, 5, 1},  // the match is clamped to 0..1
            {540, 1920, -1, 0.5f},
        };
    auto& scaler = engine.CreateObject("Canvas").Add<CanvasScaler>();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " match " << c.match);
        engine.SetScreenSize(c.width, c.height);
        scaler.matchWidthOrHeight = c.match;
        EXPECT_NEAR(scaler.ScaleFactor(), c.factor, 1e-4);
    }
    // A zero width cannot be divided by. The last case left the factor at 0.5, so a result of 1
    // shows that the fallback was taken and not an earlier value kept.
    scaler.referenceResolution = {0, 1920};
    EXPECT_EQ(scaler.ScaleFactor(), 1) << "a bad reference resolution leaves the scale alone";
}

TEST_F(UiTest, TheFittingCanvasScalerKeepsTheWholeReferenceOnEveryScreen) {
    // One factor, the smaller one: the canvas is at least the reference in both directions.
    struct Case {
        int width, height;
        float factor;
        glm::vec2 canvas;  // the canvas's size in units
    };
    // On 1170 x 2532 the ratios are 1.08333 across and 1.31875 up. The smaller one wins, and the
    // canvas is then 2532 / 1.08333 = 2337.23 units high, more than the reference's 1920. On the
    // wide 1920 x 1080 screen the height decides, and the extra units go to the width.
    const std::vector<Case> cases = {
        {1080, 1920, 1, {1080, 1920}},
        {720, 1280, 0.66667f, {1080, 1920}},
        {1080, 2400, 1, {1080, 2400}},
        {1440, 3200, 1.33333f, {1080, 2400}},
        {1170, 2532, 1.08333f, {1080, 2337.23f}},
        {1536, 2048, 1.06667f, {1440, 1920}},
        {1920, 1080, 0.5625f, {3413.33f, 1920}},
    };
    SceneObject& canvas = engine.CreateObject("Canvas");
    auto& rect = canvas.Add<UiRect>();
    rect.Stretch();
    // Stretched with no margin, the rectangle covers the screen: LocalSize() gives that in canvas
    // units, WorldRect() in screen pixels.
    rect.size = {0, 0};
    auto& scaler = canvas.Add<CanvasScaler>();
    scaler.mode = CanvasScaler::Mode::FitReference;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        engine.SetScreenSize(c.width, c.height);
        EXPECT_NEAR(scaler.ScaleFactor(), c.factor, 1e-4);
        // The expected canvas sizes are written with two decimals and the factor is not exact,
        // hence the wider tolerance.
        EXPECT_NEAR(rect.LocalSize().x, c.canvas.x, 0.05);
        EXPECT_NEAR(rect.LocalSize().y, c.canvas.y, 0.05);
        ExpectRect(rect.WorldRect(), 0, 0, static_cast<float>(c.width),
                   static_cast<float>(c.height));
    }
}

TEST_F(UiTest, ARectInsideTheSafeAreaKeepsOffTheInsetsWhileABackdropFillsTheScreen) {
    engine.SetScreenSize(1170, 2532);
    engine.SetSafeInsets({.left = 0, .top = 141, .right = 0, .bottom = 102});
    SceneObject& canvas = engine.CreateObject("Canvas");
    auto& canvasRect = canvas.Add<UiRect>();
    canvasRect.Stretch();
    canvasRect.size = {0, 0};
    canvas.Add<CanvasScaler>().mode = CanvasScaler::Mode::FitReference;
    auto& backdrop = canvas.Child("Backdrop").Add<UiRect>();
    backdrop.Stretch();
    backdrop.size = {0, 0};
    auto& safe = canvas.Child("Safe").Add<UiRect>();
    safe.Stretch();
    safe.size = {0, 0};
    // The flag lays this rectangle out against the safe part of its parent. The backdrop leaves it
    // unset and so reaches under the insets.
    safe.insideSafeArea = true;
    // A header hung from the top, directly in the safe area of the backdrop.
    auto& title = backdrop.Object().Child("Title").Add<UiRect>();
    title.anchorLow = {0, 1};
    title.anchorHigh = {1, 1};
    title.pivot = {0.5f, 1};
    title.SetEdges({0, -100}, {0, 0});
    // The flag counts for this rectangle alone: its parent, the backdrop, still fills the screen,
    // while the title hangs from the top of the backdrop's safe part.
    title.insideSafeArea = true;
    // A footer of a panel that lies half below the home indicator: cut to what is safe.
    auto& panel = canvas.Child("Panel").Add<UiRect>();
    panel.SetAnchor({0.5f, 0});
    panel.pivot = {0.5f, 0};
    panel.size = {400, 300};
    auto& footer = panel.Object().Child("Footer").Add<UiRect>();
    footer.anchorLow = {0, 0};
    footer.anchorHigh = {1, 0};
    footer.pivot = {0.5f, 0};
    footer.SetEdges({0, 0}, {0, 50});
    // The panel's lower 102 pixels are unsafe, so the footer's anchors move up to 102. It keeps
    // its full height of 50 units; it is moved, not shortened.
    footer.insideSafeArea = true;

    // Insets are in screen pixels, but sizes such as the title's 100 units are in canvas units and
    // grow by this factor. The width ratio is the smaller one here, as in the FitReference cases.
    const float scale = 1170.0f / 1080.0f;
    ExpectRect(backdrop.WorldRect(), 0, 0, 1170, 2532);
    ExpectRect(safe.WorldRect(), 0, 102, 1170, 2532 - 141 - 102);
    ExpectRect(title.WorldRect(), 0, 2532 - 141 - 100 * scale, 1170, 100 * scale);
    ExpectRect(footer.WorldRect(), (1170 - 400 * scale) / 2, 102, 400 * scale, 50 * scale);

    // Another report moves them at once.
    engine.SetSafeInsets({.left = 96, .top = 0, .right = 30, .bottom = 0});
    ExpectRect(safe.WorldRect(), 96, 0, 1170 - 126, 2532);
    ExpectRect(title.WorldRect(), 96, 2532 - 100 * scale, 1170 - 126, 100 * scale);
}

TEST_F(UiTest, TheAspectRatioFitterSizesItsRectForEachMode) {
    using Mode = AspectRatioFitter::Mode;
    struct Case {
        const char* name;
        Mode mode;
        float ratio;
        glm::vec2 parent;
        glm::vec2 size;
        glm::vec2 expected;
        float turn = 0;  // the rect's own turn, degrees
    };
    // The ratio is width over height. Fitting takes the largest size that stays inside the parent,
    // enveloping the smallest that covers it: ratio 0.5 over 1000 x 500 needs the full 1000 across
    // and so 2000 up. A quarter turn swaps the parent's sides first: 1080 x 2400 is treated as
    // 2400 x 1080, where 16:9 covers with 2400 x 1350 and fits with 1920 x 1080. Mode None and a
    // ratio of zero or NaN leave the size as it was.
    const std::vector<Case> cases = {
        {"width controls height",
         Mode::WidthControlsHeight,
         1.5f,
         {1000, 500},
         {300, 7},
         {300, 200}},
        {"height controls width", Mode::HeightControlsWidth, 2, {1000, 500}, {7, 200}, {400, 200}},
        {"fit in a wide parent", Mode::FitInParent, 1, {1000, 500}, {7, 7}, {500, 500}},
        {"fit in a tall parent", Mode::FitInParent, 1, {500, 1000}, {7, 7}, {500, 500}},
        {"envelope a wide parent", Mode::EnvelopeParent, 1, {1000, 500}, {7, 7}, {1000, 1000}},
        {"envelope a tall parent", Mode::EnvelopeParent, 0.5f, {1000, 500}, {7, 7}, {1000, 2000}},
        // Turned a quarter (a camera picture shown upright): fitted as it is seen.
        {"envelope turned a quarter",
         Mode::EnvelopeParent,
         16.0f / 9,
         {1080, 2400},
         {7, 7},
         {2400, 1350},
         -90},
        {"fit turned a quarter",
         Mode::FitInParent,
         16.0f / 9,
         {1080, 2400},
         {7, 7},
         {1920, 1080},
         270},
        {"envelope turned a half", Mode::EnvelopeParent, 2, {1000, 400}, {7, 7}, {1000, 500}, 180},
        {"none", Mode::None, 2, {1000, 500}, {7, 9}, {7, 9}},
        {"no ratio", Mode::FitInParent, 0, {1000, 500}, {7, 9}, {7, 9}},
        {"not a ratio", Mode::FitInParent, std::nanf(""), {1000, 500}, {7, 9}, {7, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& parent = engine.CreateObject("Parent");
        Rect(parent, c.parent, {0, 0}, {0, 0}, {0, 0});
        SceneObject& child = parent.Child("Picture");
        // The offset of (33, 44) is there so that the centring check below can fail if the fitter
        // leaves the position alone.
        auto& rect = Rect(child, c.size, {33, 44});
        child.localRotation = glm::quat(glm::vec3(0.0f, 0.0f, glm::radians(c.turn)));
        auto& fitter = child.Add<AspectRatioFitter>();
        fitter.mode = c.mode;
        fitter.aspectRatio = c.ratio;
        Step();  // applied before its first frame
        EXPECT_NEAR(rect.size.x, c.expected.x, 1e-3);
        EXPECT_NEAR(rect.size.y, c.expected.y, 1e-3);
        if (c.mode == Mode::FitInParent || c.mode == Mode::EnvelopeParent) {
            // False for zero and for NaN alike, so the two cases in which the fitter must do
            // nothing skip the centring check.
            if (c.ratio > 0) {
                // Centred in the parent.
                EXPECT_NEAR(rect.WorldPosition().x, c.parent.x / 2, 1e-3);
                EXPECT_NEAR(rect.WorldPosition().y, c.parent.y / 2, 1e-3);
            }
        }
        engine.Destroy(parent);
    }

    // It follows the parent every frame.
    SceneObject& parent = engine.CreateObject("Parent");
    auto& parentRect = Rect(parent, {1000, 500});
    SceneObject& child = parent.Child("Picture");
    auto& rect = Rect(child, {1, 1});
    auto& fitter = child.Add<AspectRatioFitter>();
    fitter.mode = Mode::FitInParent;
    fitter.aspectRatio = 2;
    Step();
    EXPECT_NEAR(rect.size.x, 1000, 1e-3);
    parentRect.size = {400, 1000};
    // The fitter writes its result into rect.size, so a parent's new size takes effect with the
    // next frame. A ratio of 2 in 400 x 1000 is limited by the width: 400 x 200.
    Step();
    EXPECT_NEAR(rect.size.x, 400, 1e-3);
    EXPECT_NEAR(rect.size.y, 200, 1e-3);
}

TEST_F(UiTest, AScrollViewMovesItsContentOnlyAlongItsAxes) {
    SceneObject& view = engine.CreateObject("Scroll");
    Rect(view, {500, 500});
    auto& scroll = view.Add<ScrollView>();
    SceneObject& content = view.Child("Content");
    auto& contentRect = Rect(content, {2000, 500});
    scroll.content = contentRect;
    // Without inertia the content moves by the drags alone, so the sums below are exact and the
    // last Step() must add nothing.
    scroll.inertia = false;
    int begins = 0;
    int ends = 0;
    scroll.onBeginDrag.Add([&] { ++begins; });
    scroll.onEndDrag.Add([&] { ++ends; });
    Step();

    scroll.OnBeginDrag(PointerEvent{});
    EXPECT_TRUE(scroll.Dragging());
    // The last two numbers are the movement since the previous event. They add up along x to -30 -
    // 20 = -50. The 12 and 5 along y are dropped, because a new view scrolls horizontally and not
    // vertically.
    scroll.OnDrag(PointerEvent{0, 0, 0, -30, 12});
    scroll.OnDrag(PointerEvent{0, 0, 0, -20, 5});
    scroll.OnEndDrag(PointerEvent{});
    EXPECT_FALSE(scroll.Dragging());
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_FLOAT_EQ(contentRect.anchoredPosition.x, -50);
    EXPECT_FLOAT_EQ(contentRect.anchoredPosition.y, 0);

    // With the axes swapped, the same kind of drag must leave x at -50 and add 12 to y. The
    // content is no taller than the view, and the drag still moves it.
    scroll.horizontal = false;
    scroll.vertical = true;
    scroll.OnBeginDrag(PointerEvent{});
    scroll.OnDrag(PointerEvent{0, 0, 0, -30, 12});
    scroll.OnEndDrag(PointerEvent{});
    EXPECT_FLOAT_EQ(contentRect.anchoredPosition.x, -50);
    EXPECT_FLOAT_EQ(contentRect.anchoredPosition.y, 12);
    Step();
    EXPECT_FLOAT_EQ(contentRect.anchoredPosition.y, 12) << "no inertia, no glide";
}

TEST_F(UiTest, AScrollViewGlidesAfterAFastDragAndSlowsDownToAStop) {
    constexpr double kFrame = 0.1;  // long frames: the glide ends well within 200 of them
    SceneObject& view = engine.CreateObject("Scroll");
    Rect(view, {500, 500});
    auto& scroll = view.Add<ScrollView>();
    auto& contentRect = Rect(view.Child("Content"), {2000, 500});
    scroll.content = contentRect;
    Step(1, kFrame);
    scroll.OnBeginDrag(PointerEvent{});
    for (int i = 0; i < 3; ++i) {
        scroll.OnDrag(PointerEvent{0, 0, 0, -40, 0});
        // Frames have to pass between the drags, as a speed needs time: 40 units in each 0.1 s is
        // 400 units a second. They add no movement of their own while the drag lasts, which is why
        // the release point is exactly -120.
        Step(1, kFrame);
    }
    scroll.OnEndDrag(PointerEvent{});
    const float released = contentRect.anchoredPosition.x;
    EXPECT_FLOAT_EQ(released, -120);
    std::vector<float> steps;
    float last = released;
    for (int i = 0; i < 200; ++i) {
        Step(1, kFrame);
        // Distance covered in this frame, counted as positive towards negative x, the way the
        // content was dragged.
        steps.push_back(last - contentRect.anchoredPosition.x);
        last = contentRect.anchoredPosition.x;
    }
    EXPECT_GT(steps.front(), 0) << "it keeps moving the way it was dragged";
    EXPECT_GT(steps[0], steps[5]) << "and slows down";
    EXPECT_EQ(steps.back(), 0) << "until it stops";
    // An exact comparison: the speed has to end at zero itself, not merely become too small to
    // see.
    EXPECT_EQ(scroll.velocity, glm::vec2(0.0f));

    // StopMovement ends a glide at once.
    scroll.OnBeginDrag(PointerEvent{});
    scroll.OnDrag(PointerEvent{0, 0, 0, 80, 0});
    Step(1, kFrame);
    scroll.OnEndDrag(PointerEvent{});
    // The release comes first, since that is what would start the glide. The next frame must then
    // leave the content where it stopped.
    scroll.StopMovement();
    const float stopped = contentRect.anchoredPosition.x;
    Step(1, kFrame);
    EXPECT_FLOAT_EQ(contentRect.anchoredPosition.x, stopped);
}

}  // namespace
