/*
 * Shows one category's scrollable object at a time and steps through the list without wrapping at
 * its ends. A change hides the old entry, moves currentCategory and then shows the new one.
 * OnFirstFrame has to run before any stepping, since it sets the bounds.
 */
#include "camerafilters/CategoriesSnapMenu.h"

#include "platform/engine/Log.h"

void CategoriesSnapMenu::OnFirstFrame() {
    currentCategory = 0;
    // An empty list gives -1, so the loop below does not run and NextCategory returns at once.
    upperBound = static_cast<std::int32_t>(filterCategories.size()) - 1;
    lowerBound = 0;
    SetShown(0, true);
    ShowPicture(0);
    for (std::int32_t id = 1; id <= upperBound; ++id) {
        SetShown(id, false);
    }
}

void CategoriesSnapMenu::NextCategory() {
    if (currentCategory >= upperBound) {
        return;
    }
    SetShown(currentCategory, false);
    ++currentCategory;
    ShowPicture(currentCategory);
    SetShown(currentCategory, true);
}

void CategoriesSnapMenu::PreviousCategory() {
    if (currentCategory <= lowerBound) {
        return;
    }
    SetShown(currentCategory, false);
    --currentCategory;
    ShowPicture(currentCategory);
    SetShown(currentCategory, true);
}

void CategoriesSnapMenu::ActivateCurrentCategory(std::int32_t id) {
    if (!Valid(id)) {
        Log::Info("ActivateCurrentCategory: there is no category " + std::to_string(id));
        return;
    }
    // Hiding comes first: when id is already the current category, the reverse order would leave
    // it hidden.
    SetShown(currentCategory, false);
    currentCategory = id;
    SetShown(currentCategory, true);
}

bool CategoriesSnapMenu::Valid(std::int32_t id) const {
    return id >= 0 && static_cast<std::size_t>(id) < filterCategories.size();
}

void CategoriesSnapMenu::SetShown(std::int32_t id, bool shown) {
    if (Valid(id) && filterCategories[id].ScrollableObject) {
        filterCategories[id].ScrollableObject->SetActive(shown);
    }
}

void CategoriesSnapMenu::ShowPicture(std::int32_t id) {
    if (Valid(id) && CategoryImage) {
        CategoryImage->sprite = filterCategories[id].CategoryImage;
    }
}
