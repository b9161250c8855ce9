// Camera filters: the filter catalogue with its progress panel, one snapping strip per category
// with the category menu, the overlay over the camera picture and the error panel.
// The category documents come from the run's backend (RunSettings::BackendBaseUrl).
#include "camerafilters/CFBackendSimulator.h"
#include "camerafilters/CFProgressPanel.h"
#include "camerafilters/CategoriesSnapMenu.h"
#include "camerafilters/FilterPanelHandelr.h"
#include "camerafilters/FilterSnapButton.h"
#include "camerafilters/ScrollSanp.h"
#include "capture/Cptureimage.h"
#include "platform/data/RunSettings.h"
#include "platform/ui/Ui.h"
#include "scenes/Scenes.h"
#include "shell/ErrorMessagePanel.h"
#include "shell/SceneConfig.h"

namespace {

const Colour kWhite{1, 1, 1, 1};
const Colour kNavy{0.06f, 0.16f, 0.38f, 1};

struct CategoryData {
    const char* key;  // the category's list in its document, and its object's name
    const char* document;
    Rgba picture;
};

const CategoryData kCategories[] = {
    {"trophy", "filters/trophy.json", Rgba{255, 196, 0, 255}},
    {"t_shirts", "filters/t_shirts.json", Rgba{0, 90, 200, 255}},
    {"super_star", "filters/super_star.json", Rgba{255, 60, 170, 255}},
};

SceneObject& Stretched(SceneObject& parent, const char* name) {
    SceneObject& o = MakeRect(parent, name, 0, 0, 0, 0);
    o.Get<UiRect>()->stretch = true;
    return o;
}

Button& Control(SceneObject& parent, const char* name, const char* text, float x, float y) {
    SceneObject& control = MakeRect(parent, name, x, y, 160, 110);
    control.Add<ImageElement>().colour = kWhite;
    MakeLabel(control, "Label", text, 0, 0, 160, 110, 56);
    return control.Add<Button>();
}

// The button every filter of a strip is cloned from: a frame image, the icon and a loading
// hint until the icon is there.
SceneObject& ButtonTemplate(SceneObject& strip) {
    SceneObject& button = MakeRect(strip, "ScrollerIconTemplate", 0, 0, 150, 150);
    button.Add<ImageElement>().colour = Colour{1, 1, 1, 0.85f};
    button.Add<Button>();
    auto& snap = button.Add<FilterSnapButton>();
    auto& icon = MakeRect(button, "FilterIcon", 0, 0, 100, 100).Add<RawImageElement>();
    icon.raycastTarget = false;
    icon.SetEnabled(false);
    snap.FilterIcon = icon;
    auto& hint = MakeLabel(button, "loadingFedbackAnim", "...", 0, 0, 100, 100, 48);
    snap.loadingFedbackAnim = hint.Object();
    button.SetActive(false);
    return button;
}

ScrollSanp& Strip(SceneObject& parent, const CategoryData& data, std::int32_t id) {
    SceneObject& object = Stretched(parent, data.key);
    auto& view = object.Add<ScrollView>();
    view.vertical = false;
    view.inertia = false;  // the strip glides to its selected button itself
    auto& strip = object.Add<ScrollSanp>();
    SceneObject& content = MakeRect(object, "ContentPanel", 0, 0, 230, 150);
    view.content = *content.Get<UiRect>();
    strip.ContentPanel = *content.Get<UiRect>();
    strip.ScrollButtonsParent = content;
    strip.Center2Compare = *MakeRect(object, "Center2Compare", 0, 0, 8, 180).Get<UiRect>();
    strip.ScrollRectPanel = view;
    strip.RectDistance = 230;
    strip.CategoryID = id;
    strip.CategoryUrl = RunSettings::BackendBaseUrl() + data.document;
    strip.ScrollerIconTemplate = ButtonTemplate(object);
    view.onBeginDrag.Add(strip, &ScrollSanp::StartDrag);
    view.onEndDrag.Add(strip, &ScrollSanp::EndDrag);
    return strip;
}

}  // namespace

void BuildCamFilter(SceneBuilder& scene) {
    scene.Object("SceneConfig").Add<SceneConfig>().PortraitMode = true;
    scene.Object("CaptureController").Add<Cptureimage>();

    SceneObject& canvas = MakeCanvas(scene);

    // The camera picture and the selected filter's overlay over it.
    auto& cameraView = Stretched(canvas, "CameraView").Add<RawImageElement>();
    cameraView.colour = Colour{0.12f, 0.12f, 0.12f, 1};
    cameraView.raycastTarget = false;
    SceneObject& overlay = Stretched(canvas, "FilterOverlay");
    overlay.Add<RawImageElement>().raycastTarget = false;
    auto& overlayHandler = overlay.Add<FilterPanelHandelr>();
    overlayHandler.CameraView = cameraView;
    auto& loadingFeedback =
        MakeLabel(overlay, "loadingFeedback", "Loading filter...", 0, 0, 800, 100, 48);
    loadingFeedback.colour = kWhite;
    overlayHandler.loadingFeedback = loadingFeedback.Object();

    // One strip per category along the bottom; the menu shows one at a time.
    SceneObject& scrollers = MakeRect(canvas, "CategoryScroller", 0, -760, 1080, 300);
    std::vector<Ref<ScrollSanp>> strips;
    for (std::int32_t id = 0; id < 3; ++id) {
        strips.emplace_back(Strip(scrollers, kCategories[id], id));
    }

    SceneObject& menuObject = MakeRect(canvas, "CategoriesSnapMenu", 0, -540, 1080, 130);
    auto& menu = menuObject.Add<CategoriesSnapMenu>();
    auto& categoryImage = MakeRect(menuObject, "CategoryImage", 0, 0, 300, 110).Add<ImageElement>();
    categoryImage.raycastTarget = false;
    menu.CategoryImage = categoryImage;
    for (std::int32_t id = 0; id < 3; ++id) {
        auto picture = std::make_shared<Texture>(4, 4, kCategories[id].picture);
        picture->name = kCategories[id].key;
        menu.filterCategories.push_back(FilterCategory{strips[id]->Object(), picture});
    }
    Control(menuObject, "PreviousCategory", "<", -400, 0)
        .onClick.Add(menu, &CategoriesSnapMenu::PreviousCategory);
    Control(menuObject, "NextCategory", ">", 400, 0)
        .onClick.Add(menu, &CategoriesSnapMenu::NextCategory);

    // The progress panel covers the screen until every filter is there; it starts the filter
    // pass 0.1 seconds after it is first shown.
    SceneObject& progressPanel = Stretched(canvas, "ProgressPanel");
    progressPanel.Add<ImageElement>().colour = Colour{kNavy.r, kNavy.g, kNavy.b, 0.9f};
    auto& progressCaption =
        MakeLabel(progressPanel, "Caption", "Loading filters", 0, 80, 800, 100, 48);
    progressCaption.colour = kWhite;
    auto& bar = MakeRect(progressPanel, "ProgressBarImage", 0, -40, 800, 40).Add<ImageElement>();
    bar.colour = kWhite;
    auto& progress = progressPanel.Add<CFProgressPanel>();
    progress.ProgressBarImage = bar;

    // Above the progress panel, which stays up after a failure. It listens from its first
    // frame on, before any request can have failed.
    SceneObject& messagePanel = MakeRect(canvas, "MessagePanel", 0, 0, 900, 300);
    messagePanel.Add<ImageElement>().colour = Colour{1, 1, 1, 0.95f};
    MakeLabel(messagePanel, "Text", "Something went wrong. Please try again later.", 0, 0, 860, 260,
              48);
    scene.Object("ErrorMessagePanel").Add<ErrorMessagePanel>().MessagePanel = messagePanel;

    auto& catalogue = scene.Object("CFBackendSimulator").Add<CFBackendSimulator>();
    for (const CategoryData& data : kCategories) {
        const std::string url = RunSettings::BackendBaseUrl() + data.document;
        catalogue.TestingCategoriesLinks.push_back(url);
        catalogue.LiveCategoriesLinks.push_back(url);
    }
    catalogue.CategoryScroller = strips;
    catalogue.LiveEnvironment = false;
}
