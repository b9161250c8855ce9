// Steps between the filter categories: one category's strip is shown at a time, with the
// category's picture. Its operations are bound to controls in scene data.
#pragma once

#include <cstdint>
#include <vector>

#include "camerafilters/FilterCategory.h"
#include "platform/ui/Ui.h"

class CategoriesSnapMenu final : public Component {
public:
    Ref<ImageElement> CategoryImage;
    HeldList<FilterCategory> filterCategories;
    std::int32_t upperBound = 0;
    std::int32_t lowerBound = 0;
    std::int32_t currentCategory = 0;

    void NextCategory();
    void PreviousCategory();
    // Shows category id without changing the picture; an id without a category is ignored.
    void ActivateCurrentCategory(std::int32_t id);

protected:
    void OnFirstFrame() override;

private:
    bool Valid(std::int32_t id) const;
    void SetShown(std::int32_t id, bool shown);
    void ShowPicture(std::int32_t id);
};
