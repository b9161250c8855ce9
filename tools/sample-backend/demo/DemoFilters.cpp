/*
 * Draws an icon and an overlay for a filter plan and writes one JSON list per category. Filters
 * supplies the plans; WriteFilterPictures paints both pictures from a plan's two colours, scaling
 * the same unit-box emblem test to each size. WriteFilterDocuments refers to the pictures by paths
 * built from the plan's id, so the file names in the two functions have to stay in step.
 */
#include "demo/DemoFilters.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace demo {

namespace {

// The emblem in a unit box (x right, y down); every emblem covers the box's centre.
bool InEmblem(Emblem emblem, double x, double y) {
    switch (emblem) {
        case Emblem::Cup: {
            // The outlines are static because this test runs for each of a pixel's 16 samples;
            // they are built on the first call only.
            static const std::vector<std::pair<double, double>> bowl = {
                {0.18, 0.08}, {0.82, 0.08}, {0.78, 0.30}, {0.66, 0.50},
                {0.56, 0.58}, {0.44, 0.58}, {0.34, 0.50}, {0.22, 0.30}};
            auto ring = [&](double cx) {
                const double d = std::hypot(x - cx, y - 0.26);
                // A handle is the part of a ring beyond the bowl's side: the left one, centred at
                // 0.2, spans x from 0.07 to 0.22, and the right one mirrors it.
                return d >= 0.07 && d <= 0.13 && (cx < 0.5 ? x < 0.22 : x > 0.78);
            };
            return InPolygon(bowl, x, y) || (x >= 0.45 && x < 0.55 && y >= 0.56 && y < 0.76) ||
                   (x >= 0.30 && x < 0.70 && y >= 0.76 && y < 0.92) || ring(0.2) || ring(0.8);
        }
        case Emblem::Shirt: {
            static const std::vector<std::pair<double, double>> shirt = {
                {0.30, 0.10}, {0.40, 0.10}, {0.50, 0.18}, {0.60, 0.10}, {0.70, 0.10},
                {0.95, 0.32}, {0.84, 0.46}, {0.76, 0.40}, {0.76, 0.92}, {0.24, 0.92},
                {0.24, 0.40}, {0.16, 0.46}, {0.05, 0.32}};
            return InPolygon(shirt, x, y);
        }
        case Emblem::Star: {
            static const std::vector<std::pair<double, double>> star = [] {
                std::vector<std::pair<double, double>> points;
                for (int i = 0; i < 10; ++i) {
                    // Ten points, 36 degrees apart, alternate between the tips (radius 0.48) and
                    // the notches (0.19). With y pointing down, -pi/2 is straight up, so the first
                    // tip is at (0.5, 0.05).
                    const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
                    const double r = i % 2 == 0 ? 0.48 : 0.19;
                    points.push_back({0.5 + r * std::cos(angle), 0.53 + r * std::sin(angle)});
                }
                return points;
            }();
            return InPolygon(star, x, y);
        }
    }
    return false;
}

constexpr int kIconSize = 128;
constexpr int kOverlayWidth = 540, kOverlayHeight = 960;
constexpr int kFrame = 36, kAccent = 8;
constexpr int kEmblemCentreX = 270, kEmblemCentreY = 800, kEmblemSize = 240;

}  // namespace

// The id names both picture files, so two plans sharing one would overwrite each other's pictures.
std::vector<FilterPlan> Filters() {
    return {
        {"trophy", "trophy_gold", Emblem::Cup, {13, 27, 94}, {255, 196, 0}},
        {"trophy", "trophy_silver", Emblem::Cup, {110, 20, 30}, {192, 192, 200}},
        {"trophy", "trophy_bronze", Emblem::Cup, {0, 90, 50}, {205, 127, 50}},
        {"trophy", "trophy_champions", Emblem::Cup, {255, 196, 0}, {200, 0, 40}},
        {"t_shirts", "shirt_blue", Emblem::Shirt, {255, 255, 255}, {0, 90, 200}},
        {"t_shirts", "shirt_red", Emblem::Shirt, {25, 25, 25}, {220, 30, 40}},
        {"t_shirts", "shirt_green", Emblem::Shirt, {128, 128, 128}, {0, 150, 70}},
        {"t_shirts", "shirt_orange", Emblem::Shirt, {0, 150, 150}, {255, 110, 0}},
        {"super_star", "star_gold", Emblem::Star, {120, 0, 160}, {255, 215, 0}},
        {"super_star", "star_pink", Emblem::Star, {255, 120, 0}, {255, 60, 170}},
        {"super_star", "star_cyan", Emblem::Star, {220, 20, 60}, {0, 220, 255}},
    };
}

void WriteFilterPictures(const fs::path& out, const FilterPlan& f) {
    Canvas icon(kIconSize, kIconSize, kBlack, 0.0f);
    icon.Fill(
        [](double x, double y) {
            // A rounded square from 4 to 124 with corners of radius 22.
            const double cx = std::clamp(x, 26.0, 102.0), cy = std::clamp(y, 26.0, 102.0);
            // (cx, cy) is the nearest point of the inner square. At (5, 64) it is 21 away, inside;
            // at (5, 5) it is about 29.7 away, so the corner is cut off.
            return x >= 4 && x < 124 && y >= 4 && y < 124 && std::hypot(x - cx, y - cy) <= 22;
        },
        f.frame);
    // The emblem's unit box becomes 84 pixels, from 22 to 106, centred on the icon: x = 64 maps to
    // 0.5.
    icon.Fill([&](double x, double y) { return InEmblem(f.emblem, (x - 22) / 84, (y - 22) / 84); },
              f.mark);
    WritePng(out / "filters" / "icons" / (f.id + ".png"), icon, true);

    Canvas overlay(kOverlayWidth, kOverlayHeight, kBlack, 0.0f);
    auto band = [](int from, int to) {
        return [=](double x, double y) {
            // The distance to the nearest side makes a band a closed frame: the frame colour
            // covers 0 to 36 and the accent 36 to 44. What lies further in stays transparent.
            const double edge = std::min({x, y, kOverlayWidth - x, kOverlayHeight - y});
            return edge >= from && edge < to;
        };
    };
    // Bands: the whole picture is looked at, but the test per sample is cheap.
    overlay.Fill(band(0, kFrame), f.frame);
    overlay.Fill(band(kFrame, kFrame + kAccent), f.mark);
    overlay.Fill(
        [&](double x, double y) {
            // The emblem's box runs from 150 to 390 across and 680 to 920 down. The bounds passed
            // below are the same box, which spares testing the rest of the overlay; move both
            // together.
            return InEmblem(f.emblem, (x - (kEmblemCentreX - kEmblemSize / 2.0)) / kEmblemSize,
                            (y - (kEmblemCentreY - kEmblemSize / 2.0)) / kEmblemSize);
        },
        f.mark, kEmblemCentreX - kEmblemSize / 2, kEmblemCentreY - kEmblemSize / 2,
        kEmblemCentreX + kEmblemSize / 2, kEmblemCentreY + kEmblemSize / 2);
    WritePng(out / "filters" / "overlays" / (f.id + ".png"), overlay, true);
}

void WriteFilterDocuments(const fs::path& out, const std::vector<FilterPlan>& filters) {
    // The categories are listed here by hand: a plan with another category appears in no document,
    // and a category without plans still gets one, with an empty list.
    for (const char* category : {"trophy", "t_shirts", "super_star"}) {
        Json list = Json::array();
        for (const FilterPlan& f : filters) {
            if (f.category != category) {
                continue;
            }
            Json filter = {
                {"icon", "{{base}}filters/icons/" + f.id + ".png"},
                {"overlay_image", "{{base}}filters/overlays/" + f.id + ".png"},
                {"icon_id", f.id + "_icon"},
                {"overlay_image_id", f.id + "_overlay"},
            };
            list.push_back(std::move(filter));
        }
        Json result = {
            {category, std::move(list)},
        };
        WriteText(out / "filters" / (std::string(category) + ".json"),
                  ToText(SuccessDocument(std::move(result))));
    }
}

}  // namespace demo
