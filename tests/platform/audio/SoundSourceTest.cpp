// Sound sources: plays, mute, clip length and looping in real time, and silence while inactive.
#include "platform/audio/SoundSource.h"

#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "platform/engine/Log.h"
#include "support/SceneHarness.h"

namespace {

// This fixture installs no mixer and no clip store, so how long a play lasts comes from
// clipSeconds, here 2 s, and the log shows what was played.
class SoundSourceTest : public ::testing::Test, public SceneHarness {
protected:
    SoundSourceTest() {
        source = &engine.CreateObject("Cheering").Add<SoundSource>();
        source->clip = "goal_cheering";
        source->clipSeconds = 2;
        engine.Step();
    }
    SoundSource* source = nullptr;
};

// The time scale is 0 from the first play on, so the play can only end if it is timed in real
// time. At 1.5 s the 2 s clip is still running and at 2.5 s it is over. The looping play outlasts
// five clip lengths and ends only through Stop. The final count is 2 because the repeats of a loop
// are not plays of their own.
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

// PlayCount takes in all three plays, AudiblePlayCount just the first. The second starts muted and
// the third starts at volume 0. Muting the first after it began does not take it out of the
// audible count.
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

// A Play on an inactive object is dropped, not kept for later: the count is still 0 afterwards.
// The flag is set while the object is inactive, so the count of 1 comes from SetActive(true)
// alone, without a frame step in between.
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

// Sources playing through a mixer, with clips made in memory.
class HeardSourceTest : public ::testing::Test, public SceneHarness {
protected:
    // At 48000 samples a second and 60 frames a second one frame is 800 samples. The hum therefore
    // lasts three frames and the buzz two, and every expected range below is counted in these
    // units.
    HeardSourceTest() {
        mixer.AddOutput(out);
        mixer.Install(engine);
        engine.Provide<SoundClips>(&clips);
        clips.Add(FlatClip("hum", 2400, 0.25f));  // 50 ms
        clips.Add(FlatClip("buzz", 1600, 0.125f));
        engine.Step();
    }
    SoundSource& Source(const char* name, const char* clip) {
        auto& source = engine.CreateObject(name).Add<SoundSource>();
        source.clip = clip;
        return source;
    }
    // The mix from the sample of `seconds`, `n` samples long.
    std::vector<std::int16_t> At(double seconds, std::size_t n) const {
        // Adding 0.5 rounds to the nearest sample. A time such as 800.0 / 48000 may come out
        // slightly below the whole sample when multiplied back, and plain truncation would then
        // start one sample early.
        const auto from = static_cast<std::size_t>(seconds * kSoundSampleRate + 0.5);
        // The range is not checked against what was recorded, so a test must step far enough to
        // have from + n samples before it calls this.
        return {out.samples.begin() + from, out.samples.begin() + from + n};
    }
    // Levels are given as floats and turned into 16-bit values by Pcm, so the comparisons with the
    // recording are exact and need no tolerance.
    static std::vector<std::int16_t> Level(float v, std::size_t n) {
        return std::vector<std::int16_t>(n, Pcm(v));
    }

    // The folder does not exist, so a clip can only be found if it was added in memory.
    SoundClips clips{"/nonexistent"};
    RecordingOutput out;
    Mixer mixer;
};

// The hum's 0.25 at volume 0.5 gives 0.125. Its length of 0.05 s is 2400 / 48000, taken from the
// clip, as clipSeconds is not set here. Six frames record 4800 samples, enough for the 2400 of the
// clip and the 800 silent ones checked after it.
TEST_F(HeardSourceTest, APlayIsHeardFromItsFrameForTheClipsLengthAtItsVolume) {
    auto& hum = Source("Hum", "hum");
    hum.volume = 0.5f;
    Step(2);
    // Read before Play, this is the moment the sound must begin: the 48 samples before it have to
    // be silent.
    const double at = engine.Time().realTime;
    hum.Play();
    EXPECT_DOUBLE_EQ(hum.ClipSeconds(), 0.05);
    Step(6);
    EXPECT_EQ(At(at - 0.001, 48), Level(0, 48));
    EXPECT_EQ(At(at, 2400), Level(0.125f, 2400));
    EXPECT_EQ(At(at + 0.05, 800), Level(0, 800));
    EXPECT_FALSE(hum.IsPlaying());
}

// Both clips sound up to sample 1600, at 0.25 + 0.125 = 0.375. The hum restarted at 800 runs to
// 3200, where the first play would have ended at 2400. It stays at 0.25 after the buzz ends, so
// the restart replaces the old play and is not added on top of it.
TEST_F(HeardSourceTest, TwoSourcesSoundTogetherAndARestartBeginsTheClipAgain) {
    auto& hum = Source("Hum", "hum");
    auto& buzz = Source("Buzz", "buzz");
    hum.Play();
    buzz.Play();
    Step(1);     // 800 samples in
    hum.Play();  // restarts: 2400 more samples of the hum from here
    Step(4);
    EXPECT_EQ(At(0, 800), Level(0.375f, 800));
    EXPECT_EQ(At(800.0 / kSoundSampleRate, 800), Level(0.375f, 800));
    EXPECT_EQ(At(1600.0 / kSoundSampleRate, 1600), Level(0.25f, 1600));
    EXPECT_EQ(At(3200.0 / kSoundSampleRate, 200), Level(0, 200));
    EXPECT_EQ(hum.PlayCount(), 2u);
}

// Muting is heard at once, also mid-play; a muted play runs silently and is heard from the
// moment it is unmuted; a looping source repeats until stopped.
TEST_F(HeardSourceTest, MuteSilencesAtOnceAndALoopRepeatsUntilStopped) {
    auto& hum = Source("Hum", "hum");
    hum.loop = true;
    hum.Play();
    Step(3);
    hum.mute = true;
    Step(3);
    hum.mute = false;
    Step(6);
    hum.Stop();
    Step(2);
    const double frame = 1.0 / 60;
    EXPECT_EQ(At(0, 2400), Level(0.25f, 2400));
    // A change of mute reaches its new level over this many samples, so the ranges that follow a
    // mute or unmute start after the slide and are shorter by it.
    const std::size_t slide = Mixer::kGainSlideSamples;
    EXPECT_EQ(At(3 * frame + slide / 48000.0, 2400 - slide), Level(0, 2400 - slide));
    EXPECT_EQ(At(6 * frame + slide / 48000.0, 4800 - slide), Level(0.25f, 4800 - slide));
    // Stop falls after 3 + 3 + 6 = 12 frames. Silence is expected from that very sample, with no
    // slide left out.
    EXPECT_EQ(At(12 * frame, 1600), Level(0, 1600));
    EXPECT_EQ(mixer.VoiceCount(), 0u);

    // This play starts at frame 14 and the buzz lasts two frames. The first passes unheard while
    // the clip runs on, and the second is heard at 0.125.
    auto& quiet = Source("Quiet", "buzz");
    quiet.mute = true;
    quiet.Play();
    Step(1);
    quiet.mute = false;
    Step(2);
    EXPECT_EQ(At(14 * frame, 800), Level(0, 800));
    EXPECT_EQ(At(15 * frame + slide / 48000.0, 800 - slide), Level(0.125f, 800 - slide));
    // Whether a play counts as audible is settled when it starts, so unmuting later does not raise
    // the count.
    EXPECT_EQ(quiet.AudiblePlayCount(), 0u);
}

// Both sources loop, so neither would fall silent by itself within the two frames. One is
// deactivated and the other destroyed, and each must give up its voice.
TEST_F(HeardSourceTest, DeactivatingOrDestroyingASourceEndsItsSound) {
    auto& hum = Source("Hum", "hum");
    auto& buzz = Source("Buzz", "buzz");
    hum.loop = buzz.loop = true;
    hum.Play();
    buzz.Play();
    EXPECT_EQ(mixer.VoiceCount(), 2u);
    hum.Object().SetActive(false);
    engine.Destroy(buzz.Object());
    Step(2);
    EXPECT_EQ(mixer.VoiceCount(), 0u);
    EXPECT_EQ(At(1.0 / 60, 800), Level(0, 800));
}

// The clone is made while the original is playing, so play state or counts carried over would show
// in the copy.
TEST_F(HeardSourceTest, ACopyTakesTheSettingsNotThePlay) {
    auto& hum = Source("Hum", "hum");
    hum.loop = true;
    hum.volume = 0.5f;
    hum.Play();
    SceneObject& copy = engine.Clone(hum.Object());
    auto* twin = copy.Get<SoundSource>();
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->clip, "hum");
    EXPECT_FLOAT_EQ(twin->volume, 0.5f);
    EXPECT_FALSE(twin->IsPlaying());
    EXPECT_EQ(twin->PlayCount(), 0u);
    engine.Destroy(copy);
    Step(1);
    EXPECT_TRUE(hum.IsPlaying());
    EXPECT_EQ(mixer.VoiceCount(), 1u);  // the copy's end did not stop the original
}

// Each source plays twice but its reason is logged once. "../hum" is refused for its form,
// although a clip named "hum" exists. The plays count even though none of them gets a voice in the
// mixer.
TEST_F(HeardSourceTest, AMissingClipIsLoggedOnceAndThePlaysAreStillCounted) {
    auto& odd = Source("Odd", "no_such_clip");
    auto& bad = Source("Bad", "../hum");
    for (int i = 0; i < 2; ++i) {
        odd.Play();
        bad.Play();
    }
    EXPECT_EQ(Log::Count("no sound clip \"no_such_clip\": cannot open"), 1u);
    EXPECT_EQ(Log::Count("no sound clip \"../hum\": not a plain clip name"), 1u);
    EXPECT_EQ(odd.PlayCount(), 2u);
    EXPECT_EQ(mixer.VoiceCount(), 0u);
}

}  // namespace
