// The demo driven headless through its screens, checked on the screenshots klo writes: what a
// person would see on each picture.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/HostProgram.h"
#include "platform/render/ImageCodec.h"
#include "support/TempFolder.h"
#include "support/TimeScale.h"

namespace {

TexturePtr Picture(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    auto decoded = DecodeImage(bytes);
    return decoded.ValueOr(nullptr);
}

// Pixels of a square around a point of the 1080 x 1920 screen (origin bottom left) that are near
// a colour.
int Near(const Texture& t, int cx, int cy, int half, Rgba colour, int tolerance = 40) {
    int n = 0;
    for (int y = cy - half; y <= cy + half; ++y) {
        for (int x = cx - half; x <= cx + half; ++x) {
            const Rgba p = t.GetPixel(x, t.Height() - 1 - y);
            if (std::abs(p.r - colour.r) <= tolerance && std::abs(p.g - colour.g) <= tolerance &&
                std::abs(p.b - colour.b) <= tolerance) {
                ++n;
            }
        }
    }
    return n;
}

int RunTour(const std::vector<std::string>& args, const std::filesystem::path& dir,
            const std::string& script) {
    const auto file = dir / "tour.script";
    std::ofstream(file) << script;
    HostOptions options;
    std::vector<std::string> all = args;
    all.insert(all.end(), {"--headless", "--virtual-time", "--script", file.string(),
                           "--screenshots", dir.string()});
    std::vector<char*> argv{const_cast<char*>("klo")};
    for (auto& a : all) {
        argv.push_back(a.data());
    }
    if (auto code = ParseHostOptions(static_cast<int>(argv.size()), argv.data(), options)) {
        return *code;
    }
    return RunHost(options);
}

const Rgba kFranceBlue{0, 85, 164, 255};
const Rgba kFieldGreen{38, 140, 64, 255};

}  // namespace

TEST(Tour, TheStatisticsScreenThroughListDetailEnlargedCardAndBack) {
    const TempFolder temp;  // its own, so that two test runs at once keep apart
    const std::filesystem::path& dir = temp.path;
    ASSERT_EQ(RunTour({}, dir,
                      "8 screenshot list.png\n"
                      "8.5 tap Canvas/DataMenues/RunningMatches/MatchMenuItem0\n"
                      "30 screenshot detail.png\n"
                      "30.5 tap Canvas/DataMenues/MatchDisplay/TeamADisplay/PlayerCard0\n"
                      "31.5 screenshot card.png\n"
                      "32 tap Canvas/DataMenues/MatchDisplay/BigCardA/BigDisplay/BigCardClose\n"
                      "32.5 tap Canvas/BackControls/Backbutton\n"
                      "34 screenshot back.png\n"
                      "34.5 quit\n"),
              0);
    // The list: France's flag (blue at its left) on the first live entry.
    auto list = Picture(dir / "list.png");
    ASSERT_TRUE(list);
    EXPECT_GT(Near(*list, 78, 1590, 8, kFranceBlue), 150);
    // The detail: France's flag at the left of the score, and a photo on the first card.
    auto detail = Picture(dir / "detail.png");
    ASSERT_TRUE(detail);
    EXPECT_GT(Near(*detail, 85, 1720, 8, kFranceBlue), 150);
    EXPECT_LT(Near(*list, 85, 1720, 8, kFranceBlue), 10);
    // The enlarged card: France's background flag at the card's left edge.
    auto card = Picture(dir / "card.png");
    ASSERT_TRUE(card);
    EXPECT_GT(Near(*card, 180, 1220, 8, kFranceBlue), 150);
    EXPECT_LT(Near(*detail, 180, 1220, 8, kFranceBlue, 20), 150);
    // Back on the list.
    auto back = Picture(dir / "back.png");
    ASSERT_TRUE(back);
    EXPECT_GT(Near(*back, 78, 1590, 8, kFranceBlue), 150);
}

TEST(Tour, AMiniGameRoundShowsTheFieldAndTheBoard) {
    const TempFolder temp;  // its own, so that two test runs at once keep apart
    const std::filesystem::path& dir = temp.path;
    ASSERT_EQ(RunTour({"--scene", "MiniGame", "--platform", "android"}, dir,
                      "1 screenshot searching.png\n"
                      "3 touch down 540 960\n"
                      "3.05 touch up 540 960\n"
                      "3.5 screenshot placed.png\n"
                      "3.6 tap Canvas/StartButton\n"
                      "4.5 touch down 540 100\n"
                      "5.5 touch up 540 100\n"
                      "6 screenshot shot.png\n"
                      "6.5 quit\n"),
              0);
    auto searching = Picture(dir / "searching.png");
    auto placed = Picture(dir / "placed.png");
    ASSERT_TRUE(searching && placed);
    // Before the placement there is no field; after it the field fills the middle.
    EXPECT_LT(Near(*searching, 200, 900, 20, kFieldGreen), 100);
    EXPECT_GT(Near(*placed, 200, 900, 20, kFieldGreen), 1000);
    ASSERT_TRUE(Picture(dir / "shot.png"));
}

TEST(Tour, TheCameraFiltersWithACaptureSavedToTheGallery) {
    const TempFolder temp;  // its own, so that two test runs at once keep apart
    const std::filesystem::path& dir = temp.path;
    const auto pictures = dir / "pictures";
    ASSERT_EQ(RunTour({"--platform", "android", "--extra", "SceneName=CameraFilters", "--cache-dir",
                       (dir / "cache").string(), "--data-dir", (dir / "data").string(),
                       "--pictures-dir", pictures.string()},
                      dir,
                      "4.5 tap Canvas/CategoryScroller/trophy/ContentPanel/FilterButton2\n"
                      "6 screenshot overlay.png\n"
                      "6.5 tap Canvas/CategoryScroller/trophy/ContentPanel/FilterButton2\n"
                      "7.5 screenshot review.png\n"
                      "7.6 tap Canvas/ImageReview/SaveButton\n"
                      "8 quit\n"),
              0);
    const Rgba kBronze{205, 127, 50, 255};
    // The bronze trophy's frame and cup over the camera picture, live and in the review.
    for (const char* shot : {"overlay.png", "review.png"}) {
        SCOPED_TRACE(shot);
        auto picture = Picture(dir / shot);
        ASSERT_TRUE(picture);
        EXPECT_GT(Near(*picture, 540, 500, 10, kBronze, 20), 300);
    }
    // The saved photo: one JPEG in the album, the frame at its left edge.
    std::vector<std::filesystem::path> album;
    for (const auto& entry : std::filesystem::directory_iterator(pictures / "KLO")) {
        album.push_back(entry.path());
    }
    ASSERT_EQ(album.size(), 1u);
    EXPECT_EQ(album[0].filename().string().rfind("IMG", 0), 0u);
    EXPECT_EQ(album[0].extension(), ".jpg");
    auto photo = Picture(album[0]);
    ASSERT_TRUE(photo);
    EXPECT_GT(Near(*photo, photo->Width() * 80 / 1080, photo->Height() / 2, 2, kBronze, 30), 10);
}

// Without a display the demo plays the tours headless and ends by itself. The tours run on a
// virtual clock, so this real-clock run is short; the time limit only stops a run that hangs.
TEST(Tour, TheDemoWithoutADisplayPlaysEveryTourHeadlessAndEnds) {
    const TempFolder temp;  // its own, so that two test runs at once keep apart
    const std::filesystem::path& dir = temp.path;
    const auto out = dir / "stdout.txt";
    const std::string command = "cd '" + dir.string() +
                                "' && env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "
                                "timeout -k 10 " +
                                std::to_string(240 * TestTimeScale()) +
                                " '" KLO_BINARY_DIR "/app/klo' > '" + out.string() + "' 2> '" +
                                (dir / "stderr.txt").string() + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << command;
    ASSERT_EQ(WEXITSTATUS(status), 0) << "124 is the time limit";

    std::ifstream in(out);
    const std::string printed((std::istreambuf_iterator<char>(in)), {});
    const std::string said = "running headless, the tour of every screen with its screenshots in ";
    const auto at = printed.find(said);
    ASSERT_NE(at, std::string::npos) << printed;
    const auto end = printed.find('\n', at);
    const std::filesystem::path folder =
        dir / printed.substr(at + said.size(), end - at - said.size());

    // Every screenshot of every tour script, a picture of the whole screen.
    // The program finds them in the build tree's shipped folder, as an installed one would in
    // its installation's.
    const std::string tours = KLO_BINARY_DIR "/share/klo/tours";
    std::vector<std::string> shots;
    for (const char* script :
         {"tour-stats.script", "tour-camfilter.script", "tour-minigame.script"}) {
        SCOPED_TRACE(script);
        EXPECT_NE(printed.find("tour: " + tours + "/" + script), std::string::npos);
        std::ifstream lines(std::filesystem::path(tours) / script);
        std::size_t before = shots.size();
        for (std::string line; std::getline(lines, line);) {
            const auto shot = line.find(" screenshot ");
            if (!line.empty() && line[0] != '#' && shot != std::string::npos) {
                shots.push_back(line.substr(shot + 12));
            }
        }
        EXPECT_GT(shots.size(), before) << "a tour stop without a screenshot";
    }
    for (const std::string& shot : shots) {
        SCOPED_TRACE(shot);
        auto picture = Picture(folder / shot);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->Width(), 1080);
        EXPECT_EQ(picture->Height(), 1920);
    }
}
