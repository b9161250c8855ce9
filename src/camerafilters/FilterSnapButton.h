// One filter button of a snap strip, cloned from the strip's template: shows the filter's icon,
// sends the filter's overlay while it is the selected button, and on a tap either asks its
// strip to select it or, when it is already selected, takes a photo.
#pragma once

#include <cstdint>

#include "camerafilters/KLOCameraFilterData.h"
#include "capture/Cptureimage.h"
#include "platform/ui/Ui.h"

class ScrollSanp;

class FilterSnapButton final : public Component {
public:
    Ref<RawImageElement> FilterIcon;
    bool Selected = false;
    Ref<ScrollSanp> ScrollSnapParent;
    Ref<SceneObject> loadingFedbackAnim;
    Ref<Button> thisButton;
    KLOCameraFilterData::FilterPtr thisFilter;
    Ref<Cptureimage> CaptureController;
    std::int32_t ID = 0;
    Ref<ImageElement> ButtonImage;

    void ConstructScrollerIcon(std::int32_t id, std::int32_t category,
                               const KLOCameraFilterData::FilterPtr& filterData);
    void InforceCurentFilter();
    void SetIconRenderersStatus(bool status);
    void OnClick();
    void AssignTextureToRawImage(const TexturePtr& imagetexture, bool isicon);
    void ResizeIconPerCategory(std::int32_t category);
    void AdjustIconRectSize(UiRect& iconrect, float delta);

protected:
    void OnFirstFrame() override;
};
