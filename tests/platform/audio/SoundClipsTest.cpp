// The app's clips: every clip a scene names ships and loads, and the generator still makes the
// committed files.
#include "platform/audio/SoundClips.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <set>

#include "AudioTestSupport.h"
#include "host/DesktopSystem.h"
#include "platform/audio/SoundSource.h"

namespace {

namespace fs = std::filesystem;

// Only bare file names are returned, so two folders can be compared as sets whatever order the
// directory is read in. Subfolders are not entered, and a missing folder makes directory_iterator
// throw.
std::set<std::string> WavFiles(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() == ".wav") {
            names.insert(entry.path().filename().string());
        }
    }
    return names;
}

TEST(SoundClips, EveryClipTheScenesNameShipsAndIsHeard) {
    DesktopSystem system(/*virtualTime=*/true);
    std::set<std::string> named;
    for (const char* scene : {"MiniGame", "CamFilter", "StatsScene", "Launcher"}) {
        SCOPED_TRACE(scene);
        system.Launch(scene);
        system.Step();
        for (SoundSource* source : system.engine.FindAll<SoundSource>()) {
            SCOPED_TRACE(source->clip);
            // The names gather over all four scenes. As a set, it holds a clip used by several
            // sources once, so count() below is either 0 or 1.
            named.insert(source->clip);
            auto clip = system.soundClips.Get(source->clip);
            ASSERT_NE(clip, nullptr);
            EXPECT_GT(clip->Seconds(), 0.04);
            float peak = 0;
            for (float s : clip->samples) {
                peak = std::max(peak, std::abs(s));
            }
            EXPECT_GT(peak, 0.2f);   // heard
            EXPECT_LE(peak, 0.85f);  // with room for the others
        }
    }
    for (const char* clip :
         {"goal_cheering", "camera_shutter", "button_click", "game_over", "crowd_ambience",
          "ball_tick", "ball_field", "ball_goalkeeper", "field_whoosh"}) {
        EXPECT_EQ(named.count(clip), 1u) << clip;
    }
    // Nothing ships that no scene plays.
    std::set<std::string> files;
    for (const auto& name : named) {
        files.insert(name + ".wav");
    }
    // Comparing whole sets catches both directions: a shipped file that no scene names, and a
    // named clip that has no file.
    EXPECT_EQ(WavFiles(KLO_SOUND_CLIP_DIR), files);
}

TEST(SoundClips, TheGeneratorMakesTheCommittedClips) {
    const fs::path out = AudioTempFile("clips");
    // Clips left by an earlier run would be listed along with the new ones and could hide one the
    // generator no longer makes. Removing a folder that isn't there is not an error.
    fs::remove_all(out);
    const std::string command = "'" KLO_MAKE_SOUND_CLIPS_EXE "' '" + out.string() + "' > /dev/null";
    const int status = std::system(command.c_str());
    // std::system returns a wait status here, not the exit code itself, so it has to be taken
    // apart with the wait macros.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    const fs::path committed = KLO_SOUND_CLIP_DIR;
    // This must stop the test on a difference, because the loop opens each committed name in both
    // folders.
    ASSERT_EQ(WavFiles(out), WavFiles(committed));
    for (const auto& file : WavFiles(committed)) {
        SCOPED_TRACE(file);
        const auto made = WavSamples(out / file);
        const auto kept = WavSamples(committed / file);
        // The loop below indexes both vectors up to the size of one, so unequal sizes have to end
        // the test here.
        ASSERT_EQ(made.size(), kept.size());
        ASSERT_FALSE(kept.empty());
        // Another maths library may round a sine differently in the last bit.
        int worst = 0;
        for (std::size_t i = 0; i < kept.size(); ++i) {
            worst = std::max(worst, std::abs(int(made[i]) - int(kept[i])));
        }
        EXPECT_LE(worst, 2);
    }
    fs::remove_all(out);
}

// A clip meant to loop runs on from its end into its start without a jump.
TEST(SoundClips, TheCrowdAmbienceLoopsWithoutASeam) {
    SoundClips clips;
    auto crowd = clips.Get("crowd_ambience");
    ASSERT_NE(crowd, nullptr);
    const auto& s = crowd->samples;
    float biggestStep = 0;
    for (std::size_t i = 1; i < s.size(); ++i) {
        biggestStep = std::max(biggestStep, std::abs(s[i] - s[i - 1]));
    }
    // A looping voice plays the last sample and then the first. That step may be as large as the
    // largest one between neighbours inside the clip, but no larger, so the wrap is no sharper
    // than the sound itself.
    EXPECT_LE(std::abs(s.front() - s.back()), biggestStep);
}

}  // namespace
