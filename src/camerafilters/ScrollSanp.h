// One category's endless snapping strip of filter buttons. The button nearest the centre
// marker is the selected one: drawn at twice the size, its overlay sent through
// FilterPanelHandelr::ScrollerChanged. Buttons that leave the window on one side move to the
// other end, so the strip can be dragged either way for ever; after a drag, or after a tap on
// another button, the strip glides until the selected button sits at the centre.
//
// Distances are measured along x in world units (screen pixels), as the centre marker's x minus
// the button's x: positive for a button left of the centre. Buttons and the content panel move
// by their anchored x only.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "camerafilters/FilterSnapButton.h"
#include "camerafilters/KLOCameraFilterData.h"
#include "platform/ui/Ui.h"

class ScrollSanp final : public Component {
public:
    Ref<UiRect> ContentPanel;
    Ref<UiRect> Center2Compare;
    Ref<ScrollView> ScrollRectPanel;
    std::int32_t RectDistance = 230;
    std::string CategoryUrl;
    std::int32_t CategoryID = 0;
    Ref<SceneObject> ScrollerIconTemplate;
    Ref<SceneObject> ScrollButtonsParent;
    RefList<UiRect> content;
    std::vector<float> rectDistances;
    std::vector<float> rectDistancesRepos;
    bool isDragging = false;
    std::int32_t idOfRectWithMinDistance = 0;
    std::int32_t idOfPreviousRect = 0;
    RefList<FilterSnapButton> captureButtons;
    glm::vec3 originalScale{0.0f};
    glm::vec3 newScale{2.0f, 2.0f, 2.0f};
    bool targetingNearestButton = true;
    std::int32_t rectLength = 0;
    float rangeLeft = 0;
    float rangeRight = 0;
    KLOCameraFilterData::FilterListPtr categoryFilters;
    bool buttonsReady = false;

    // Builds the strip from the category's filters (once their images are there).
    void InitializeCategory(const KLOCameraFilterData::FilterListPtr& catgoryfilters);
    void StartDrag();
    void EndDrag();
    // Selects button idx as a tap would, without sending its overlay; any other index is
    // ignored (with a log line).
    void GoToButtonWithIndex(std::int32_t idx);
    void WebRequestFailed();

    // Rounds to the nearest integer, halves to the even neighbour (2.5 to 2, 3.5 to 4).
    static float RoundHalfToEven(double value);
    static bool IsFilterValid(const KLOCameraFilterData::FilterPtr& filter);

protected:
    void OnActivate() override;
    void OnFrame() override;

private:
    void ConstructCategoryButtons();
    void InstantiateButton(std::size_t index);
    void CalculateScrollerUIRnages();
    void InitializeCategoryScoller();
    void GetRectButtons();
    void InforceCurrentCategory();
    void DestanceRepositionCalculations();
    void CalculateRoundingPosition(std::int32_t idx);
    void SetButtonVisibility(std::int32_t idx);
    void MoveToNearestButton();
    void SetCurrentButtonInteractable();
    void LerpToTargetPosition(float target);
    void ClearButtons();
    FilterSnapButton* ButtonAt(std::int32_t idx) const;
    bool ValidIndex(std::int32_t idx) const;

    // The valid filters in list order: button k shows validFilters[k].
    std::vector<KLOCameraFilterData::FilterPtr> validFilters;
};
