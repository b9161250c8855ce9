/*
 * Receives the selection event: a texture hides the loading hint and is shown opaque, while a null
 * one brings the hint back and makes the image transparent.
 */
#include "camerafilters/FilterPanelHandelr.h"

void FilterPanelHandelr::OnCreate() {
    // Assigning a fresh event drops the listeners of an earlier handler, so it has to come before
    // Add.
    ScrollerChanged = FilterEvent{};
    ScrollerChanged.Add(*this, &FilterPanelHandelr::OnScrollerChanged);
    auto* image = Object().Get<RawImageElement>();
    filterImage = image ? *image : Object().Add<RawImageElement>();
    if (loadingFeedback) {
        loadingFeedback->SetActive(true);
    }
}

void FilterPanelHandelr::OnScrollerChanged(TexturePtr filter) {
    if (!filter) {
        if (loadingFeedback) {
            loadingFeedback->SetActive(true);
        }
        // The previous overlay stays assigned, only invisible.
        if (filterImage) {
            filterImage->colour = Colour{1, 1, 1, 0};
        }
        return;
    }
    if (loadingFeedback) {
        loadingFeedback->SetActive(false);
    }
    if (filterImage) {
        filterImage->texture = std::move(filter);
        filterImage->colour = Colour{1, 1, 1, 1};
    }
}
