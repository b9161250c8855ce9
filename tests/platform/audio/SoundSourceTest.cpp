// Sound sources: plays, mute, clip length and looping in real time, and silence while inactive.
#include "platform/audio/SoundSource.h"

#include <gtest/gtest.h>

#include "platform/engine/Log.h"

namespace {

class SoundSourceTest : public ::testing::Test {
protected:
    SoundSourceTest() {
        Log::Clear();
        source = &engine.CreateObject("Cheering").Add<SoundSource>();
        source->clip = "goal_cheering";
        source->clipSeconds = 2;
        engine.Step();
    }
    void StepSeconds(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) {
            clock.Advance(1.0 / 60);
            engine.Step();
        }
    }
    VirtualClock clock;
    Engine engine{clock};
    SoundSource* source = nullptr;
};

TEST_F(SoundSourceTest, APlayRunsForTheClipInRealTimeAndIsLogged) {
    source->Play();
    EXPECT_TRUE(source->IsAudible());
    EXPECT_TRUE(Log::Contains("sound goal_cheering"));
    engine.SetTimeScale(0);  // the game's pause does not hold sound
    StepSeconds(1.5);
    EXPECT_TRUE(source->IsPlaying());
    StepSeconds(1.0);
    EXPECT_FALSE(source->IsPlaying());
    source->loop = true;
    source->Play();
    StepSeconds(10);
    EXPECT_TRUE(source->IsPlaying());
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(source->PlayCount(), 2u);
}

TEST_F(SoundSourceTest, MuteSilencesAtOnceAndMutedPlaysAreNotHeard) {
    source->Play();
    source->mute = true;
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_FALSE(source->IsAudible());
    source->Play();
    EXPECT_TRUE(Log::Contains("sound goal_cheering (muted)"));
    source->mute = false;
    source->volume = 0;
    source->Play();
    EXPECT_EQ(source->PlayCount(), 3u);
    EXPECT_EQ(source->AudiblePlayCount(), 1u);
}

TEST_F(SoundSourceTest, AnInactiveSourceStaysSilentAndPlayOnActivateStartsIt) {
    source->Object().SetActive(false);
    source->Play();
    EXPECT_EQ(source->PlayCount(), 0u);
    source->playOnActivate = true;
    source->Object().SetActive(true);
    EXPECT_EQ(source->PlayCount(), 1u);
    EXPECT_TRUE(source->IsPlaying());
    source->Object().SetActive(false);
    EXPECT_FALSE(source->IsPlaying());  // deactivating stops it
}

}  // namespace
