// The canvas walk: which objects it visits and in what order, what each kind of element draws,
// and where each takes touches.
#include "platform/ui/CanvasWalk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/Material.h"
#include "support/SceneHarness.h"

using ::testing::ElementsAre;

namespace {

// Visited runs the real walk over the whole engine, while PiecesOf and TakesTouch build a
// CanvasElement straight from one object. Those two therefore test the element alone, without the
// walk's choice of which objects to visit.
class CanvasWalkTest : public ::testing::Test, public SceneHarness {
protected:
    CanvasWalkTest() { engine.SetScreenSize(1000, 2000); }

    // A rectangle of 200 x 100 at the screen's centre (400..600, 950..1050).
    SceneObject& Element(SceneObject* parent, const char* name) {
        SceneObject& o = parent ? parent->Child(name) : engine.CreateObject(name);
        auto& rect = o.Add<UiRect>();
        rect.SetAnchor({0.5f, 0.5f});
        rect.size = {200, 100};
        // A root is placed by an explicit offset from the corner, and a child by its parent's
        // centre. Both end centred on (500, 1000), so an Element nested in another covers the same
        // area.
        if (!parent) {
            rect.SetAnchor({0, 0});
            rect.anchoredPosition = {500, 1000};
        }
        return o;
    }

    std::vector<std::string> Visited() {
        std::vector<std::string> names;
        WalkCanvas(engine, [&](const CanvasElement& e) { names.push_back(e.object.Path()); });
        return names;
    }

    // The object must have a UiRect, since it is dereferenced unchecked; objects made by Element
    // have one. The same holds for TakesTouch.
    static std::vector<CanvasPiece> PiecesOf(SceneObject& o) {
        std::vector<CanvasPiece> out;
        CanvasElement{o, *o.Get<UiRect>()}.Pieces(out);
        return out;
    }
    static bool TakesTouch(SceneObject& o, glm::vec2 point = {500, 1000}) {
        return CanvasElement{o, *o.Get<UiRect>()}.TakesTouchAt(point);
    }
};

TEST_F(CanvasWalkTest, VisitsActiveRectanglesParentsFirstAndPassesOverInactiveBranches) {
    SceneObject& first = Element(nullptr, "First");
    Element(&first, "Child");
    SceneObject& plain = first.Child("Plain");  // no rectangle: not visited, its children are
    Element(&plain, "Under");
    SceneObject& hidden = Element(&first, "Hidden");
    Element(&hidden, "UnderHidden");
    SceneObject& off = Element(&first, "Off");
    off.Get<UiRect>()->SetEnabled(false);  // not drawn itself; its children still are
    Element(&off, "UnderOff");
    Element(nullptr, "Second");
    hidden.SetActive(false);
    Step();

    // The walk goes depth first, with siblings in creation order, so all of First's branch comes
    // before Second. Deactivating Hidden removes its child as well, whereas disabling the
    // rectangle of Off removes only Off itself.
    EXPECT_THAT(Visited(), ElementsAre("First", "First/Child", "First/Plain/Under",
                                       "First/Off/UnderOff", "Second"));
}

TEST_F(CanvasWalkTest, EachKindOfElementDrawsItsOwnPieces) {
    const auto picture = std::make_shared<Texture>(4, 4, Rgba{255, 0, 0, 255});
    // This texture exists but has no size, which is a different case from no texture at all: the
    // first still gives a piece, the second gives none.
    const auto noPixels = std::make_shared<Texture>();
    struct Case {
        const char* what;
        std::function<void(SceneObject&)> add;
        // Areas are in the rectangle's own coordinates, as x, y, width and height, whatever its
        // place on the screen. A label's piece leaves its area at zero.
        std::vector<glm::vec4> areas;  // one a piece
    };
    const glm::vec4 whole{0, 0, 200, 100};
    const Case cases[] = {
        {"an image, with no sprite too", [](SceneObject& o) { o.Add<ImageElement>(); }, {whole}},
        {"a raw image without a picture", [](SceneObject& o) { o.Add<RawImageElement>(); }, {}},
        {"a raw image whose picture has no pixels yet",
         [&](SceneObject& o) { o.Add<RawImageElement>().texture = noPixels; },
         {whole}},
        {"a surface: materials with a texture, each in its area",
         [&](SceneObject& o) {
             auto& s = o.Add<RenderedSurface>();
             for (int i = 0; i < 3; ++i) {
                 s.materials.push_back(std::make_shared<Material>());
             }
             // Of the four materials, the second has no texture and the fourth is null, so only
             // the first and third give a piece.
             s.materials.push_back(nullptr);
             s.materials[0]->SetMainTexture(picture);
             s.materials[2]->SetMainTexture(picture);
             // Areas are matched to materials by index, not to the pieces drawn, so the third
             // belongs to materials[2]. Its square is 0.5 * 100 = 50 across, centred at x = (200 -
             // 50) / 2 = 75, with its top at 75 and so its bottom at 25.
             s.areas = {{}, {}, {.side = 0.5f, .top = 0.75f}};
         },
         {whole, {75, 25, 50, 50}}},
        {"a hidden surface",
         [&](SceneObject& o) {
             auto& s = o.Add<RenderedSurface>();
             s.materials = {std::make_shared<Material>()};
             s.materials[0]->SetMainTexture(picture);
             s.visible = false;
         },
         {}},
        {"a label", [](SceneObject& o) { o.Add<TextLabel>().text = "Go"; }, {glm::vec4(0)}},
        {"a label with no text", [](SceneObject& o) { o.Add<TextLabel>(); }, {}},
        {"a transparent label",
         [](SceneObject& o) {
             auto& label = o.Add<TextLabel>();
             label.text = "Go";
             label.colour.a = 0;
         },
         {}},
        {"a disabled image", [](SceneObject& o) { o.Add<ImageElement>().SetEnabled(false); }, {}},
        {"a button", [](SceneObject& o) { o.Add<Button>(); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject& o = Element(nullptr, c.what);
        c.add(o);
        Step();
        std::vector<glm::vec4> areas;
        for (const CanvasPiece& piece : PiecesOf(o)) {
            areas.push_back(piece.area);
        }
        EXPECT_EQ(areas, c.areas);
        engine.Destroy(o);
        Step();
    }
}

TEST_F(CanvasWalkTest, AnObjectsPicturesAreDrawnBeforeItsTextWhateverTheOrderTheyWereAddedIn) {
    const auto picture = std::make_shared<Texture>(4, 4, Rgba{255, 0, 0, 255});
    SceneObject& o = Element(nullptr, "Card");
    // The components are added in the reverse of the expected drawing order, so pieces listed in
    // the order of adding would fail the checks below.
    auto& label = o.Add<TextLabel>();
    label.text = "Name";
    auto& surface = o.Add<RenderedSurface>();
    surface.materials = {std::make_shared<Material>()};
    surface.materials[0]->SetMainTexture(picture);
    o.Add<RawImageElement>().texture = picture;
    auto& image = o.Add<ImageElement>();
    image.colour = {0, 0, 1, 1};
    // The half fill and the blue colour mark the image's piece, which has no texture to know it
    // by.
    image.SetFillAmount(0.5f);
    Step();

    const std::vector<CanvasPiece> pieces = PiecesOf(o);
    // Stops the test on a wrong count, since the checks below index all four pieces.
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces[0].texture, nullptr) << "the image first";
    EXPECT_EQ(pieces[0].colour, glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(pieces[0].fill, 0.5f);
    EXPECT_EQ(pieces[1].texture, picture.get()) << "then the raw image";
    EXPECT_EQ(pieces[2].texture, picture.get()) << "then the surface";
    EXPECT_EQ(pieces[3].label, &label) << "the text on top";
}

TEST_F(CanvasWalkTest, WhatTakesTouchesDependsOnTheKindNotOnWhatShows) {
    struct Case {
        const char* what;
        std::function<void(SceneObject&)> add;
        bool takes;
    };
    // Images and raw images go by raycastTarget, even when nothing of them shows. Buttons need
    // only be enabled, so one that is not interactable still takes the touch. Labels and surfaces
    // do not take touches.
    const Case cases[] = {
        {"an image", [](SceneObject& o) { o.Add<ImageElement>(); }, true},
        {"an invisible image (a card's touch area)",
         [](SceneObject& o) { o.Add<ImageElement>().colour.a = 0; }, true},
        {"an image that lets touches through",
         [](SceneObject& o) { o.Add<ImageElement>().raycastTarget = false; }, false},
        {"a raw image with no picture", [](SceneObject& o) { o.Add<RawImageElement>(); }, true},
        {"a raw image that lets touches through",
         [](SceneObject& o) { o.Add<RawImageElement>().raycastTarget = false; }, false},
        {"a label", [](SceneObject& o) { o.Add<TextLabel>().text = "Go"; }, false},
        {"a surface", [](SceneObject& o) { o.Add<RenderedSurface>(); }, false},
        {"a button", [](SceneObject& o) { o.Add<Button>(); }, true},
        {"a button that is not interactable",
         [](SceneObject& o) { o.Add<Button>().interactable = false; }, true},
        {"a disabled button", [](SceneObject& o) { o.Add<Button>().SetEnabled(false); }, false},
        {"a disabled button beside an enabled one",
         [](SceneObject& o) {
             // One willing component is enough: the disabled button does not veto the enabled one
             // added after it.
             o.Add<Button>().SetEnabled(false);
             o.Add<Button>();
         },
         true},
        {"a toggle", [](SceneObject& o) { o.Add<Toggle>(); }, true},
        {"a scroll view", [](SceneObject& o) { o.Add<ScrollView>(); }, true},
        {"a see-through image over a button",
         [](SceneObject& o) {
             // The image refuses touches only for itself; the button on the same object still
             // makes the element take them.
             o.Add<ImageElement>().raycastTarget = false;
             o.Add<Button>();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject& o = Element(nullptr, c.what);
        c.add(o);
        Step();
        EXPECT_EQ(TakesTouch(o), c.takes);
        // The rectangle starts at x = 400, so this point is one unit outside its left edge at
        // mid-height. It must fail even for the kinds that take touches.
        EXPECT_FALSE(TakesTouch(o, {399, 1000})) << "only on its rectangle";
        engine.Destroy(o);
        Step();
    }
}

TEST_F(CanvasWalkTest, ATouchLandsOnTheTurnedRectangleAsDrawnNotOnItsBoundingBox) {
    SceneObject& o = Element(nullptr, "Turned");
    o.localRotation = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 0, 1));
    o.Add<Button>();
    Step();
    EXPECT_TRUE(TakesTouch(o, {500, 1000}));
    // This point is (50, 50) from the centre, which is about 70.7 along the turned long side and
    // within its half-length of 100. Turned the other way, it would lie 70.7 along the short side
    // and miss the half-height of 50.
    EXPECT_TRUE(TakesTouch(o, {550, 1050}));
    // Inside the upright box around it (about 394..606), outside the turned rectangle.
    EXPECT_FALSE(TakesTouch(o, {410, 1090}));
}

TEST(SurfaceArea, ThePhotoSquareFollowsTheSmallerSide) {
    // The height runs upward, so y is the top's share of the height less the square's side: 1 *
    // 200 - 50 = 150 in the tall case, and 0.25 * 100 - 50 = -25 where it hangs out. The aspect
    // scales only the width: 50 * 0.8 = 40, centred at (200 - 40) / 2 = 80.
    const struct {
        SurfaceArea area;
        glm::vec2 size;
        glm::vec4 expected;
    } cases[] = {
        {{}, {250, 160}, {0, 0, 250, 160}},                             // the whole rectangle
        {{.side = -1, .top = 0.5f}, {250, 160}, {0, 0, 250, 160}},      // no square: whole
        {{.side = 0.5f, .top = 1}, {200, 100}, {75, 50, 50, 50}},       // wide: by the height
        {{.side = 0.5f, .top = 1}, {100, 200}, {25, 150, 50, 50}},      // tall: by the width
        {{.side = 1, .top = 1}, {100, 100}, {0, 0, 100, 100}},          // the square fills it
        {{.side = 0.5f, .top = 0.25f}, {100, 100}, {25, -25, 50, 50}},  // may hang out below
        // A portrait, 4 wide to 5 high: as high as the square, narrower, still centred.
        {{.side = 0.5f, .top = 1, .aspect = 0.8f}, {200, 100}, {80, 50, 40, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.area.side << " " << c.area.top);
        const glm::vec4 in = c.area.In(c.size);
        for (int i = 0; i < 4; ++i) {
            // Compared with a tolerance because shares such as 0.8f are not exact in binary.
            EXPECT_NEAR(in[i], c.expected[i], 1e-4f) << i;
        }
    }
    RenderedSurface surface;
    surface.areas = {{.side = 0.5f}};
    EXPECT_EQ(surface.AreaOf(0).side, 0.5f);
    // An index past the list gives an area with side 0 instead of failing, and a side of zero or
    // less means the whole rectangle, as in the first two cases above.
    EXPECT_EQ(surface.AreaOf(1).side, 0) << "a material past the list fills the rectangle";
}

}  // namespace
