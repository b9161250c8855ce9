// Sound on the main thread: starting a clip (against the log line every play writes anyway),
// and a frame with four clips playing (against the same scene with only the crowd looping, and
// the mixer alone against a silent mix).
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "host/DesktopSystem.h"
#include "minigame/MiniGameSoundSystem.h"
#include "platform/audio/SoundSource.h"
#include "platform/engine/Log.h"

namespace {

// One launched mini-game that the benchmarks share. The constructor steps 30 frames before it
// looks for the crowd sound and fails if that is not playing, since the crowd-only frame is the
// baseline that four clips are compared with.
struct MiniGameRun {
    DesktopSystem system{/*virtualTime=*/true};
    MiniGameSoundSystem* sound = nullptr;
    MiniGameRun() {
        system.Launch("MiniGame");
        system.StepFrames(30);
        sound = system.engine.FindFirst<MiniGameSoundSystem>();
        if (!sound || !sound->CrowdAmbience || !sound->CrowdAmbience->IsPlaying()) {
            BenchFail("the mini-game's crowd is not playing");
        }
    }
    // Three more sources looping with the crowd.
    void PlayFour(bool on) {
        // The loop flag is set before Play so that no clip runs out while frames are being timed.
        for (SoundSource* s : {sound->GoalCheering.Get(), sound->GameOverTribute.Get(),
                               sound->FieldScaleWhoosh.Get()}) {
            s->loop = on;
            on ? s->Play() : s->Stop();
        }
        // Three sources here plus the crowd make 4; a missing or extra voice would skew the
        // comparison.
        if (on && system.mixer.VoiceCount() != 4) {
            BenchFail("four clips are not playing");
        }
    }
};

// Built on the first call and kept until exit, so sources left playing by one benchmark would
// still sound in the next; PlayClip and Frame therefore stop theirs.
MiniGameRun& Run() {
    static MiniGameRun run;
    return run;
}

void PlayClip(benchmark::State& state) {
    SoundSource& cheer = *Run().sound->GoalCheering;
    for (auto _ : state) {
        cheer.Play();  // a playing clip restarts
        // Keeps the log from growing with the iteration count. WriteLogLine clears too, so both
        // sides of the ratio carry that cost.
        Log::Clear();
    }
    cheer.Stop();
}

void WriteLogLine(benchmark::State& state) {
    for (auto _ : state) {
        Log::Info("sound goal_cheering");
        Log::Clear();
    }
}

void Frame(benchmark::State& state, bool four) {
    // Passing false also stops the three extra sources, so the crowd-only case does not depend on
    // which benchmark ran before.
    Run().PlayFour(four);
    for (auto _ : state) {
        Run().system.Step();
    }
    Run().PlayFour(false);
}

void Mix(benchmark::State& state, int voices) {
    Mixer mixer;
    std::vector<std::shared_ptr<const SoundClip>> clips;
    for (const char* name : {"goal_cheering", "game_over", "field_whoosh", "crowd_ambience"}) {
        clips.push_back(Run().system.soundClips.Get(name));
    }
    // Indexes the four clips above, so voices must stay within 0 to 4; with 0 nothing is started
    // and the mix is silent.
    for (int v = 0; v < voices; ++v) {
        mixer.Start(clips[v], 0, [] { return VoiceMix{0.5f, true}; });
    }
    double t = 0;
    for (auto _ : state) {
        // RenderUntil takes a running time, not a step: t grows by a sixtieth of a second, so 60
        // iterations cover about one second of sound.
        t += 1.0 / 60;
        mixer.RenderUntil(t);
    }
    benchmark::DoNotOptimize(mixer.RenderedSamples());
}

}  // namespace

int main(int argc, char** argv) {
    using benchmark::RegisterBenchmark;
    RegisterBenchmark("sound/play_clip", PlayClip);
    RegisterBenchmark("sound/log_line", WriteLogLine);
    RegisterBenchmark("frame/MiniGame/crowd_only", Frame, false)->Unit(benchmark::kMicrosecond);
    RegisterBenchmark("frame/MiniGame/four_clips", Frame, true)->Unit(benchmark::kMicrosecond);
    RegisterBenchmark("mix/frame/silent", Mix, 0)->Unit(benchmark::kMicrosecond);
    RegisterBenchmark("mix/frame/four_clips", Mix, 4)->Unit(benchmark::kMicrosecond);
    return RunBenchmarks(
        argc, argv,
        {{"starting a clip / its log line", "sound/play_clip", "sound/log_line"},
         // A mini-game frame is about 10 us without drawing, so three more clips' few
         // microseconds show as a large ratio of a small frame: no target (it is under 0.05 % of
         // a 60 Hz frame's 16.7 ms either way).
         {"MiniGame frame: four clips / the crowd alone", "frame/MiniGame/four_clips",
          "frame/MiniGame/crowd_only"},
         {"mixing a frame: four clips / silence", "mix/frame/four_clips", "mix/frame/silent"}});
}
