// What the statistics screen looks like: the list drawn by the renderer shows the flags, white
// text stays readable on any flag, and panels cover what is behind them, in the picture and for
// touches.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <stdexcept>

#include "platform/render/ImageCodec.h"
#include "platform/render/Material.h"
#include "support/StatsScreen.h"

using KLOAppStates::AppStates;

namespace {

using Screen = StatsScreen;

// A pixel of the picture at a point of the screen (origin bottom left).
Rgba PixelAt(const Texture& picture, float x, float y) {
    // The picture's rows count from the top, so y is flipped: in a picture 1080 rows high, screen
    // row 0 is picture row 1079 and screen row 1079 is picture row 0. Fractions are cut off, and
    // the point has to lie inside the picture.
    return picture.GetPixel(static_cast<int>(x), picture.Height() - 1 - static_cast<int>(y));
}

// Brightness weighted towards green, as the eye sees it. The weights add up to 100, so the result
// stays within 0 to 255: white gives 255, and the blue (0, 85, 164) gives (5015 + 1804) / 100 =
// 68, which the callers' limit of 90 counts as dark.
int Lightness(Rgba p) {
    return (p.r * 30 + p.g * 59 + p.b * 11) / 100;
}

// Shares of dark and of light pixels inside a rectangle of the screen.
std::pair<double, double> DarkAndLight(const Texture& picture, const ScreenRect& r) {
    // Pixels with a lightness from 90 to 220 count in neither share, so the two need not add up to
    // 1. A rectangle without pixels gives 0.0 / 0, which is NaN and fails an EXPECT_GT on either
    // share.
    int dark = 0, light = 0, all = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y) {
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
            const int l = Lightness(PixelAt(picture, static_cast<float>(x), static_cast<float>(y)));
            dark += l < 90 ? 1 : 0;
            light += l > 220 ? 1 : 0;
            ++all;
        }
    }
    return {static_cast<double>(dark) / all, static_cast<double>(light) / all};
}

// The horizontal middle of each line of dark text inside a rectangle, top line first.
std::vector<float> LineMiddles(const Texture& picture, const ScreenRect& r) {
    // A line of text is a run of consecutive rows that each hold a dark pixel. left and right
    // collect the outermost dark columns of the current run, with -1 meaning that no run is open.
    std::vector<float> middles;
    int left = -1, right = -1;
    // Screen rows count upwards, so the top line is met first by going down. The loop takes one
    // row more than the rectangle has: the condition of the inner loop skips that row's pixels, so
    // it counts as blank and closes a line that touches the bottom edge.
    for (int y = static_cast<int>(r.y + r.height) - 1; y >= static_cast<int>(r.y) - 1; --y) {
        int rowLeft = -1, rowRight = -1;
        for (int x = static_cast<int>(r.x);
             y >= static_cast<int>(r.y) && x < static_cast<int>(r.x + r.width); ++x) {
            if (Lightness(PixelAt(picture, static_cast<float>(x), static_cast<float>(y))) < 90) {
                // The first dark pixel of the row fixes its left end, while each later one moves
                // its right end on.
                rowLeft = rowLeft < 0 ? x : rowLeft;
                rowRight = x;
            }
        }
        if (rowLeft >= 0) {
            // left needs the test for -1, since a plain minimum would stay at -1. For right the
            // maximum works from -1 onwards.
            left = left < 0 ? rowLeft : std::min(left, rowLeft);
            right = std::max(right, rowRight);
        } else if (left >= 0) {  // a blank row ends a line
            // A run from column 400 to column 560 gives 480. Further blank rows add nothing,
            // because left is back at -1 after the first.
            middles.push_back((static_cast<float>(left) + static_cast<float>(right)) / 2);
            left = right = -1;
        }
    }
    return middles;
}

// The colour that must not show at the centre of a covered entry or paging control. For example
// (255, 165, 0) passes, while white fails on green and blue, and a dark panel colour fails on red.
bool Orange(Rgba p) {
    return p.r > 200 && p.g > 120 && p.g < 190 && p.b < 60;
}

// Root of the match detail. The tests append the paths of cards and labels to it.
constexpr const char* kDetail = "Canvas/DataMenues/MatchDisplay";

}  // namespace

TEST(StatsPicture, TheListShowsEachEntrysFlags) {
    Screen stats;
    ASSERT_TRUE(stats.started) << stats.error;
    stats.Launch({{"CompId", "demo"}});
    ASSERT_TRUE(stats.WaitForShown(AppStates::MatchListing));
    DesktopSystem& system = stats.system;
    const Texture& screen = stats.Draw();
    std::ofstream(std::string(KLO_BINARY_DIR) + "/stats-list.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(EncodePng(screen).data()),
               static_cast<std::streamsize>(EncodePng(screen).size()));

    // France (blue, white, red) is team A of the first "Running" entry.
    SceneObject* flag =
        system.engine.FindPath("Canvas/DataMenues/RunningMatches/MatchMenuItem0/FlagA");
    ASSERT_NE(flag, nullptr);
    const ScreenRect r = flag->Get<UiRect>()->WorldRect();
    int blue = 0, red = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y) {
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
            const Rgba p = screen.GetPixel(x, screen.Height() - 1 - y);
            blue += (p.b > 140 && p.r < 40) ? 1 : 0;
            red += (p.r > 200 && p.g < 100 && p.b < 90) ? 1 : 0;
        }
    }
    EXPECT_GT(blue, 500);
    EXPECT_GT(red, 500);
}

TEST(StatsPicture, ShirtNumbersStayReadableOnAWhiteFlag) {
    Screen screen;
    ASSERT_TRUE(screen.started) << screen.error;
    screen.Launch({{"CompId", "demo"}});
    ASSERT_TRUE(screen.WaitForShown(AppStates::MatchListing));
    screen.Tap("Canvas/DataMenues/RunningMatches/MatchMenuItem0");
    ASSERT_TRUE(screen.WaitForShown(AppStates::MatchStats));
    const auto white = std::make_shared<Texture>(8, 8, Rgba{255, 255, 255, 255});
    const std::string card = std::string(kDetail) + "/TeamADisplay/PlayerCard0";
    const std::string big = std::string(kDetail) + "/BigCardA/BigDisplay";
    struct Case {
        const char* name;
        std::string surface;  // whose background becomes a white flag
        std::string number;
    };
    for (const Case& c : {Case{"small card", card, card + "/PlayerNumber"},
                          Case{"enlarged card", big + "/CardMeshRendrer", big + "/playerNumber"}}) {
        SCOPED_TRACE(c.name);
        if (c.surface.rfind(big, 0) == 0) {
            screen.Tap(card);
            ASSERT_TRUE(screen.At(big).ActiveInHierarchy());
        }
        screen.At(c.surface).Get<RenderedSurface>()->materials[0]->SetMainTexture(white);
        const auto [dark, light] = DarkAndLight(screen.Draw(), screen.Rect(c.number));
        EXPECT_GT(dark, 0.4) << "the number's backing";
        EXPECT_GT(light, 0.02) << "the white number";
    }
}

TEST(StatsPicture, MessagePanelsCoverTheListsAndCentreTheirText) {
    struct Case {
        const char* name;
        const char* comp;
        bool unreachable;      // the backend cannot be reached
        const char* tapFirst;  // an entry tapped once the list shows
        const char* panel;
    };
    const Case cases[] = {
        {"a rejected match", "demo", false, "Canvas/DataMenues/FinishedMatches/MatchMenuItem3",
         "Canvas/DataMenues/SomethingWentwrong"},
        {"a day without matches", "empty", false, nullptr, "Canvas/DataMenues/NoMatchesToDesplay"},
        {"no connection", "demo", true, nullptr, "Canvas/NoIntrnetMaessage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen screen;
        ASSERT_TRUE(screen.started) << screen.error;
        std::map<std::string, std::string> extras{{"CompId", c.comp}};
        if (c.unreachable) {
            extras["BaseUrl"] = "http://127.0.0.1:1/";
        }
        screen.Launch(extras);
        if (c.tapFirst) {
            ASSERT_TRUE(screen.WaitForShown(AppStates::MatchListing));
            screen.Tap(c.tapFirst);
        }
        ASSERT_TRUE(screen.WaitForShown(AppStates::None));
        screen.system.StepFrames(30);
        SceneObject& panel = screen.At(c.panel);
        ASSERT_TRUE(panel.ActiveInHierarchy());
        const Texture& picture = screen.Draw();

        // Every entry and paging control of both lists lies under the panel: it is not drawn,
        // and a touch there reaches the panel.
        for (const char* list : {"RunningMatches", "FinishedMatches"}) {
            const std::string root = std::string("Canvas/DataMenues/") + list;
            std::vector<std::string> under = {root + "/PreviousPage", root + "/NextPage"};
            for (int i = 0; i < 5; ++i) {
                under.push_back(root + "/MatchMenuItem" + std::to_string(i));
            }
            for (const std::string& path : under) {
                SCOPED_TRACE(path);
                const glm::vec2 centre = screen.Rect(path).Centre();
                EXPECT_FALSE(Orange(PixelAt(picture, centre.x, centre.y)));
                SceneObject* hit = screen.system.input.HitTest(centre.x, centre.y);
                ASSERT_NE(hit, nullptr);
                EXPECT_TRUE(hit == &panel || hit->IsDescendantOf(panel)) << hit->Name();
            }
            // Touching where Next was brings no entry back.
            const glm::vec2 next = screen.Rect(root + "/NextPage").Centre();
            screen.system.input.TouchDown(0, next.x, next.y);
            screen.system.Step();
            screen.system.input.TouchUp(0, next.x, next.y);
            screen.system.StepFrames(2);
            for (int i = 0; i < 5; ++i) {
                EXPECT_FALSE(
                    screen.At(root + "/MatchMenuItem" + std::to_string(i)).ActiveInHierarchy());
            }
        }

        // Each line of the message is centred in the panel.
        const ScreenRect text = screen.Rect(std::string(c.panel) + "/Text");
        const auto middles = LineMiddles(screen.Draw(), text);
        ASSERT_FALSE(middles.empty());
        for (float middle : middles) {
            EXPECT_NEAR(middle, text.Centre().x, 12);
        }
    }
}

TEST(StatsPicture, TheEnlargedCardCoversTheDetail) {
    Screen screen;
    ASSERT_TRUE(screen.started) << screen.error;
    screen.Launch({{"CompId", "demo"}});
    ASSERT_TRUE(screen.WaitForShown(AppStates::MatchListing));
    screen.Tap("Canvas/DataMenues/RunningMatches/MatchMenuItem0");
    ASSERT_TRUE(screen.WaitForShown(AppStates::MatchStats));
    const std::string card = std::string(kDetail) + "/TeamBDisplay/PlayerCard13";
    const glm::vec2 cardCentre = screen.Rect(card).Centre();
    const Rgba cardBefore = PixelAt(screen.Draw(), cardCentre.x, cardCentre.y);
    screen.Tap(std::string(kDetail) + "/TeamADisplay/PlayerCard0");
    SceneObject& big = screen.At(std::string(kDetail) + "/BigCardA/BigDisplay");
    ASSERT_TRUE(big.ActiveInHierarchy());
    const Texture& picture = screen.Draw();
    const Rgba backdrop = PixelAt(picture, 5, 5);
    EXPECT_NE(PixelAt(picture, cardCentre.x, cardCentre.y), cardBefore);
    EXPECT_EQ(PixelAt(picture, cardCentre.x, cardCentre.y), backdrop);
    // No player card of either team takes a touch while the enlarged card is open.
    for (const char* team : {"TeamADisplay", "TeamBDisplay"}) {
        for (int i = 0; i < 14; ++i) {
            const std::string path =
                std::string(kDetail) + "/" + team + "/PlayerCard" + std::to_string(i);
            SCOPED_TRACE(path);
            const ScreenRect r = screen.Rect(path);
            for (glm::vec2 point : {r.Centre(), glm::vec2{r.x + 4, r.y + 4},
                                    glm::vec2{r.x + r.width - 4, r.y + r.height - 4}}) {
                SceneObject* hit = screen.system.input.HitTest(point.x, point.y);
                ASSERT_NE(hit, nullptr);
                EXPECT_TRUE(hit == &big || hit->IsDescendantOf(big)) << hit->Name();
            }
        }
    }
}

// A player's photo (128 x 160) keeps its shape on the card, and France's 2:1 background flag
// fills the wider card cropped at its sides, not squeezed: its white band is wider on the card.
TEST(StatsPicture, PhotosAndFlagsKeepTheirShapeOnTheCards) {
    Screen screen;
    ASSERT_TRUE(screen.started) << screen.error;
    screen.Launch({{"CompId", "demo"}});
    ASSERT_TRUE(screen.WaitForShown(AppStates::MatchListing));
    screen.Tap("Canvas/DataMenues/RunningMatches/MatchMenuItem0");
    ASSERT_TRUE(screen.WaitForShown(AppStates::MatchStats));
    const ScreenRect card = screen.Rect(std::string(kDetail) + "/TeamADisplay/PlayerCard0");
    const Texture& picture = screen.Draw();

    // The photo's light background, along a row near its top and a column at its side.
    const Rgba light{232, 232, 232, 255};
    auto isLight = [&](float x, float y) {
        const Rgba p = PixelAt(picture, x, y);
        return std::abs(p.r - light.r) < 6 && std::abs(p.g - light.g) < 6 &&
               std::abs(p.b - light.b) < 6;
    };
    const float row = card.y + card.height * 0.88f;
    float left = -1, right = -1;
    // (The shirt number's edges at the card's left are left out.)
    for (float x = card.x + card.width * 0.25f; x < card.x + card.width * 0.75f; x += 1) {
        if (isLight(x, row)) {
            left = left < 0 ? x : left;
            right = x;
        }
    }
    ASSERT_GE(left, 0) << "no photo drawn";
    // Drawn 62 % of the card high (as before), and now as wide as its shape makes that, not
    // square; whole down to the jersey at its bottom (row 150 of 160).
    const float high = card.height * 0.62f;
    EXPECT_NEAR(right - left + 1, high * 128 / 160, 3);
    const Rgba jersey =
        PixelAt(picture, (left + right) / 2, card.y + card.height * 0.92f - high + high * 8 / 160);
    EXPECT_TRUE(std::abs(jersey.r - 0) < 8 && std::abs(jersey.g - 85) < 8 &&
                std::abs(jersey.b - 164) < 8)
        << int(jersey.r) << "," << int(jersey.g) << "," << int(jersey.b);

    // Cropped to the card's 250:160, the flag's middle band runs from 28.5 % to 71.5 % of the
    // card's width (squeezed, from 33.3 %): at 31 % it is white.
    const Rgba at = PixelAt(picture, card.x + card.width * 0.31f, card.y + card.height * 0.45f);
    EXPECT_GT(at.b, 200) << "white, not blue";
    EXPECT_GT(at.r, 200) << "white, not blue";
}
