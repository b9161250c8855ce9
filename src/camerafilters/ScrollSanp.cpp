/*
 * Builds one clone per valid filter, then measures, selects and glides every frame.
 * InitializeCategory fills content, validFilters and captureButtons in step, so one index serves
 * all three, and buttonsReady is set last; until then OnFrame does nothing. A frame measures the
 * buttons, wraps and hides those out of range, takes the selection from the nearest distance or
 * from the index a tap stored, and then moves the panel. A selection travels as two ids, previous
 * and current, which SetCurrentButtonInteractable turns into flags and scales.
 */
#include "camerafilters/ScrollSanp.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "shell/ErrorMessagePanel.h"

namespace {
// A strip clones one object per filter; a runaway list must not clone without end.
constexpr std::size_t kMaxButtons = 1000;
}  // namespace

float ScrollSanp::RoundHalfToEven(double value) {
    const double floor = std::floor(value);
    const double fraction = value - floor;
    if (fraction < 0.5) {
        return static_cast<float>(floor);
    }
    if (fraction > 0.5) {
        return static_cast<float>(floor + 1);
    }
    // An exact half goes to the even side below zero too: -2.5 has floor -3, whose remainder is -1
    // and not 0, so the result is -2.
    return static_cast<float>(std::fmod(floor, 2.0) == 0 ? floor : floor + 1);
}

bool ScrollSanp::IsFilterValid(const KLOCameraFilterData::FilterPtr& filter) {
    return filter && !filter->icon.empty() && !filter->overlay_image.empty();
}

// ---- building ----

void ScrollSanp::InitializeCategory(const KLOCameraFilterData::FilterListPtr& catgoryfilters) {
    // Clearing comes first, so a category without filters also loses its old buttons and leaves
    // buttonsReady false.
    ClearButtons();
    categoryFilters = catgoryfilters;
    // An empty category stays an empty strip; the catalogue raises the error panel only when
    // no category at all has a filter to show.
    if (!categoryFilters || categoryFilters->empty()) {
        Log::Info("category " + std::to_string(CategoryID) + " has no filter to show");
        return;
    }
    ConstructCategoryButtons();
    if (content.empty()) {
        Log::Info("category " + std::to_string(CategoryID) + " has no valid filter to show");
    } else {
        rectLength = static_cast<std::int32_t>(content.size());
        // Read before GetRectButtons enlarges the first button; taken later, it would hold
        // newScale and deselected buttons would stay large.
        originalScale = content.front()->Object().localScale;
        CalculateScrollerUIRnages();
    }
    InitializeCategoryScoller();
    InforceCurrentCategory();
}

void ScrollSanp::ClearButtons() {
    for (auto& rect : content) {
        if (rect) {
            GetEngine().Destroy(rect->Object());
        }
    }
    content.clear();
    captureButtons.clear();
    validFilters.clear();
    rectDistances.clear();
    rectDistancesRepos.clear();
    rectLength = 0;
    idOfRectWithMinDistance = 0;
    idOfPreviousRect = 0;
    targetingNearestButton = true;
    buttonsReady = false;
}

void ScrollSanp::ConstructCategoryButtons() {
    content.clear();
    for (std::size_t i = 0; i < categoryFilters->size(); ++i) {
        if (content.size() == kMaxButtons) {
            Log::Info("category " + std::to_string(CategoryID) + ": only the first " +
                      std::to_string(kMaxButtons) + " filters get a button");
            break;
        }
        InstantiateButton(i);
    }
}

void ScrollSanp::InstantiateButton(std::size_t index) {
    const KLOCameraFilterData::FilterPtr& filter = (*categoryFilters)[index];
    if (!IsFilterValid(filter)) {
        return;
    }
    if (!ScrollerIconTemplate) {
        Log::Info("category " + std::to_string(CategoryID) + " has no button template");
        return;
    }
    SceneObject& clone = GetEngine().Clone(*ScrollerIconTemplate, ScrollButtonsParent.Get());
    UiRect* rect = clone.Get<UiRect>();
    if (!rect) {
        Log::Info("the button template of category " + std::to_string(CategoryID) +
                  " has no rectangle");
        GetEngine().Destroy(clone);
        return;
    }
    clone.SetName("FilterButton" + std::to_string(content.size()));
    clone.SetActive(true);
    content.emplace_back(*rect);
    // The slot follows the buttons made so far, not the list index: with RectDistance 230, a
    // valid, an invalid and a valid filter give buttons at x 0 and 230.
    rect->anchoredPosition = {static_cast<float>(content.size() - 1) * RectDistance, 0.0f};
    validFilters.push_back(filter);
}

void ScrollSanp::CalculateScrollerUIRnages() {
    const UiRect& first = *content.front();
    const float a = first.size.x / 20.0f;
    const float centre = Center2Compare ? Center2Compare->WorldPosition().x : 0.0f;
    // With a single button, measure from where a second one would stand.
    const float second = content.size() > 1 && content[1]
                             ? content[1]->WorldPosition().x
                             : first.WorldPosition().x + static_cast<float>(RectDistance);
    const double p = std::abs(centre - second);
    // The window reaches p to the left and 2p to the right, each widened by a twentieth of a
    // button's width. With the centre at 540, the second button at 770 and a width of 100, a is 5
    // and p is 230, so rangeLeft is 235 and rangeRight is -465.
    rangeLeft = RoundHalfToEven(a + p);
    rangeRight = -RoundHalfToEven(a + 2 * p);
}

void ScrollSanp::InitializeCategoryScoller() {
    rectDistances.assign(static_cast<std::size_t>(rectLength), 0.0f);
    rectDistancesRepos.assign(static_cast<std::size_t>(rectLength), 0.0f);
    GetRectButtons();
}

void ScrollSanp::GetRectButtons() {
    captureButtons.assign(content.size(), {});
    for (std::size_t k = 0; k < content.size(); ++k) {
        FilterSnapButton* button =
            content[k] ? content[k]->Object().Get<FilterSnapButton>() : nullptr;
        if (!button) {
            continue;
        }
        captureButtons[k] = *button;
        button->ConstructScrollerIcon(static_cast<std::int32_t>(k), CategoryID, validFilters[k]);
        button->ScrollSnapParent = *this;
        if (k == 0) {
            button->Selected = true;
            // The first button is enlarged by hand, because both ids start at 0 and
            // SetCurrentButtonInteractable skips equal ids.
            if (ValidIndex(idOfRectWithMinDistance) && content[idOfRectWithMinDistance]) {
                content[idOfRectWithMinDistance]->Object().localScale = newScale;
            }
        } else {
            button->Selected = false;
        }
    }
}

void ScrollSanp::InforceCurrentCategory() {
    if (captureButtons.empty()) {
        return;
    }
    if (FilterSnapButton* selected = ButtonAt(idOfRectWithMinDistance)) {
        selected->Selected = true;
        selected->InforceCurentFilter();
    }
    buttonsReady = true;
}

// ---- every frame ----

void ScrollSanp::OnActivate() {
    // A button sends its overlay only while active in the hierarchy, so a strip built while hidden
    // has sent nothing yet; showing it sends the selected overlay.
    if (!captureButtons.empty()) {
        InforceCurrentCategory();
    }
}

void ScrollSanp::OnFrame() {
    if (!buttonsReady) {
        return;
    }
    DestanceRepositionCalculations();
    if (targetingNearestButton) {
        MoveToNearestButton();
    } else {
        SetCurrentButtonInteractable();
    }
    // During a drag nothing here moves the panel. Otherwise the overlay is sent again every frame,
    // so a picture that arrives or is let go later still takes effect.
    if (!isDragging && ValidIndex(idOfRectWithMinDistance) && content[idOfRectWithMinDistance]) {
        LerpToTargetPosition(-content[idOfRectWithMinDistance]->anchoredPosition.x);
        if (FilterSnapButton* selected = ButtonAt(idOfRectWithMinDistance)) {
            selected->InforceCurentFilter();
        }
    }
}

void ScrollSanp::DestanceRepositionCalculations() {
    const float centre = Center2Compare ? Center2Compare->WorldPosition().x : 0.0f;
    for (std::int32_t i = 0; i < rectLength; ++i) {
        if (!content[i]) {
            continue;
        }
        const float d =
            RoundHalfToEven(static_cast<double>(centre) - content[i]->WorldPosition().x);
        rectDistancesRepos[i] = d;
        rectDistances[i] = std::abs(d);
        CalculateRoundingPosition(i);
        SetButtonVisibility(i);
    }
}

void ScrollSanp::CalculateRoundingPosition(std::int32_t idx) {
    const float d = rectDistancesRepos[idx];
    // Three buttons 230 apart give a ring of 690. With a window of -465 to 235, d = 240 moves the
    // button 690 to the right, where d becomes -450 and fits, if anchored and world units match.
    const float ring = static_cast<float>(static_cast<long long>(rectLength) * RectDistance);
    if (d > rangeLeft) {
        content[idx]->anchoredPosition.x += ring;
    } else if (d < rangeRight) {
        content[idx]->anchoredPosition.x -= ring;
    }
}

void ScrollSanp::SetButtonVisibility(std::int32_t idx) {
    const float d = rectDistancesRepos[idx];
    if (FilterSnapButton* button = ButtonAt(idx)) {
        // Both limits count as visible, matching the strict tests in CalculateRoundingPosition. d
        // predates any move made there, so a button just moved stays hidden until the next frame.
        button->SetIconRenderersStatus(rangeRight <= d && d <= rangeLeft);
    }
}

void ScrollSanp::MoveToNearestButton() {
    if (rectDistances.empty()) {
        return;
    }
    // Exact comparison works because nearest is a copy of one entry. Rounded distances can tie;
    // the tied buttons are then selected in turn and the highest index wins. If the same button
    // alone stays nearest, both ids become equal and nothing changes.
    const float nearest = *std::min_element(rectDistances.begin(), rectDistances.end());
    for (std::int32_t i = 0; i < rectLength; ++i) {
        if (rectDistances[i] == nearest) {
            idOfPreviousRect = idOfRectWithMinDistance;
            idOfRectWithMinDistance = i;
            SetCurrentButtonInteractable();
        }
    }
}

void ScrollSanp::SetCurrentButtonInteractable() {
    if (idOfRectWithMinDistance == idOfPreviousRect) {
        return;
    }
    if (FilterSnapButton* previous = ButtonAt(idOfPreviousRect)) {
        previous->Selected = false;
        previous->Object().localScale = originalScale;
    }
    if (FilterSnapButton* selected = ButtonAt(idOfRectWithMinDistance)) {
        selected->Selected = true;
        selected->Object().localScale = newScale;
    }
}

void ScrollSanp::LerpToTargetPosition(float target) {
    if (!ContentPanel) {
        return;
    }
    const double dt = GetEngine().Time().scaledDelta;
    // Covers a share of the remaining way: a frame of 0.02 s gives t = 0.1, so from 0 towards -230
    // the first step ends at -23. The clamp keeps frames longer than 0.2 s from overshooting.
    const float t = static_cast<float>(std::clamp(5.0 * dt, 0.0, 1.0));
    float& x = ContentPanel->anchoredPosition.x;
    x = x + (target - x) * t;
}

// ---- drag, tap and index ----

void ScrollSanp::StartDrag() {
    isDragging = true;
    // Ends the hold of a tapped button: the nearest one is selected again, and after EndDrag the
    // strip glides to it.
    targetingNearestButton = true;
}

void ScrollSanp::EndDrag() {
    isDragging = false;
}

void ScrollSanp::GoToButtonWithIndex(std::int32_t idx) {
    if (!ValidIndex(idx)) {
        Log::Info("GoToButtonWithIndex: category " + std::to_string(CategoryID) +
                  " has no button " + std::to_string(idx));
        return;
    }
    // Only the ids and the mode change here; the highlight and the glide follow in OnFrame.
    targetingNearestButton = false;
    idOfPreviousRect = idOfRectWithMinDistance;
    idOfRectWithMinDistance = idx;
}

void ScrollSanp::WebRequestFailed() {
    StopAllRoutines();
    if (auto* panel = GetEngine().FindFirst<ErrorMessagePanel>()) {
        panel->SomethingWentWrong.Invoke();
    } else {
        Log::Info("category " + std::to_string(CategoryID) +
                  " has no filter to show and there is no error panel");
    }
}

// ---- helpers ----

bool ScrollSanp::ValidIndex(std::int32_t idx) const {
    return idx >= 0 && static_cast<std::size_t>(idx) < captureButtons.size();
}

FilterSnapButton* ScrollSanp::ButtonAt(std::int32_t idx) const {
    // Null stands both for an index out of range and for an entry without a button, so callers
    // need a single test.
    return ValidIndex(idx) ? captureButtons[idx].Get() : nullptr;
}
