// The frame loop's drawing: a screen is drawn again only when something it shows changed.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/ScreenCapture.h"
#include "platform/render/desktop/DesktopRenderer.h"
#include "platform/ui/Ui.h"

namespace {

// Steps one small scene frame by frame and reads ShowScreen's return value as whether that frame
// was drawn. A first frame always draws, and a test then changes something, or nothing, and checks
// the next frame and the idle one after it. The component here counts engine steps, which go on
// whether or not anything is drawn. The last test compares the picture kept through idle frames
// with a full drawing of the same scene.
class Ticker final : public Component {
public:
    int runs = 0;

protected:
    void OnFrame() override { ++runs; }
};

// A canvas over a small 3D world: a label, an image with a sprite, a raw image (a camera
// frame), a hidden panel, and a box the main camera sees.
struct Screen {
    // The clock must stay declared before the engine, which is constructed from it. Members are
    // destroyed in reverse order, so the renderer goes first and the clock last.
    VirtualClock clock;
    Engine engine{clock};
    DesktopRenderer renderer;
    // These plain pointers refer to components and objects created in the engine and are set in
    // the constructor. A case that destroys the feed's object must not use feed afterwards.
    TextLabel* label = nullptr;
    ImageElement* image = nullptr;
    RawImageElement* feed = nullptr;
    ImageElement* hidden = nullptr;
    SceneObject* box = nullptr;
    SceneObject* eye = nullptr;
    // The surface holds this same material, so a case can change its colour here without touching
    // the component.
    std::shared_ptr<Material> boxMaterial = std::make_shared<Material>("Box");

    Screen() {
        engine.SetScreenSize(120, 200);
        eye = &engine.CreateObject("Eye");
        // ShowScreen is given no camera, so the one that shows the box is marked as the main one.
        eye->Add<Camera>().main = true;
        box = &engine.CreateObject("Box");
        box->localPosition = {0, 0, 5};
        auto& surface = box->Add<RenderedSurface>();
        surface.shape = RenderedSurface::Shape::Box;
        boxMaterial->colour = {0.2f, 0.6f, 1, 1};
        surface.materials = {boxMaterial};

        label = &Rect("Label", 10, 150, 100, 40).Add<TextLabel>();
        label->text = "KLO 27";
        label->fontSize = 24;
        label->colour = Colour{1, 1, 1, 1};
        image = &Rect("Image", 10, 10, 40, 40).Add<ImageElement>();
        image->sprite = std::make_shared<Texture>(4, 4, Rgba{0, 255, 0, 255});
        feed = &Rect("Feed", 60, 10, 40, 40).Add<RawImageElement>();
        feed->texture = std::make_shared<Texture>(8, 8, Rgba{255, 0, 0, 255});
        auto& panel = Rect("Hidden", 0, 0, 120, 200);
        // The object is switched off, not the component, and the pointer is kept so that cases can
        // recolour the panel while it is hidden or switch it on. It spans the whole 120 by 200
        // screen.
        hidden = &panel.Add<ImageElement>();
        panel.SetActive(false);
    }

    SceneObject& Rect(const char* name, float x, float y, float w, float h) {
        auto& o = engine.CreateObject(name);
        auto& r = o.Add<UiRect>();
        // Anchor and pivot at the origin make the position the bottom-left corner, so the image at
        // (10, 10) and the feed at (60, 10), both 40 wide, do not overlap.
        r.SetAnchor({0, 0});
        r.pivot = {0, 0};
        r.anchoredPosition = {x, y};
        r.size = {w, h};
        return o;
    }

    // One frame of the frame loop: the engine steps, then the screen is shown if it changed.
    bool Frame() {
        engine.Step();
        return renderer.ShowScreen(engine);
    }
};

TEST(ShowScreen, AnUnchangedScreenIsDrawnOnceWhileTheEngineGoesOnStepping) {
    Screen s;
    auto& ticker = s.engine.CreateObject("Ticker").Add<Ticker>();
    ASSERT_TRUE(s.Frame()) << "the first frame shows the screen";
    for (int frame = 0; frame < 30; ++frame) {
        EXPECT_FALSE(s.Frame()) << "frame " << frame;
    }
    EXPECT_EQ(s.renderer.Shown(), 1);
    // One step for the first frame and 30 for the idle ones.
    EXPECT_EQ(ticker.runs, 31) << "every frame still steps the components";
}

TEST(ShowScreen, EachKindOfChangeIsDrawnOnceAndWhatShowsNothingNewIsNot) {
    // One change to a scene that has already settled, and whether the next frame has to draw it.
    struct Case {
        const char* change;
        std::function<void(Screen&)> make;
        bool shows;
    };
    const Case cases[] = {
        {"a label's text", [](Screen& s) { s.label->text = "KLO 28"; }, true},
        {"a label's colour",
         [](Screen& s) {
             s.label->colour = Colour{1, 0, 0, 1};
         },
         true},
        {"a label's alpha", [](Screen& s) { s.label->colour.a = 0.5f; }, true},
        {"a label's size", [](Screen& s) { s.label->fontSize = 30; }, true},
        {"an image's colour",
         [](Screen& s) {
             s.image->colour = Colour{1, 1, 0, 1};
         },
         true},
        {"an image's fill", [](Screen& s) { s.image->SetFillAmount(0.5f); }, true},
        {"another sprite",
         [](Screen& s) {
             // The new sprite has the old one's size, so only its identity and pixels tell them
             // apart.
             s.image->sprite = std::make_shared<Texture>(4, 4, Rgba{0, 0, 255, 255});
         },
         true},
        {"a sprite's pixels", [](Screen& s) { s.image->sprite->SetPixel(1, 1, Rgba{}); }, true},
        {"a camera frame into the same texture",
         [](Screen& s) { s.feed->texture->Pixels()[0] = 7; }, true},
        {"a rectangle moved",
         [](Screen& s) { s.image->Object().Get<UiRect>()->anchoredPosition.x += 3; }, true},
        {"a rectangle turned",
         [](Screen& s) {
             // Position and size stay as they were; the rotation alone must be noticed.
             s.image->Object().localRotation = glm::angleAxis(0.3f, glm::vec3(0, 0, 1));
         },
         true},
        {"an element switched off", [](Screen& s) { s.feed->Object().SetActive(false); }, true},
        {"a panel shown", [](Screen& s) { s.hidden->Object().SetActive(true); }, true},
        {"a new element", [](Screen& s) { s.Rect("New", 70, 70, 20, 20).Add<ImageElement>(); },
         true},
        {"a label's component switched off", [](Screen& s) { s.label->SetEnabled(false); }, true},
        {"a rectangle switched off",
         [](Screen& s) { s.image->Object().Get<UiRect>()->SetEnabled(false); }, true},
        {"a picture added to a drawn element",
         [](Screen& s) { s.label->Object().Add<ImageElement>(); }, true},
        {"an element moved under a hidden panel",
         [](Screen& s) { s.image->Object().SetParent(&s.hidden->Object()); }, true},
        {"an element destroyed", [](Screen& s) { s.engine.Destroy(s.feed->Object()); }, true},
        {"the 3D scene moving", [](Screen& s) { s.box->localPosition.x += 0.1f; }, true},
        {"a surface's colour",
         [](Screen& s) {
             // Neither the box nor its surface component is written to, so the change is visible
             // only through the shared material.
             s.boxMaterial->colour = {1, 0, 0, 1};
         },
         true},
        {"the camera moving", [](Screen& s) { s.eye->localPosition.y += 0.1f; }, true},
        {"the screen's size", [](Screen& s) { s.engine.SetScreenSize(120, 210); }, true},
        {"a redraw asked for (the window exposed)", [](Screen& s) { s.renderer.Redraw(); }, true},
        {"a label set to the text it has", [](Screen& s) { s.label->text = "KLO 27"; }, false},
        {"a hidden panel's colour",
         [](Screen& s) {
             // The panel is inactive, so its new colour reaches no pixel.
             s.hidden->colour = Colour{0, 0, 0, 1};
         },
         false},
        {"a sprite read, not written", [](Screen& s) { (void)s.image->sprite->GetPixel(0, 0); },
         false},
        {"an element switched off and on again",
         [](Screen& s) {
             // Both calls fall between two frames, so the next drawing finds the state it showed
             // before. What counts is the state at the drawing, not that a setter ran.
             s.image->Object().SetActive(false);
             s.image->Object().SetActive(true);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // Each case gets its own scene, so no change carries over into the next.
        Screen s;
        ASSERT_TRUE(s.Frame());
        // The scene must be idle before the change; otherwise a drawing still due from the start
        // could pass for the change's own.
        ASSERT_FALSE(s.Frame());
        c.make(s);
        EXPECT_EQ(s.Frame(), c.shows);
        EXPECT_FALSE(s.Frame()) << "drawn once, then idle again";
    }
}

TEST(ShowScreen, AFadeDrawsEveryFrameWhileItRuns) {
    Screen s;
    ASSERT_TRUE(s.Frame());
    for (int frame = 1; frame <= 10; ++frame) {
        // Alpha goes from 0.95 in frame 1 to 0.5 in frame 10, a new value each time, and then
        // stays, so the frame after the loop is idle.
        s.label->colour.a = 1.0f - 0.05f * static_cast<float>(frame);
        EXPECT_TRUE(s.Frame()) << "frame " << frame;
    }
    EXPECT_FALSE(s.Frame()) << "the fade is over";
}

TEST(ShowScreen, WhatItShowsIsWhatTheScreenIsNow) {
    // After changes and idle frames, the picture shown is the one a full drawing makes.
    Screen s;
    ASSERT_TRUE(s.Frame());
    s.label->text = "KLO 99";
    s.image->colour = Colour{1, 0, 1, 1};
    // The size stays 8 by 8 and the texture is the same object; only its pixels turn from red to
    // blue.
    s.feed->texture->Resize(8, 8, Rgba{0, 0, 255, 255});
    ASSERT_TRUE(s.Frame());
    ASSERT_FALSE(s.Frame());
    // This has to be a copy: DrawScreen replaces the current picture, and a reference would
    // compare that picture with itself.
    const Texture shown = ScreenPicture::Current();
    ASSERT_TRUE(s.renderer.DrawScreen(s.engine));
    EXPECT_EQ(shown.Pixels(), ScreenPicture::Current().Pixels());
}

}  // namespace
