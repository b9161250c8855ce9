/*
 * Ties one button to the filter record it shows. ConstructScrollerIcon stores the record first,
 * because AssignTextureToRawImage writes the textures back into it. The overlay leaves through
 * FilterPanelHandelr::ScrollerChanged, and a tap changes the strip's ids directly, which the
 * strip's next frame turns into the highlight.
 */
#include "camerafilters/FilterSnapButton.h"

#include "camerafilters/FilterPanelHandelr.h"
#include "camerafilters/ScrollSanp.h"

void FilterSnapButton::OnFirstFrame() {
    if (auto* button = Object().Get<Button>()) {
        thisButton = *button;
        button->onClick.Add(*this, &FilterSnapButton::OnClick);
    }
    // The button's target graphic is the image element on its own object.
    if (auto* image = Object().Get<ImageElement>()) {
        ButtonImage = *image;
    }
    CaptureController = GetEngine().FindFirst<Cptureimage>();
}

void FilterSnapButton::ConstructScrollerIcon(std::int32_t id, std::int32_t category,
                                             const KLOCameraFilterData::FilterPtr& filterData) {
    ID = id;
    thisFilter = filterData;
    ResizeIconPerCategory(category);
    if (!thisFilter) {
        return;
    }
    AssignTextureToRawImage(thisFilter->FilterIcon, true);
    // This ends in InforceCurentFilter, which sends nothing while Selected is false, so building
    // an unselected button does not disturb the display.
    AssignTextureToRawImage(thisFilter->FilterImage, false);
}

void FilterSnapButton::AssignTextureToRawImage(const TexturePtr& imagetexture, bool isicon) {
    if (isicon) {
        if (loadingFedbackAnim) {
            loadingFedbackAnim->SetActive(false);
        }
        if (thisFilter) {
            thisFilter->FilterIcon = imagetexture;
        }
        // The icon is shown from the main-thread queue, in a later frame.
        GetEngine().Post([icon = FilterIcon, imagetexture] {
            // The lambda holds its own reference instead of this, and the image may be gone by the
            // time the queue runs.
            if (RawImageElement* image = icon.Get()) {
                image->texture = imagetexture;
                image->SetEnabled(true);
            }
        });
        return;
    }
    if (thisFilter) {
        thisFilter->FilterImage = imagetexture;
    }
    InforceCurentFilter();
}

void FilterSnapButton::InforceCurentFilter() {
    if (Selected) {
        // A null overlay is sent on purpose: the display answers it with the loading hint.
        FilterPanelHandelr::ScrollerChanged.Invoke(thisFilter ? thisFilter->FilterImage : nullptr);
    }
}

void FilterSnapButton::SetIconRenderersStatus(bool status) {
    if (FilterIcon) {
        FilterIcon->SetEnabled(status);
    }
    if (ButtonImage) {
        ButtonImage->SetEnabled(status);
    }
}

void FilterSnapButton::OnClick() {
    if (!Selected) {
        if (ScrollSanp* strip = ScrollSnapParent.Get()) {
            // Turning the nearest search off keeps the strip from overruling the tap. The old id
            // must be saved before it is overwritten: with 2 selected, a tap on 5 leaves previous
            // 2 and current 5.
            strip->targetingNearestButton = false;
            strip->idOfPreviousRect = strip->idOfRectWithMinDistance;
            strip->idOfRectWithMinDistance = ID;
        }
        // Sent directly, because Selected is still false here and InforceCurentFilter would stay
        // silent.
        FilterPanelHandelr::ScrollerChanged.Invoke(thisFilter ? thisFilter->FilterImage : nullptr);
        return;
    }
    // A photo needs both textures, so a tap on a selected button that is still loading does
    // nothing.
    if (thisFilter && thisFilter->FilterIcon && thisFilter->FilterImage && CaptureController) {
        CaptureController->CaptureOnclick();
    }
}

void FilterSnapButton::ResizeIconPerCategory(std::int32_t category) {
    UiRect* rect = FilterIcon ? FilterIcon->Object().Get<UiRect>() : nullptr;
    if (!rect) {
        return;
    }
    switch (category) {
        case 0:
            rect->size = {71, 71};
            break;
        case 1:
            rect->size = {78, 78};
            break;
        case 2:
            rect->size = {100, 100};
            break;
        default:
            break;  // as on the template
    }
}

void FilterSnapButton::AdjustIconRectSize(UiRect& iconrect, float delta) {
    iconrect.size = {delta, delta};
}
