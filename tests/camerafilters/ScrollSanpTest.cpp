// The snap strip: building, distances, wrapping, visibility, selection, glide, taps.
// Geometry of the test strip: the centre marker and the content panel at the strip's centre,
// buttons 150 wide, RectDistance 230, so rangeLeft = round(7.5 + 230) = 238 and
// rangeRight = -round(7.5 + 460) = -468, and button k's signed distance is -(content x + 230 k).
#include "camerafilters/ScrollSanp.h"

#include <gtest/gtest.h>

#include <set>

#include "camerafilters/FilterSceneSupport.h"
#include "support/Touching.h"

using namespace filtertest;

namespace {

// Loads the error panel, the capture component, the overlay and an empty strip of category 0. The
// strip gets its buttons only when a test calls InitializeCategory or Build, so each test chooses
// its own filters.
class StripTest : public FilterSceneTest {
protected:
    void SetUp() override {
        FilterSceneTest::SetUp();
        LoadNext([this](SceneBuilder& scene) {
            message = AddErrorPanel(scene);
            scene.Object("CaptureController").Add<Cptureimage>();
            SceneObject& canvas = AddCanvas(scene);
            overlay = AddOverlay(canvas);
            strip = AddStrip(canvas, "trophy", 0);
        });
    }

    // Builds the strip and lets the queued icon assignments and the first selection run.
    void Build(const FilterListPtr& filters) {
        // The selection's overlay is sent during this call, but the icons wait in the main-thread
        // queue. Without the Step after it a test would still find null icon textures.
        strip->InitializeCategory(filters);
        Step();
    }
    // The distance as the strip last measured it, rounded to a whole number. It is refreshed by a
    // frame, so a test that moves the content has to Step before reading it.
    float Distance(int i) const { return strip->rectDistancesRepos.at(i); }
    UiRect& ButtonRect(int i) const { return *strip->content.at(i); }
    FilterSnapButton& ButtonAt(int i) const { return *strip->captureButtons.at(i); }
    // Returned by reference so that a test can move the content as a finger would.
    float& ContentX() const { return strip->ContentPanel->anchoredPosition.x; }
    TexturePtr Shown() const { return overlay->filterImage->texture; }
    // A button counts as visible only if both its icon and its background are enabled. A button
    // with just one of them on reads as hidden.
    bool Visible(int i) const {
        return ButtonAt(i).FilterIcon->Enabled() && ButtonAt(i).ButtonImage->Enabled();
    }

    Ref<ScrollSanp> strip;
    Ref<FilterPanelHandelr> overlay;
    Ref<SceneObject> message;
};

}  // namespace

TEST(RoundHalfToEven, HalvesGoToTheEvenNeighbour) {
    // 237.5 and 467.5 are the unrounded window edges, 7.5 + 230 and 7.5 + 460. Both happen to
    // round up to an even number, while 2.5 goes down to 2 and 0.5 to 0, which ordinary rounding
    // away from zero would not give.
    const std::pair<double, float> cases[] = {{2.5, 2},     {3.5, 4},     {-2.5, -2}, {-3.5, -4},
                                              {2.49, 2},    {2.51, 3},    {0.5, 0},   {-0.5, 0},
                                              {237.5, 238}, {467.5, 468}, {-7.2, -7}};
    for (auto [value, rounded] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(ScrollSanp::RoundHalfToEven(value), rounded);
    }
}

TEST_F(StripTest, BuildingLaysTheButtonsOutAndSelectsTheFirst) {
    auto filters = ReadyList({"gold", "silver", "bronze", "champions"});
    strip->InitializeCategory(filters);
    ASSERT_EQ(strip->rectLength, 4);
    for (int k = 0; k < 4; ++k) {
        // Button k starts at 230 k, so the four sit at 0, 230, 460 and 690. No frame has run yet,
        // so the wrapping has not moved any of them.
        EXPECT_EQ(ButtonRect(k).anchoredPosition, glm::vec2(230.0f * k, 0));
        EXPECT_EQ(ButtonAt(k).thisFilter, (*filters)[k]);
        EXPECT_EQ(ButtonAt(k).Selected, k == 0);
        EXPECT_EQ(ButtonAt(k).ID, k);
    }
    EXPECT_EQ(strip->rangeLeft, 238);
    EXPECT_EQ(strip->rangeRight, -468);
    EXPECT_EQ(ButtonRect(0).Object().localScale, glm::vec3(2.0f));
    // The selected button is drawn at twice its size, yet the remembered scale must stay 1.
    // Otherwise deselecting would restore the enlarged size.
    EXPECT_EQ(strip->originalScale, glm::vec3(1.0f));
    EXPECT_TRUE(strip->buttonsReady);
    EXPECT_EQ(Shown(), (*filters)[0]->FilterImage) << "the first overlay is shown at once";
    EXPECT_FALSE(Active("MessagePanel"));

    // The icons are assigned from the main-thread queue, in the next frame.
    EXPECT_EQ(ButtonAt(1).FilterIcon->texture, nullptr);
    EXPECT_FALSE(ButtonAt(1).loadingFedbackAnim->ActiveSelf());
    Step();
    EXPECT_EQ(ButtonAt(1).FilterIcon->texture, (*filters)[1]->FilterIcon);
    EXPECT_TRUE(ButtonAt(1).FilterIcon->Enabled());
}

TEST_F(StripTest, AFilterWithoutIconOrOverlayGetsNoButton) {
    auto filters = ReadyList({"a", "b", "c", "d"});
    (*filters)[1]->icon.clear();
    (*filters)[2]->overlay_image.clear();
    Build(filters);
    ASSERT_EQ(strip->rectLength, 2);
    EXPECT_EQ(ButtonAt(0).thisFilter, (*filters)[0]);
    // Filters 1 and 2 are dropped without leaving a gap: filter 3 becomes button 1 and sits at
    // 230, not at 690. A button's index is therefore not its filter's index in the list.
    EXPECT_EQ(ButtonAt(1).thisFilter, (*filters)[3]);
    EXPECT_EQ(ButtonRect(1).anchoredPosition.x, 230);
}

// The catalogue decides whether anything can be shown; an empty strip alone is no error.
TEST_F(StripTest, AListWithoutAValidFilterLeavesTheStripEmptyWithoutTheErrorPanel) {
    auto invalid = ReadyList({"a"});
    (*invalid)[0]->icon.clear();
    for (const FilterListPtr& list : {FilterListPtr(), std::make_shared<FilterList>(), invalid}) {
        SCOPED_TRACE(list ? list->size() : 99);
        engine.FindPath("MessagePanel")->SetActive(false);
        Build(list);
        EXPECT_FALSE(Active("MessagePanel"));
        EXPECT_TRUE(strip->content.empty());
        EXPECT_FALSE(strip->buttonsReady);
    }
}

TEST_F(StripTest, AButtonBeyondTheWindowMovesByTheRingLength) {
    Build(ReadyList({"a", "b", "c", "d", "e"}));  // ring 5 x 230 = 1150
    // Button 3 started at d = -690 < rangeRight and went left by the ring: d = 460.
    EXPECT_EQ(ButtonRect(3).anchoredPosition.x, 690 - 1150);
    Step();
    // The distance is measured before the button is moved. At x = -460 it reads 460, and only then
    // does the same frame put the button back at 690.
    EXPECT_EQ(Distance(3), 460);
    EXPECT_EQ(ButtonRect(3).anchoredPosition.x, 690) << "460 > rangeLeft: 1150 to the right";
}

TEST_F(StripTest, DistancesRoundHalvesToEvenAndTheWindowIsInclusive) {
    Build(ReadyList({"a", "b", "c", "d"}));
    // Without the drag the strip would glide back to its nearest button and change the content
    // position under test.
    strip->StartDrag();  // holds the content where the test puts it
    struct Case {
        float contentX;
        int button;
        float distance;
        bool visible;
    };
    // Button 0 has d = -content x, so 2.5 rounds to 2 and 3.5 to 4. Button 2 has d = -(8 + 460) =
    // -468, still on the edge and visible, while one unit further gives -469 and hides it. On the
    // other side 238 is in and 239 is out.
    for (const Case& c :
         {Case{-2.5f, 0, 2, true}, Case{-3.5f, 0, 4, true}, Case{-238, 0, 238, true},
          Case{-239, 0, 239, false}, Case{8, 2, -468, true}, Case{9, 2, -469, false}}) {
        SCOPED_TRACE(c.contentX);
        // A case outside the window makes the strip move a button by the ring length, 920. The
        // starting layout is restored so that the next case measures from known positions.
        for (int k = 0; k < 4; ++k) {
            ButtonRect(k).anchoredPosition.x = 230.0f * k;
        }
        ContentX() = c.contentX;
        Step();
        EXPECT_EQ(Distance(c.button), c.distance);
        EXPECT_EQ(Visible(c.button), c.visible);
    }
}

TEST_F(StripTest, OfTwoButtonsAtTheSameDistanceTheHigherIndexIsSelected) {
    Build(ReadyList({"a", "b", "c", "d"}));
    strip->StartDrag();
    // The content lies halfway between the two buttons, so both are 115 away and only the tie rule
    // decides. The old selection must also fall back to its normal scale.
    ContentX() = -115;  // button 0 at d = 115, button 1 at d = -115
    Step();
    EXPECT_EQ(strip->idOfRectWithMinDistance, 1);
    EXPECT_TRUE(ButtonAt(1).Selected);
    EXPECT_FALSE(ButtonAt(0).Selected);
    EXPECT_EQ(ButtonRect(0).Object().localScale, glm::vec3(1.0f));
    EXPECT_EQ(ButtonRect(1).Object().localScale, glm::vec3(2.0f));
}

TEST_F(StripTest, ATapSelectsAtOnceAndTheStripGlidesToTheTappedButton) {
    auto filters = ReadyList({"a", "b", "c", "d"});
    Build(filters);
    // A tap is queued as input and handled in the next frame, hence the Step before the result is
    // read.
    ASSERT_TRUE(TapOn(input, ButtonRect(2).Object()));
    Step();
    EXPECT_EQ(Shown(), (*filters)[2]->FilterImage) << "the overlay changes at once";
    // While this is false the strip heads for the tapped button. If it targeted the nearest one,
    // button 0 would win at the start and the glide would never get away.
    EXPECT_FALSE(strip->targetingNearestButton);
    Step();
    EXPECT_EQ(ButtonRect(2).Object().localScale, glm::vec3(2.0f));
    EXPECT_EQ(ButtonRect(0).Object().localScale, strip->originalScale);
    // Button 1 passes nearer to the centre on the way; the tapped one stays selected.
    float previous = ContentX();
    // The content may only move left, from 0 towards -460, and index 2 must hold in every frame,
    // including those in which button 1 is closer to the centre.
    for (int frame = 0; frame < 120; ++frame) {
        Step();
        EXPECT_EQ(strip->idOfRectWithMinDistance, 2);
        EXPECT_LE(ContentX(), previous);
        previous = ContentX();
    }
    EXPECT_NEAR(ContentX(), -460, 0.5f);
    EXPECT_TRUE(ButtonAt(2).Selected);
    EXPECT_FALSE(ButtonAt(0).Selected);

    // A frame of 0.2 seconds or more takes the content all the way.
    ASSERT_TRUE(TapOn(input, ButtonRect(3).Object()));
    Step();
    Step(1, 0.25);
    Step(1, 0.25);
    // Compared with the button's current position, not with 690, because wrapping may have moved
    // the button by 920 during the glide.
    EXPECT_EQ(ContentX(), -ButtonRect(3).anchoredPosition.x);
}

TEST_F(StripTest, TappingTheSelectedButtonCapturesOnlyWithBothImages) {
    auto filters = ReadyList({"a", "b"});
    (*filters)[0]->FilterImage.reset();
    Build(filters);
    EXPECT_EQ(Shown(), nullptr);
    EXPECT_TRUE(Active("Canvas/FilterOverlay/loadingFeedback"));
    ASSERT_TRUE(TapOn(input, ButtonRect(0).Object()));
    Step();
    // The log line stands in for the photo here: the tap on a selected button reached the strip,
    // but without an overlay image no capture was asked for.
    EXPECT_FALSE(Log::Contains("capture requested"));
    (*filters)[0]->FilterImage = PictureFor("late");
    // The strip looks at the filter when it is tapped, so an overlay that arrives after the build
    // counts without building the strip again.
    ASSERT_TRUE(TapOn(input, ButtonRect(0).Object()));
    Step();
    EXPECT_EQ(Log::Count("capture requested"), 1u);
}

TEST_F(StripTest, GoToButtonWithIndexSelectsWithoutSendingAndIgnoresOtherIndices) {
    auto filters = ReadyList({"a", "b", "c", "d"});
    Build(filters);
    strip->GoToButtonWithIndex(3);
    EXPECT_EQ(Shown(), (*filters)[0]->FilterImage) << "nothing is sent at once";
    Step();
    EXPECT_TRUE(ButtonAt(3).Selected);
    EXPECT_EQ(Shown(), (*filters)[3]->FilterImage) << "the glide sends the selection";
    // -1 and 4 lie just outside the valid 0 to 3. Each bad index is logged once and leaves the
    // selection where it was.
    for (int bad : {-1, 4, 1000}) {
        SCOPED_TRACE(bad);
        strip->GoToButtonWithIndex(bad);
        Step();
        EXPECT_EQ(strip->idOfRectWithMinDistance, 3);
        EXPECT_TRUE(ButtonAt(3).Selected);
    }
    EXPECT_EQ(Log::Count("has no button"), 3u);
}

TEST_F(StripTest, ShowingTheStripAgainResendsItsSelection) {
    auto filters = ReadyList({"a", "b"});
    Build(filters);
    strip->Object().SetActive(false);
    // Another sender replaces the overlay while this strip is hidden. The strip has to send its
    // own again when it is shown, and does so on activation, before any frame runs.
    FilterPanelHandelr::ScrollerChanged.Invoke(PictureFor("another strip"));
    Step();
    strip->Object().SetActive(true);
    EXPECT_EQ(Shown(), (*filters)[0]->FilterImage);
}

TEST_F(StripTest, ASingleFilterStripMeasuresFromWhereASecondButtonWouldBe) {
    auto filters = ReadyList({"only"});
    Build(filters);
    // With one button there is no second one to measure the spacing from, yet the window comes out
    // the same as for longer strips: 238 and -468.
    EXPECT_EQ(strip->rangeLeft, 238);
    EXPECT_EQ(strip->rangeRight, -468);
    strip->StartDrag();
    for (int frame = 0; frame < 40; ++frame) {
        ContentX() += 20;  // 800 to the right: past the window, so it wraps
        Step();
    }
    strip->EndDrag();
    // 180 frames are enough for the strip to glide back after the drag, so the distance can be
    // expected near 0.
    Step(180);
    EXPECT_EQ(strip->idOfRectWithMinDistance, 0);
    EXPECT_NEAR(Distance(0), 0, 1);
    EXPECT_TRUE(Visible(0));
    EXPECT_EQ(Shown(), (*filters)[0]->FilterImage);
}

// Dragging ever further in either direction keeps the carousel whole: the selection steps
// through every button in order, and once the strip settles the buttons sit 230 apart around
// the centre again.
TEST_F(StripTest, TheStripWrapsEndlesslyInBothDirections) {
    Build(ReadyList({"a", "b", "c", "d"}));
    struct Case {
        const char* name;
        float step;  // content movement per frame
        int next;    // the index step from one selected button to the next
    };
    // Content moving left brings the button with the next higher index to the centre; moving right
    // brings the next lower one.
    for (const Case& c : {Case{"leftwards", -23, 1}, Case{"rightwards", 23, -1}}) {
        SCOPED_TRACE(c.name);
        strip->StartDrag();
        int expected = strip->idOfRectWithMinDistance;
        int changes = 0;
        // The ring is 4 x 230 = 920 long, so this gives 120 frames of 23 units, or one button
        // spacing every 10 frames. That makes about twelve changes, and the check below allows for
        // one falling outside the loop.
        for (int frame = 0; frame < 3 * 920 / 23; ++frame) {  // three times round
            ContentX() += c.step;
            Step();
            if (strip->idOfRectWithMinDistance != expected) {
                // Adding 4 keeps the value from going negative: from button 0 going right, (0 - 1
                // + 4) % 4 = 3. A skipped button fails the comparison because the expected index
                // moves by just one.
                expected = (expected + c.next + 4) % 4;
                EXPECT_EQ(strip->idOfRectWithMinDistance, expected) << "at change " << changes;
                ++changes;
            }
        }
        EXPECT_GE(changes, 11);
        strip->EndDrag();
        Step(240);
        std::multiset<float> distances;
        for (int k = 0; k < 4; ++k) {
            distances.insert(Distance(k));
            EXPECT_TRUE(Visible(k));
        }
        // Which button ends in which place depends on the wrapping, so the distances are compared
        // without regard to index. All four values lie within -468 to 238, which is why every
        // button has to be visible.
        EXPECT_EQ(distances, (std::multiset<float>{-460, -230, 0, 230}));
    }
}
