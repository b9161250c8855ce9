#include "platform/engine/Installation.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/engine/Version.h"

namespace fs = std::filesystem;

namespace {

// Puts the host's choice back to looking beside the program, whatever the test did.
struct LookBesideTheProgram {
    ~LookBesideTheProgram() { SetShippedFolder({}); }
};

}  // namespace

// This test program sits deep in the build tree's tests/ folder; the build tree's share/klo
// is found from there as an installed program finds its installation's.
TEST(Installation, FindsTheShippedFolderFromTheProgramsOwnPlace) {
    const LookBesideTheProgram restore;
    const fs::path expected = fs::path(KLO_BINARY_DIR) / "share/klo";
    EXPECT_EQ(fs::weakly_canonical(ShippedFolder()), fs::weakly_canonical(expected));
    EXPECT_TRUE(fs::is_regular_file(ShippedFile("sounds/goal_cheering.wav")));
    EXPECT_TRUE(fs::is_regular_file(ShippedFile("tours/tour-stats.script")));
}

TEST(Installation, TheHostsFolderWinsUntilItIsCleared) {
    const LookBesideTheProgram restore;
    SetShippedFolder("/data/app/klo");
    EXPECT_EQ(ShippedFolder(), fs::path("/data/app/klo"));
    EXPECT_EQ(ShippedFile("sounds"), fs::path("/data/app/klo/sounds"));
    SetShippedFolder({});
    EXPECT_EQ(fs::weakly_canonical(ShippedFolder()),
              fs::weakly_canonical(fs::path(KLO_BINARY_DIR) / "share/klo"));
}

TEST(Installation, TheVersionIsThreeNumbers) {
    EXPECT_EQ(std::to_string(KLO_VERSION_MAJOR) + "." + std::to_string(KLO_VERSION_MINOR) + "." +
                  std::to_string(KLO_VERSION_PATCH),
              KLO_VERSION);
}
