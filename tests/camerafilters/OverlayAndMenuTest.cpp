// The overlay display, the category menu and the per-category icon size.
#include <gtest/gtest.h>

#include "camerafilters/CategoriesSnapMenu.h"
#include "camerafilters/FilterPanelHandelr.h"
#include "camerafilters/FilterSceneSupport.h"

using namespace filtertest;

namespace {

class OverlayTest : public FilterSceneTest {};

// Sets up a menu over three category holders, keyed by the ids 0 to 2. The tests read the result
// through the holders' active state and the sprite on the menu's image.
class MenuTest : public FilterSceneTest {
protected:
    void SetUp() override {
        FilterSceneTest::SetUp();
        LoadNext([this](SceneBuilder& scene) {
            auto& m = scene.Object("CategoriesSnapMenu").Add<CategoriesSnapMenu>();
            m.CategoryImage = scene.Object("CategoryImage").Add<ImageElement>();
            for (int id = 0; id < 3; ++id) {
                SceneObject& holder = scene.Object(kKeys[id]);
                m.filterCategories.push_back(FilterCategory{holder, PictureFor(kKeys[id])});
                // The pointer is kept, so a test can tell which category's picture is on display
                // by comparing identity, not pixels.
                pictures.push_back(m.filterCategories.back().CategoryImage);
            }
            menu = m;
        });
    }
    // Entry k is the holder of category k, so {false, false, true} means that only category 2 is
    // on show.
    std::vector<bool> Shown() const {
        return {Active("trophy"), Active("t_shirts"), Active("super_star")};
    }
    TexturePtr Picture() const { return menu->CategoryImage->sprite; }

    Ref<CategoriesSnapMenu> menu;
    std::vector<TexturePtr> pictures;
};

}  // namespace

TEST_F(OverlayTest, ShowsTheSelectedOverlayOrTheLoadingHint) {
    Ref<FilterPanelHandelr> handler;
    LoadNext([&](SceneBuilder& scene) {
        SceneObject& canvas = AddCanvas(scene);
        handler = AddOverlay(canvas);
        // Switched off while the scene is built, so finding it active below proves that the
        // handler turned it on itself.
        handler->loadingFeedback->SetActive(false);
    });
    ASSERT_TRUE(handler->filterImage) << "a raw image is added to its object";
    EXPECT_EQ(handler->filterImage->Object().Name(), "FilterOverlay");
    EXPECT_TRUE(Active("Canvas/FilterOverlay/loadingFeedback")) << "shown when created";

    TexturePtr first = PictureFor("first");
    FilterPanelHandelr::ScrollerChanged.Invoke(first);
    EXPECT_EQ(handler->filterImage->texture, first);
    EXPECT_EQ(handler->filterImage->colour, (Colour{1, 1, 1, 1}));
    EXPECT_FALSE(Active("Canvas/FilterOverlay/loadingFeedback"));

    // A null overlay means "not loaded yet". The old texture stays on the image and only the alpha
    // drops to 0, so code that checks for an overlay has to look at the colour as well as the
    // texture.
    FilterPanelHandelr::ScrollerChanged.Invoke(nullptr);
    EXPECT_EQ(handler->filterImage->texture, first) << "kept, only invisible";
    EXPECT_EQ(handler->filterImage->colour.a, 0);
    EXPECT_TRUE(Active("Canvas/FilterOverlay/loadingFeedback"));
}

TEST_F(OverlayTest, EachNewHandlerTakesTheProcessWideEventOver) {
    Ref<FilterPanelHandelr> first;
    LoadNext([&](SceneBuilder& scene) { first = AddOverlay(AddCanvas(scene)); });
    Ref<FilterPanelHandelr> second;
    // Loading the second scene destroys the first handler. The event outlives both scenes, so a
    // listener left behind would make the count 2 and be called on a dead handler.
    LoadNext([&](SceneBuilder& scene) { second = AddOverlay(AddCanvas(scene)); });
    EXPECT_FALSE(first) << "the first scene is gone";
    EXPECT_EQ(FilterPanelHandelr::ScrollerChanged.Count(), 1u);
    TexturePtr overlay = PictureFor("x");
    FilterPanelHandelr::ScrollerChanged.Invoke(overlay);
    EXPECT_EQ(second->filterImage->texture, overlay);
}

TEST_F(MenuTest, StartsOnTheFirstCategoryAndStepsWithinTheBounds) {
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(Picture(), pictures[0]);
    // The highest valid index, not the number of categories: three categories give 2.
    EXPECT_EQ(menu->upperBound, 2);
    menu->PreviousCategory();
    EXPECT_EQ(menu->currentCategory, 0) << "nothing before the first";
    menu->NextCategory();
    // Two steps lead from 0 over 1 to 2, the last category, so the next call has to leave the
    // index alone.
    menu->NextCategory();
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(Picture(), pictures[2]);
    menu->NextCategory();
    EXPECT_EQ(menu->currentCategory, 2) << "nothing after the last";
    menu->PreviousCategory();
    EXPECT_EQ(Shown(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(Picture(), pictures[1]);
}

TEST_F(MenuTest, ActivatingACategoryByIdKeepsThePicture) {
    // Unlike the stepping methods, this call changes the index and the visible holder but leaves
    // the sprite from the start in place.
    menu->ActivateCurrentCategory(2);
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(Picture(), pictures[0]);
    // The nearest ids outside 0 to 2. Both must leave the selection of 2 made above untouched.
    for (int bad : {-1, 3}) {
        SCOPED_TRACE(bad);
        menu->ActivateCurrentCategory(bad);
        EXPECT_EQ(menu->currentCategory, 2);
        EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true}));
    }
}

TEST_F(OverlayTest, IconsAreSizedByCategory) {
    Ref<ScrollSanp> strip;
    LoadNext([&](SceneBuilder& scene) { strip = AddStrip(AddCanvas(scene), "trophy", 0); });
    // Category 7 is beyond the three known ones and keeps the same size as category 2.
    const std::pair<int, float> cases[] = {{0, 71}, {1, 78}, {2, 100}, {7, 100}};
    for (auto [category, side] : cases) {
        SCOPED_TRACE(category);
        strip->CategoryID = category;
        // The id is read when the strip is built, so it has to be set before InitializeCategory.
        // The same strip is rebuilt in each pass, which is why the button is fetched anew below.
        strip->InitializeCategory(ReadyList({"a"}));
        UiRect* icon = strip->captureButtons[0]->FilterIcon->Object().Get<UiRect>();
        EXPECT_EQ(icon->size, glm::vec2(side)) << "100 is the template's own size";
    }
}
