// Input: touches, keys and the wheel per frame, hit-testing, and presses, taps and drags
// delivered to scene objects.
#include "platform/input/Input.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "platform/ui/Ui.h"
#include "support/SceneHarness.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using Trace = std::vector<std::string>;

// Records the pointer events that reach its object; handles them when told to.
class PointerProbe : public Component {
public:
    // The trace is kept as a pointer and not owned, so several probes can write to one list and
    // their events appear in delivery order across objects.
    PointerProbe(Trace& theTrace, std::string theName, bool theHandles)
        : trace(&theTrace), name(std::move(theName)), handles(theHandles) {}
    Trace* trace;
    std::string name;
    // Tests may flip this between touches to turn a probe that only watches into one that stops
    // the bubbling.
    bool handles;
    bool OnPress(const PointerEvent&) override { return Note("press"); }
    bool OnRelease(const PointerEvent&) override { return Note("release"); }
    bool OnTap(const PointerEvent&) override { return Note("tap"); }
    bool OnBeginDrag(const PointerEvent&) override { return Note("begindrag"); }
    bool OnEndDrag(const PointerEvent&) override { return Note("enddrag"); }

private:
    // Records before answering, so an event shows up in the trace even when the probe lets it pass
    // on. The returned flag is what decides whether the object counts as having handled it.
    bool Note(const char* what) {
        trace->push_back(name + ":" + what);
        return handles;
    }
};

// Sets up a 1000 by 2000 screen with a canvas stretched over it, so that test coordinates can be
// read as screen pixels with y growing upwards. Tests queue input, call Step() to have it
// delivered, and then look at the trace or at click counters.
class InputTest : public ::testing::Test, public SceneHarness {
protected:
    InputTest() {
        engine.SetScreenSize(1000, 2000);
        canvas = &engine.CreateObject("Canvas");
        auto& rect = canvas->Add<UiRect>();
        rect.Stretch();
        rect.size = {0, 0};
        engine.Step();
    }

    // A rectangle centred at (x, y) of the screen, with an image that takes touches.
    SceneObject& Box(SceneObject& parent, const char* name, float x, float y, float w, float h) {
        SceneObject& o = parent.Child(name);
        auto& rect = o.Add<UiRect>();
        // With the anchor in the parent's corner, anchoredPosition counts from that corner. For a
        // child of the canvas this already equals the screen position.
        rect.SetAnchor({0, 0});
        rect.anchoredPosition = {x, y};
        rect.size = {w, h};
        if (auto* p = rect.ParentRect()) {
            // Children are placed in screen pixels too.
            const ScreenRect pr = p->WorldRect();
            // Takes off the parent's corner: for Inner at (200, 200) inside Back, whose corner is
            // (100, 100), the result is (100, 100). The parent's rectangle must therefore be set
            // up before its children are made.
            rect.anchoredPosition -= glm::vec2(pr.x, pr.y);
        }
        // The image is what makes the box a target for hit-testing. Tests that need a box without
        // one disable it or clear raycastTarget.
        o.Add<ImageElement>();
        return o;
    }

    // Needs two frames, so that the press is delivered in one and the release with its tap in the
    // next. It always uses finger 0, which must be up beforehand.
    void TapAt(float x, float y) {
        input.TouchDown(0, x, y);
        Step();
        input.TouchUp(0, x, y);
        Step();
    }

    // Built after the SceneHarness base that provides the engine, and destroyed before it.
    Input input{engine};
    SceneObject* canvas = nullptr;
    // Shared by the probes of a test; it only grows, so clear it before checking a second gesture.
    Trace t;
};

// GetTouch takes an index into the current touches, not a finger number. The two agree here until
// finger 0 leaves the list.
TEST_F(InputTest, TouchesGoThroughTheirPhasesOnePerFrame) {
    input.TouchDown(0, 100, 200);
    EXPECT_EQ(input.TouchCount(), 0) << "nothing changes before the next frame";
    Step();
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(input.GetTouch(0).position, glm::vec2(100, 200));
    Step();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary);

    input.TouchMove(0, 110, 230);
    Step();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(input.GetTouch(0).delta, glm::vec2(10, 30));

    // Several moves in one frame add up.
    input.TouchMove(0, 120, 240);
    // The delta is measured from the last frame's position, (110, 230), to the last move, (140,
    // 260), which gives (30, 30).
    input.TouchMove(0, 140, 260);
    Step();
    EXPECT_EQ(input.GetTouch(0).delta, glm::vec2(30, 30));
    EXPECT_EQ(input.GetTouch(0).position, glm::vec2(140, 260));
    Step();
    EXPECT_EQ(input.GetTouch(0).delta, glm::vec2(0, 0));

    // A second finger.
    input.TouchDown(1, 500, 500);
    Step();
    ASSERT_EQ(input.TouchCount(), 2);
    EXPECT_EQ(input.GetTouch(1).finger, 1);
    EXPECT_EQ(input.GetTouch(1).phase, TouchPhase::Began);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary);

    input.TouchUp(0, 150, 270);
    Step();
    // A lifted touch stays in the list for one more frame as Ended, at the position of the
    // release. After the next step finger 1 moves down to index 0.
    ASSERT_EQ(input.TouchCount(), 2);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(input.GetTouch(0).position, glm::vec2(150, 270));
    Step();
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).finger, 1);

    // Down and moved in the same frame is still a new touch.
    input.TouchDown(2, 10, 10);
    input.TouchMove(2, 20, 10);
    Step();
    ASSERT_EQ(input.TouchCount(), 2);
    EXPECT_EQ(input.GetTouch(1).phase, TouchPhase::Began);
    EXPECT_EQ(input.GetTouch(1).delta, glm::vec2(10, 0));
}

// Pressed and released are true for a single frame, while held lasts from the key down to the key
// up. All three change only at a step.
TEST_F(InputTest, KeysAreHeldUntilReleasedAndPressedOnlyInTheirFirstFrame) {
    input.KeyDown(Key::Escape);
    Step();
    EXPECT_TRUE(input.KeyHeld(Key::Escape));
    EXPECT_TRUE(input.KeyPressed(Key::Escape));
    EXPECT_FALSE(input.KeyHeld(Key::VolumeUp));
    input.KeyDown(Key::Escape);  // a repeat while held is no new press
    Step();
    EXPECT_TRUE(input.KeyHeld(Key::Escape));
    EXPECT_FALSE(input.KeyPressed(Key::Escape));
    input.KeyUp(Key::Escape);
    Step();
    EXPECT_FALSE(input.KeyHeld(Key::Escape));
    EXPECT_TRUE(input.KeyReleased(Key::Escape));
    Step();
    EXPECT_FALSE(input.KeyReleased(Key::Escape));

    // Down and up within one frame: pressed and released, not held.
    input.KeyDown(Key::VolumeUp);
    input.KeyUp(Key::VolumeUp);
    Step();
    EXPECT_TRUE(input.KeyPressed(Key::VolumeUp));
    EXPECT_TRUE(input.KeyReleased(Key::VolumeUp));
    EXPECT_FALSE(input.KeyHeld(Key::VolumeUp));
}

// Several names may map to one key, such as Back and ESC to Escape. A name has to match in full:
// "volume" alone gives Unknown, as does an empty name.
TEST_F(InputTest, KeyNamesIgnoreLetterCase) {
    const std::vector<std::pair<const char*, Key>> cases = {
        {"escape", Key::Escape},     {"Back", Key::Escape},           {"ESC", Key::Escape},
        {"VolumeUp", Key::VolumeUp}, {"volumedown", Key::VolumeDown}, {"space", Key::Space},
        {"Enter", Key::Return},      {"return", Key::Return},         {"shift", Key::Shift},
        {"ctrl", Key::Control},      {"control", Key::Control},       {"volume", Key::Unknown},
        {"", Key::Unknown},
    };
    for (const auto& [name, key] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(KeyFromName(name), key);
    }
}

TEST_F(InputTest, TheWheelAddsUpWithinAFrame) {
    input.Wheel(1.5f);
    input.Wheel(-0.5f);
    Step();
    EXPECT_FLOAT_EQ(input.WheelAxis(), 1.0f);
    // The sum belongs to one frame, so a frame without wheel events reads zero again.
    Step();
    EXPECT_FLOAT_EQ(input.WheelAxis(), 0.0f);
}

// Most of the boxes are centred on (300, 300), so that point alone shows that the label, Ghost,
// Hidden and Off are all passed over in favour of Back.
TEST_F(InputTest, HitTestingFindsTheTopmostElementThatTakesTouches) {
    SceneObject& back = Box(*canvas, "Back", 300, 300, 400, 400);    // 100..500
    SceneObject& front = Box(*canvas, "Front", 500, 500, 200, 200);  // 400..600, drawn later
    SceneObject& inner = Box(back, "Inner", 200, 200, 100, 100);     // 150..250, over Back
    SceneObject& label = canvas->Child("Label");                     // text takes no touches
    auto& labelRect = label.Add<UiRect>();
    labelRect.SetAnchor({0, 0});
    labelRect.anchoredPosition = {300, 300};
    // Covers -200 to 800 on both axes, so the label also lies over the point (-5, -5), where
    // nothing may be found.
    labelRect.size = {1000, 1000};
    label.Add<TextLabel>().text = "over everything";
    SceneObject& ghost = Box(*canvas, "Ghost", 300, 300, 50, 50);
    ghost.Get<ImageElement>()->raycastTarget = false;
    SceneObject& hidden = Box(*canvas, "Hidden", 300, 300, 60, 60);
    hidden.SetActive(false);
    SceneObject& off = Box(*canvas, "Off", 300, 300, 70, 70);
    off.Get<ImageElement>()->SetEnabled(false);
    SceneObject& bare = Box(*canvas, "Bare", 800, 800, 100, 100);  // a button, no image
    bare.Get<ImageElement>()->SetEnabled(false);
    // A Button alone is enough to be hit, even though the image on the same object is disabled.
    bare.Add<Button>();
    // An image without a UiRect has no area; hit-testing has to cope with it and find other
    // elements as before.
    SceneObject& noRect = canvas->Child("NoRect");
    noRect.Add<ImageElement>();

    const std::vector<std::tuple<float, float, SceneObject*>> cases = {
        {300, 300, &back}, {450, 450, &front},  {200, 200, &inner}, {550, 550, &front},
        {800, 800, &bare}, {900, 100, nullptr}, {-5, -5, nullptr},
    };
    for (const auto& [x, y, expected] : cases) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        EXPECT_EQ(input.HitTest(x, y), expected);
    }
}

// The press climbs from the icon until something handles it, here the Button on Play. The release
// goes straight to that object, while the tap climbs again from the icon.
TEST_F(InputTest, PressReleaseAndTapBubbleUpToTheButton) {
    SceneObject& play = Box(*canvas, "Play", 500, 500, 200, 100);
    auto& button = play.Add<Button>();
    play.Add<PointerProbe>(t, "play", false);
    SceneObject& icon = Box(play, "Icon", 450, 500, 50, 50);
    icon.Add<PointerProbe>(t, "icon", false);
    int clicks = 0;
    button.onClick.Add([&] { ++clicks; });

    input.TouchDown(0, 450, 500);
    Step();
    EXPECT_THAT(t, ElementsAre("icon:press", "play:press"));
    EXPECT_EQ(clicks, 0) << "a press is not a click";
    // Moving by (2, 3) pixels stays under the drag threshold, so the touch still counts as a tap.
    input.TouchUp(0, 452, 503);
    Step();
    EXPECT_THAT(t, ElementsAre("icon:press", "play:press", "play:release", "icon:tap", "play:tap"));
    EXPECT_EQ(clicks, 1);

    // An element that handles the press itself keeps it from its parent.
    t.clear();
    icon.Get<PointerProbe>()->handles = true;
    // Once the icon handles the press it gets the release and the tap as well, and Play sees none
    // of them, so the click count stays at 1.
    TapAt(450, 500);
    EXPECT_THAT(t, ElementsAre("icon:press", "icon:release", "icon:tap"));
    EXPECT_EQ(clicks, 1);
}

TEST_F(InputTest, AReleaseOutsideThePressedElementIsNoTap) {
    SceneObject& play = Box(*canvas, "Play", 500, 500, 200, 100);
    auto& button = play.Add<Button>();
    play.Add<PointerProbe>(t, "play", false);
    SceneObject& other = Box(*canvas, "Other", 500, 900, 200, 100);
    auto& otherButton = other.Add<Button>();
    int clicks = 0;
    button.onClick.Add([&] { ++clicks; });
    otherButton.onClick.Add([&] { ++clicks; });

    input.TouchDown(0, 500, 500);
    Step();
    // 200 pixels is far enough to begin a drag, which is offered to the pressed object. Neither
    // the Button nor the probe takes it, so no enddrag follows.
    input.TouchMove(0, 500, 700);
    Step();
    input.TouchUp(0, 500, 900);
    Step();
    // The release still reaches Play although the finger is over Other by then, so a pressed
    // element can always return to its normal state.
    EXPECT_THAT(t, ElementsAre("play:press", "play:begindrag", "play:release"));
    EXPECT_EQ(clicks, 0);

    // Pressed elsewhere and released on the button: no tap either.
    t.clear();
    // Only the canvas lies under (50, 50), and it has no image, so the press finds no object. The
    // later release then has nobody to go to, even over the button.
    input.TouchDown(0, 50, 50);
    Step();
    input.TouchUp(0, 500, 500);
    Step();
    EXPECT_THAT(t, IsEmpty());
    EXPECT_EQ(clicks, 0);
}

TEST_F(InputTest, DraggingAScrollViewMovesItsContentWithTheFinger) {
    SceneObject& list = Box(*canvas, "List", 500, 1000, 800, 400);
    auto& scroll = list.Add<ScrollView>();
    // Without inertia the content stays where the finger left it, which lets the offsets be
    // compared exactly after the release.
    scroll.inertia = false;
    SceneObject& content = list.Child("Content");
    auto& contentRect = content.Add<UiRect>();
    // Sized before Entry is made, because Box works out Entry's position from this rectangle.
    contentRect.size = {2000, 400};
    scroll.content = contentRect;
    SceneObject& entry = Box(content, "Entry", 500, 1000, 200, 200);
    auto& entryButton = entry.Add<Button>();
    int clicks = 0;
    entryButton.onClick.Add([&] { ++clicks; });
    int begins = 0;
    int ends = 0;
    scroll.onBeginDrag.Add([&] { ++begins; });
    scroll.onEndDrag.Add([&] { ++ends; });
    // Offsets below are measured from here; the finger starts at x = 500, so each expected offset
    // is the finger's x minus 500.
    const glm::vec2 start = contentRect.anchoredPosition;

    input.TouchDown(0, 500, 1000);
    Step();
    input.TouchMove(0, 505, 1000);  // under the drag threshold
    Step();
    EXPECT_EQ(begins, 0);
    EXPECT_EQ(contentRect.anchoredPosition, start);
    input.TouchMove(0, 560, 1010);
    // The drag begins at 60 pixels and includes the 5 moved under the threshold, so the content
    // does not lag behind the finger. The 10 pixels upwards are ignored.
    Step();
    EXPECT_EQ(begins, 1);
    EXPECT_TRUE(scroll.Dragging());
    EXPECT_FLOAT_EQ(contentRect.anchoredPosition.x - start.x, 60) << "the whole way so far";
    EXPECT_FLOAT_EQ(contentRect.anchoredPosition.y, start.y) << "a horizontal list";

    // Several moves within one frame move the content as far as the finger went.
    input.TouchMove(0, 575, 1000);
    input.TouchMove(0, 590, 1000);
    Step();
    EXPECT_FLOAT_EQ(contentRect.anchoredPosition.x - start.x, 90);
    input.TouchMove(0, 540, 1000);
    Step();
    EXPECT_FLOAT_EQ(contentRect.anchoredPosition.x - start.x, 40);

    input.TouchUp(0, 540, 1000);
    Step();
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(scroll.Dragging());
    EXPECT_EQ(clicks, 0) << "a drag is no tap on the entry under the finger";
    EXPECT_FLOAT_EQ(contentRect.anchoredPosition.x - start.x, 40);

    // A plain tap on the entry still clicks it.
    TapAt(540, 1000);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(begins, 1);
}

TEST_F(InputTest, AScriptedTapOnWhatLiesOffTheScreenTouchesNothing) {
    struct Case {
        const char* name;
        glm::vec2 centre, size;
        bool clicks;
        glm::vec2 at;  // where the tap lands when it does
    };
    // Sizes are full extents, so half is taken off each side of the centre. The third case spans y
    // from -130 to -30 and the fourth starts at 2001, just above the 2000 pixel screen. The last
    // spans x from -150 to 50, of which 0 to 50 is visible, with its middle at 25.
    const std::vector<Case> cases = {
        {"on the screen", {500, 500}, {200, 100}, true, {500, 500}},
        {"past the right edge", {1200, 500}, {200, 100}, false, {}},
        {"below the bottom", {500, -80}, {200, 100}, false, {}},
        {"above the top, touching the edge from outside", {500, 2051}, {200, 100}, false, {}},
        {"centre off the left edge, a part on the screen", {-50, 500}, {200, 100}, true, {25, 500}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is cleared for each case, as the message is counted and every case uses the same
        // object path.
        Log::Clear();
        SceneObject& object = Box(*canvas, "Save", c.centre.x, c.centre.y, c.size.x, c.size.y);
        std::vector<glm::vec2> taps;
        object.Add<Button>().onClick.Add([&] { taps.push_back(c.at); });
        object.Add<PointerProbe>(t, "save", false);
        t.clear();
        input.Tap(object);
        Step();
        EXPECT_EQ(!taps.empty(), c.clicks);
        EXPECT_EQ(Log::Count("tap Canvas/Save is off screen"), c.clicks ? 0u : 1u);
        if (c.clicks) {
            EXPECT_THAT(t, ElementsAre("save:press", "save:release", "save:tap"));
            // VisibleCentre is dereferenced without a check, so this belongs only in the branch
            // for objects that are at least partly on the screen.
            const auto on = input.OnScreen(object, *input.VisibleCentre(object));
            ASSERT_TRUE(on);
            EXPECT_NEAR(on->x, c.at.x, 1e-3);
            EXPECT_NEAR(on->y, c.at.y, 1e-3);
        } else {
            EXPECT_THAT(t, IsEmpty()) << "not even a press";
        }
        // The step completes the removal before the next case adds another Save, and before the
        // taps list that the click handler refers to goes out of scope.
        engine.Destroy(object);
        Step();
    }
}

// The threshold is 10 points, not pixels. At density 3 that makes 30 pixels, so 25 stays below it
// and 31 passes it.
TEST_F(InputTest, TheDragSlopIsTheSameDistanceOnADenserScreen) {
    SceneObject& list = Box(*canvas, "List", 500, 1000, 800, 400);
    list.Add<ScrollView>().inertia = false;
    int begins = 0;
    list.Get<ScrollView>()->onBeginDrag.Add([&] { ++begins; });
    engine.SetScreenDensity(3);
    input.TouchDown(0, 500, 1000);
    Step();
    input.TouchMove(0, 525, 1000);  // 25 pixels: under 10 points at 3 pixels a point
    Step();
    EXPECT_EQ(begins, 0);
    input.TouchMove(0, 531, 1000);
    Step();
    EXPECT_EQ(begins, 1);
    input.TouchUp(0, 531, 1000);
    Step();
}

TEST_F(InputTest, ScriptedTapsReachTheObjectAndBubbleUp) {
    SceneObject& play = Box(*canvas, "Play", 500, 500, 200, 100);
    auto& button = play.Add<Button>();
    play.Add<PointerProbe>(t, "play", false);
    SceneObject& icon = Box(play, "Icon", 450, 500, 50, 50);
    int clicks = 0;
    button.onClick.Add([&] { ++clicks; });

    // The icon has neither a button nor a probe, so the tap only counts if it climbs to Play.
    // Press, release and tap all arrive within one frame.
    input.Tap(icon);
    EXPECT_EQ(clicks, 0) << "delivered in the next frame";
    Step();
    EXPECT_EQ(clicks, 1);
    EXPECT_THAT(t, ElementsAre("play:press", "play:release", "play:tap"));

    t.clear();
    input.Press(play);
    // A scripted press and release stay separate events and do not add up to a tap, so the button
    // is not clicked again.
    input.Release(play);
    Step();
    EXPECT_THAT(t, ElementsAre("play:press", "play:release"));
    EXPECT_EQ(clicks, 1);

    // Not on inactive or destroyed objects.
    play.SetActive(false);
    input.Tap(play);
    // The step runs while Play is still inactive, so the queued tap is dropped rather than kept
    // until Play is active again.
    Step();
    play.SetActive(true);
    // A tap queued in a frame whose end destroys the object.
    SceneObject& gone = Box(*canvas, "Gone", 100, 100, 10, 10);
    gone.Add<Button>().onClick.Add([&] { ++clicks; });
    bool queued = false;
    Registration hook = engine.AddFrameStartHook([&] {
        // The hook runs at the start of both steps below, but the object is gone after the first.
        // The flag keeps the second run from using a dangling reference.
        if (!queued) {
            queued = true;
            input.Tap(gone);
            engine.Destroy(gone);
        }
    });
    Step();
    // A second frame gives a tap left over from the first the chance to arrive; the click count
    // must still be 1 afterwards.
    Step();
    hook.Reset();
    EXPECT_TRUE(queued);
    EXPECT_EQ(clicks, 1);
}

TEST_F(InputTest, TouchesOutsideTheInterfaceGoToTheWorldHitTest) {
    SceneObject& ball = engine.CreateObject("Ball");
    ball.Add<PointerProbe>(t, "ball", true);
    // Asked when no interface element is hit. At (600, 600) it returns the ball, at (100, 100)
    // null, which delivers nothing. At (800, 800) it would also return the ball, but the button
    // there comes first.
    input.SetWorldHitTest(
        [&](float x, float y) -> SceneObject* { return x > 500 && y > 500 ? &ball : nullptr; });
    Box(*canvas, "Button", 800, 800, 100, 100).Add<Button>();
    TapAt(600, 600);
    TapAt(100, 100);
    TapAt(800, 800);  // the interface is in front
    EXPECT_THAT(t, ElementsAre("ball:press", "ball:release", "ball:tap"));
}

}  // namespace
