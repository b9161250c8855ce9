// The mixer: sums of clips, looping, start times to the sample, gain changes mid-play, the
// master mute, clamping, and rendering on the engine's clock.
#include "platform/audio/Mixer.h"

#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "support/SceneHarness.h"

namespace {

constexpr int kRate = kSoundSampleRate;

struct MixerRun {
    Mixer mixer;
    RecordingOutput out;
    MixerRun() { mixer.AddOutput(out); }
};

TEST(Mixer, TwoClipsAtOnceMixToTheirSumEachFromItsOwnStart) {
    MixerRun run;
    auto a = MakeClip("a", {0.1f, 0.2f, 0.3f, 0.4f});
    auto b = MakeClip("b", {-0.05f, 0.5f, 0.5f});
    run.mixer.Start(a, 0, [] { return VoiceMix{1.0f, false}; });
    run.mixer.Start(b, 2.0 / kRate, [] { return VoiceMix{0.5f, false}; });
    run.mixer.RenderUntil(8.0 / kRate);
    const std::vector<std::int16_t> want = {
        Pcm(0.1f), Pcm(0.2f), Pcm(0.3f - 0.025f), Pcm(0.4f + 0.25f), Pcm(0.25f), 0, 0, 0};
    EXPECT_EQ(run.out.samples, want);
    EXPECT_EQ(run.mixer.VoiceCount(), 0u);  // both ended
}

TEST(Mixer, ALoopedClipRepeatsUntilStopped) {
    MixerRun run;
    auto clip = MakeClip("loop", {0.1f, 0.2f, 0.3f});
    const VoiceId v = run.mixer.Start(clip, 0, [] { return VoiceMix{1.0f, true}; });
    run.mixer.RenderUntil(10.0 / kRate);
    for (std::size_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(run.out.samples[i], Pcm(clip->samples[i % 3]));
    }
    EXPECT_TRUE(run.mixer.IsSounding(v));
    run.mixer.Stop(v);
    run.mixer.RenderUntil(14.0 / kRate);
    EXPECT_EQ(std::vector<std::int16_t>(run.out.samples.begin() + 10, run.out.samples.end()),
              std::vector<std::int16_t>(4, 0));
    EXPECT_FALSE(run.mixer.IsSounding(v));
}

// The same voices rendered in blocks of any size give the same samples.
TEST(Mixer, TheMixDoesNotDependOnHowItIsCutIntoBlocks) {
    auto clip = MakeClip("c", {0.5f, -0.25f, 0.125f, 0.75f, -0.5f});
    std::vector<std::int16_t> reference;
    for (int step : {1, 3, 7, 800, 4800}) {
        SCOPED_TRACE(step);
        MixerRun run;
        run.mixer.Start(clip, 0.0005, [] { return VoiceMix{1.0f, true}; });
        run.mixer.Start(clip, 0.001, [] { return VoiceMix{0.5f, false}; });
        for (int at = step; at < 2000 + step; at += step) {
            run.mixer.RenderUntil(double(std::min(at, 2000)) / kRate);
        }
        ASSERT_EQ(run.out.samples.size(), 2000u);
        EXPECT_EQ(run.out.samples[23], 0);  // before the first start (sample 24)
        EXPECT_EQ(run.out.samples[24], Pcm(0.5f));
        if (reference.empty()) {
            reference = run.out.samples;
        }
        EXPECT_EQ(run.out.samples, reference);
    }
}

TEST(Mixer, AVoiceStartedBehindTheRenderedMixStartsAtOnce) {
    MixerRun run;
    run.mixer.RenderUntil(100.0 / kRate);
    run.mixer.Start(FlatClip("late", 4, 0.5f), 10.0 / kRate, [] { return VoiceMix{}; });
    run.mixer.RenderUntil(104.0 / kRate);
    EXPECT_EQ(std::vector<std::int16_t>(run.out.samples.begin() + 100, run.out.samples.end()),
              std::vector<std::int16_t>(4, Pcm(0.5f)));
}

// A gain change (a mute, a volume) applies from the next block, sliding over a few samples
// instead of clicking; an unmuted voice goes on where it is, it does not restart.
TEST(Mixer, AGainChangeMidPlaySlidesToItsLevelAndTheVoiceRunsOn) {
    MixerRun run;
    float gain = 1;
    auto clip = MakeClip("ramp", std::vector<float>(3000));
    for (std::size_t i = 0; i < clip->samples.size(); ++i) {
        clip->samples[i] = 0.5f * float((i % 100) + 1) / 100.0f;
    }
    run.mixer.Start(clip, 0, [&] { return VoiceMix{gain, false}; });
    run.mixer.RenderUntil(1000.0 / kRate);
    gain = 0;
    run.mixer.RenderUntil(2000.0 / kRate);
    gain = 1;
    run.mixer.RenderUntil(3000.0 / kRate);
    const auto& s = run.out.samples;
    EXPECT_EQ(s[999], Pcm(clip->samples[999]));
    EXPECT_GT(s[1000], 0);  // sliding down
    for (int i = 1000 + Mixer::kGainSlideSamples; i < 2000; ++i) {
        ASSERT_EQ(s[i], 0) << "sample " << i;
    }
    EXPECT_LT(s[2000], Pcm(clip->samples[2000]));  // sliding up
    for (int i = 2000 + Mixer::kGainSlideSamples; i < 3000; ++i) {
        ASSERT_EQ(s[i], Pcm(clip->samples[i])) << "sample " << i;
    }
}

TEST(Mixer, TheMasterMuteSilencesTheOutputsWhileVoicesRunOn) {
    MixerRun run;
    auto clip = FlatClip("flat", 1000, 0.25f);
    run.mixer.Start(clip, 0, [] { return VoiceMix{}; });
    run.mixer.SetMuted(true);
    run.mixer.RenderUntil(600.0 / kRate);
    run.mixer.SetMuted(false);
    run.mixer.RenderUntil(1200.0 / kRate);
    const auto& s = run.out.samples;
    EXPECT_EQ(std::count(s.begin(), s.begin() + 600, 0), 600);
    EXPECT_EQ(std::count(s.begin() + 600, s.begin() + 1000, Pcm(0.25f)), 400);
    EXPECT_EQ(std::count(s.begin() + 1000, s.end(), 0), 200);  // it ended on time
}

TEST(Mixer, ALoudSumIsLimitedUnderFullScaleNotWrappedAndTheGainComesBackSlowly) {
    MixerRun run;
    for (float level : {0.9f, 0.9f, -0.3f}) {
        run.mixer.Start(FlatClip("loud", 2, level), 0, [] { return VoiceMix{}; });
    }
    run.mixer.Start(FlatClip("low", 2, -0.9f), 2.0 / kRate, [] { return VoiceMix{}; });
    run.mixer.Start(FlatClip("low", 2, -0.9f), 2.0 / kRate, [] { return VoiceMix{}; });
    // Then a quiet level, first held down by the limiter and within 0.2 s nearly back as it is.
    run.mixer.Start(FlatClip("quiet", 9600, 0.5f), 4.0 / kRate, [] { return VoiceMix{}; });
    run.mixer.RenderUntil(9604.0 / kRate);
    const auto& s = run.out.samples;
    const auto ceiling = Pcm(Mixer::kLimiterCeiling);
    EXPECT_EQ(std::vector<std::int16_t>(s.begin(), s.begin() + 4),
              (std::vector<std::int16_t>{ceiling, ceiling, std::int16_t(-ceiling),
                                         std::int16_t(-ceiling)}));
    EXPECT_LT(s[4], Pcm(0.5f)) << "the gain is still down after the peak";
    EXPECT_GT(s[4], 0);
    EXPECT_GT(s.back(), Pcm(0.49f)) << "and has come back";
    EXPECT_LE(s.back(), Pcm(0.5f));
    for (std::size_t i = 5; i < s.size(); ++i) {
        ASSERT_GE(s[i], s[i - 1]) << "it comes back steadily, at " << i;
    }
}

// Installed in an engine, the mixer renders one frame's worth at every frame's start, on real
// time: the game's pause does not hold it, and a voice begins at its frame's time.
TEST(Mixer, InAnEngineItRendersOneFramesWorthPerFrameOnRealTime) {
    SceneHarness scene;
    Engine& engine = scene.engine;
    MixerRun run;
    run.mixer.Install(engine);
    ASSERT_EQ(Mixer::Of(engine), &run.mixer);
    engine.Step();
    engine.SetTimeScale(0);
    scene.Step(3);
    EXPECT_EQ(run.out.blocks, (std::vector<std::size_t>{800, 800, 800}));
    run.mixer.Start(FlatClip("tick", 10, 0.5f), engine.Time().realTime, [] { return VoiceMix{}; });
    scene.Step();
    EXPECT_EQ(run.out.samples[2400], Pcm(0.5f));
    EXPECT_EQ(run.out.samples[2399], 0);
    run.mixer.Uninstall();
    EXPECT_EQ(Mixer::Of(engine), nullptr);
}

TEST(Mixer, AVoiceStoppedOrStartedAtAFramesStartChangesTheMixFromThatFramesTimeOn) {
    // A collision in the physics step runs before the mixer's own render of the frame.
    SceneHarness scene;
    Engine& engine = scene.engine;
    MixerRun run;
    VoiceId held = 0;
    int frame = 0;
    const Registration hook = engine.AddFrameStartHook([&] {
        if (++frame == 3) {
            run.mixer.Stop(held);
            run.mixer.Start(FlatClip("next", 2000, 0.25f), engine.Time().realTime,
                            [] { return VoiceMix{}; });
        }
    });
    run.mixer.Install(engine);
    engine.Step();  // frame 1, at 0 s
    held = run.mixer.Start(FlatClip("held", 100000, 0.5f), 0, [] { return VoiceMix{}; });
    scene.Step(3);
    // Frame 3 starts at 2/60 s, sample 1600: the held clip sounds up to it, the next from it.
    EXPECT_EQ(run.out.samples[1599], Pcm(0.5f));
    EXPECT_EQ(run.out.samples[1600], Pcm(0.25f));
}

}  // namespace
