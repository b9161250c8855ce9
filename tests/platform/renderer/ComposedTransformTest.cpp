// What the screen shows of a parent's mirror and zoom, and where a tap lands, seen on headless
// pictures of the screen.
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/render/Texture.h"
#include "platform/ui/Ui.h"
#include "support/SceneHarness.h"
#include "support/ScreenProbe.h"
#include "support/Touching.h"

namespace {

const Rgba kRed{255, 0, 0, 255};
const Rgba kBlue{0, 0, 255, 255};

struct Screen : SceneHarness {
    Input input{engine};
    Screen() { engine.SetScreenSize(400, 400); }

    SceneObject& Rect(SceneObject& parent, const char* name, glm::vec2 at, glm::vec2 size) {
        SceneObject& o = parent.Child(name);
        auto& r = o.Add<UiRect>();
        r.anchoredPosition = at;
        r.size = size;
        return o;
    }
};

// A picture whose left half is red and right half blue, fine enough that filtering blends
// only a pixel's width at the seam.
TexturePtr HalfAndHalf() {
    auto t = std::make_shared<Texture>(64, 64, kBlue);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 32; ++x) {
            t->SetPixel(x, y, kRed);
        }
    }
    return t;
}

}  // namespace

TEST(ComposedTransform, AParentsMirrorAndZoomCarryItsChildrenOnScreen) {
    struct Case {
        const char* name;
        glm::vec3 parentScale;
        ScreenRect redBox;   // where the child's red half shows
        ScreenRect blueBox;  // and its blue half
    };
    // The parent at the screen's centre (200, 200); the child 100 x 50, its centre 50 right of
    // the parent's.
    const Case cases[] = {
        {"plain", {1, 1, 1}, {200, 175, 50, 50}, {250, 175, 50, 50}},
        {"mirrored left to right", {-1, 1, 1}, {150, 175, 50, 50}, {100, 175, 50, 50}},
        {"zoomed twice", {2, 2, 1}, {200, 150, 100, 100}, {300, 150, 100, 100}},
        {"mirrored and halved", {-0.5f, 0.5f, 1}, {175, 187.5f, 25, 25}, {150, 187.5f, 25, 25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen s;
        SceneObject& parent = s.engine.CreateObject("Parent");
        parent.Add<UiRect>().size = {200, 200};
        parent.localScale = c.parentScale;
        SceneObject& child = s.Rect(parent, "Child", {50, 0}, {100, 50});
        child.Add<RawImageElement>().texture = HalfAndHalf();
        const ScreenProbe screen(s.engine);
        ASSERT_TRUE(screen.Ready());
        EXPECT_TRUE(RectNear(screen.BoxOf(kRed), c.redBox, 2));
        EXPECT_TRUE(RectNear(screen.BoxOf(kBlue), c.blueBox, 2));
        EXPECT_TRUE(RectNear(child.Get<UiRect>()->WorldRect(),
                             {std::min(c.redBox.x, c.blueBox.x), c.redBox.y,
                              c.redBox.width + c.blueBox.width, c.redBox.height},
                             0.01f))
            << "the rectangle the dump and the hit test use is the drawn one";
    }
}

TEST(ComposedTransform, AChildOfATurnedParentTurnsAboutTheParent) {
    Screen s;
    SceneObject& parent = s.engine.CreateObject("Parent");
    parent.Add<UiRect>().size = {200, 200};
    parent.localRotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
    SceneObject& child = s.Rect(parent, "Child", {100, 0}, {40, 20});
    child.Add<ImageElement>().colour = Colour{1, 0, 0, 1};
    const ScreenProbe screen(s.engine);
    // A quarter turn counter-clockwise: from the right of the centre to above it, upright.
    EXPECT_TRUE(RectNear(screen.BoxOf(kRed), {190, 280, 20, 40}, 2));
}

TEST(ComposedTransform, ATapReachesWhatIsDrawnOnTopNotTheButtonItCovers) {
    struct Case {
        const char* name;
        glm::vec2 coverAt;
        bool covered;
    };
    const Case cases[] = {{"a panel over the button", {0, 0}, true},
                          {"the panel beside it", {150, 150}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen s;
        SceneObject& canvas = s.engine.CreateObject("Canvas");
        canvas.Add<UiRect>().size = {400, 400};
        SceneObject& button = s.Rect(canvas, "Button", {0, 0}, {100, 60});
        button.Add<ImageElement>().colour = Colour{0, 0, 1, 1};
        int clicks = 0;
        button.Add<Button>().onClick.Add([&clicks] { ++clicks; });
        SceneObject& panel = s.Rect(canvas, "Panel", c.coverAt, {120, 80});
        panel.Add<ImageElement>().colour = Colour{1, 0, 0, 1};

        const ScreenProbe screen(s.engine);
        EXPECT_EQ(screen.Count(kBlue, {175, 175, 50, 50}) == 0, c.covered)
            << "what the picture shows at the button's centre";
        EXPECT_EQ(static_cast<bool>(TapOn(s.input, button)), !c.covered);
        s.Step();
        EXPECT_EQ(clicks, c.covered ? 0 : 1);
    }
}
