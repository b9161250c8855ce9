// The demo's camera filters: per filter an icon and a full-screen overlay with its category's
// emblem (a cup, a shirt, a star), and each category's list document.
#pragma once

#include <string>
#include <vector>

#include "demo/DemoCanvas.h"

namespace demo {

enum class Emblem { Cup, Shirt, Star };

struct FilterPlan {
    std::string category;  // trophy, t_shirts, super_star
    std::string id;
    Emblem emblem;
    Rgb frame, mark;
};

// Every filter, by category.
std::vector<FilterPlan> Filters();
// Writes filters/icons/<id>.png and filters/overlays/<id>.png.
void WriteFilterPictures(const fs::path& out, const FilterPlan& f);
// Writes filters/<category>.json for each category.
void WriteFilterDocuments(const fs::path& out, const std::vector<FilterPlan>& filters);

}  // namespace demo
