// Touches that miss the user interface land on the nearest solid collider under them.
#include <gmock/gmock.h>

#include "PhysicsTestSupport.h"
#include "platform/physics/ColliderTouchTarget.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/ui/Ui.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Appends "<object name>:press" or "<object name>:release" to a list shared by all probes of a
// test, so the order of entries shows which object got which event.
class PressProbe : public Component {
public:
    explicit PressProbe(std::vector<std::string>& theTrace) : trace(&theTrace) {}
    std::vector<std::string>* trace;
    bool OnPress(const PointerEvent&) override { return Note("press"); }
    bool OnRelease(const PointerEvent&) override { return Note("release"); }

private:
    bool Note(const char* what) {
        trace->push_back(Object().Name() + ":" + what);
        return true;
    }
};

// Puts an eye at the origin with three boxes on its axis: the trigger at z 2, the near box at 5
// and the far one at 9. The trigger is in front of both others and has a probe too, so a touch
// that stopped at it would show in the trace.
class ColliderTouchTest : public PhysicsTest {
protected:
    ColliderTouchTest() {
        engine.SetScreenSize(1000, 2000);
        SceneObject& eye = engine.CreateObject("Eye");
        eye.Add<Camera>();
        target = &eye.Add<ColliderTouchTarget>();
        Box("Near", {0, 0, 5}, {1, 1, 1}).Add<PressProbe>(trace);
        Box("Far", {0, 0, 9}, {3, 3, 1}).Add<PressProbe>(trace);
        Box("Trigger", {0, 0, 2}, {1, 1, 1}, true).Add<PressProbe>(trace);
        Step();
    }
    // A full frame runs with the finger down and another after it lifts, so both events have been
    // handled by the time the caller reads the trace.
    void Touch(float x, float y) {
        input.TouchDown(0, x, y);
        Step();
        input.TouchUp(0, x, y);
        Step();
    }
    std::vector<std::string> trace;
    ColliderTouchTarget* target = nullptr;
};

TEST_F(ColliderTouchTest, ATouchGoesToTheNearestSolidColliderUnderIt) {
    Touch(500, 1000);
    EXPECT_THAT(trace, ElementsAre("Near:press", "Near:release"));
    trace.clear();
    // 250 of the 1000 pixels above the middle is a slope of 0.25 * tan 30 = 0.144. The ray is at y
    // 0.65 at the near box's front, above its top of 0.5, and at 1.23 at the far box's front,
    // below its top of 1.5.
    Touch(500, 1250);  // above the near box, still on the far one
    EXPECT_THAT(trace, ElementsAre("Far:press", "Far:release"));
    trace.clear();
    Touch(20, 20);
    EXPECT_THAT(trace, IsEmpty());
}

TEST_F(ColliderTouchTest, TheUserInterfaceComesFirstAndTheTargetCanBeSwitchedOff) {
    SceneObject& canvas = engine.CreateObject("Canvas");
    canvas.Add<UiRect>().Stretch();
    SceneObject& cover = canvas.Child("Cover");
    cover.Add<UiRect>().size = {200, 200};
    cover.Add<ImageElement>();
    cover.Add<PressProbe>(trace);
    Touch(500, 1000);
    EXPECT_THAT(trace, ElementsAre("Cover:press", "Cover:release"));
    trace.clear();
    cover.SetActive(false);
    target->SetEnabled(false);
    Touch(500, 1000);
    EXPECT_THAT(trace, IsEmpty());
    EXPECT_EQ(input.HitTest(500, 1000), nullptr);
    // Picking works again at once, with no frame in between.
    target->SetEnabled(true);
    EXPECT_EQ(target->Pick(500, 1000)->Name(), "Near");
}

// Where a point in front of the eye (at the origin, looking along +z) shows on the 1000 x 2000
// screen, origin bottom left, with the camera's 60 degree vertical view.
glm::vec2 OnScreen(glm::vec3 p) {
    // Half the view's height at distance 1. The 0.5 below is the screen's width over its height.
    // For example, (0, 0.65, 4.5) shows at about (500, 1250).
    const float half = std::tan(glm::radians(30.0f));
    return {(p.x / (p.z * half * 0.5f) + 1) * 500, (p.y / (p.z * half) + 1) * 1000};
}

TEST_F(ColliderTouchTest, AnObjectDrawnAsASolidIsTouchedWhereverItIsDrawn) {
    // A ball drawn as a sphere, a crate drawn as a box around a sphere collider, and a ball that
    // is not drawn at all.
    auto ball = [&](const char* name, float x, float y, const RenderedSurface::Shape* drawn) {
        SceneObject& o = engine.CreateObject(name);
        o.localPosition = {x, y, 5};
        o.Add<SphereCollider>().radius = 0.5f;
        // A null shape leaves the object with its collider alone.
        if (drawn) {
            o.Add<RenderedSurface>().shape = *drawn;
        }
        o.Add<PressProbe>(trace);
    };
    const auto sphere = RenderedSurface::Shape::Sphere;
    const auto box = RenderedSurface::Shape::Box;
    ball("Drawn", -1.5f, 0, &sphere);
    ball("Bare", 1.5f, 0, nullptr);
    ball("Crate", 0, 2.5f, &box);
    Step();
    struct Case {
        const char* name;
        glm::vec3 point;  // on the near face of the object's cube
        const char* pressed;
    };
    // The expected object follows the drawn shape: the corner that misses the drawn sphere hits
    // the drawn box, though both have the same sphere collider. Without a drawn shape the collider
    // decides. The points that expect nothing also pass beside the near and far boxes of the
    // fixture.
    const Case cases[] = {
        {"sphere, at its middle", {-1.5f, 0, 4.5f}, "Drawn"},
        {"sphere, inside its outline off the collider's", {-1.5f + 0.3f, 0.3f, 4.6f}, "Drawn"},
        {"sphere, at its cube's corner outside the outline", {-1.5f + 0.47f, 0.47f, 4.5f}, nullptr},
        {"sphere, just beyond its edge", {-1.5f + 0.55f, 0.55f, 4.5f}, nullptr},
        {"box, at a corner outside its sphere collider", {0.47f, 2.5f + 0.47f, 4.5f}, "Crate"},
        {"box, at the other corner", {-0.47f, 2.5f - 0.47f, 4.5f}, "Crate"},
        {"bare, at its middle", {1.5f, 0, 4.5f}, "Bare"},
        {"bare, at a corner outside its sphere", {1.5f + 0.47f, 0.47f, 4.5f}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        trace.clear();
        const glm::vec2 at = OnScreen(c.point);
        Touch(at.x, at.y);
        if (c.pressed) {
            EXPECT_THAT(trace, ElementsAre(std::string(c.pressed) + ":press",
                                           std::string(c.pressed) + ":release"));
        } else {
            EXPECT_THAT(trace, IsEmpty());
        }
    }
}

}  // namespace
