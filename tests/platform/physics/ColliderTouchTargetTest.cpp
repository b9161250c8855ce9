// Touches that miss the user interface land on the nearest solid collider under them.
#include <gmock/gmock.h>

#include "PhysicsTestSupport.h"
#include "platform/physics/ColliderTouchTarget.h"
#include "platform/render/Camera.h"
#include "platform/ui/Ui.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class PressProbe : public Component {
public:
    explicit PressProbe(std::vector<std::string>& trace) : trace(&trace) {}
    std::vector<std::string>* trace;
    bool OnPress(const PointerEvent&) override { return Note("press"); }
    bool OnRelease(const PointerEvent&) override { return Note("release"); }

private:
    bool Note(const char* what) {
        trace->push_back(Object().Name() + ":" + what);
        return true;
    }
};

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
    Touch(500, 1250);  // above the near box, still on the far one
    EXPECT_THAT(trace, ElementsAre("Far:press", "Far:release"));
    trace.clear();
    Touch(20, 20);
    EXPECT_THAT(trace, IsEmpty());
}

TEST_F(ColliderTouchTest, TheUserInterfaceComesFirstAndTheTargetCanBeSwitchedOff) {
    SceneObject& canvas = engine.CreateObject("Canvas");
    canvas.Add<UiRect>().stretch = true;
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
    target->SetEnabled(true);
    EXPECT_EQ(target->Pick(500, 1000)->Name(), "Near");
}

}  // namespace
