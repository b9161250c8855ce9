// klo's sound from the command line: a mini-game round in virtual time written with
// --audio-out and checked against the clips that were played, --mute, and a real-time run
// without a sound device.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "AudioTestSupport.h"
#include "app/HostProgram.h"
#include "platform/audio/SoundSource.h"
#include "platform/engine/Log.h"
#include "support/FreshRunContext.h"

namespace {

namespace fs = std::filesystem;
constexpr double kRate = kSoundSampleRate;
constexpr std::size_t kFrameSamples = kSoundSampleRate / 60;

// Placing the field, starting, and a shot that scores; `before` runs before all that.
std::string GoalScript(const std::string& before = "") {
    return before +
           "3 touch down 540 960\n"
           "3.05 touch up 540 960\n"
           "3.6 tap Canvas/StartButton\n"
           "4.2 device turn -1.8 12.5 0.5\n"  // the phone turned to the goal's left corner
           "5.2 touch down 540 100\n"
           "6.3 touch up 540 100\n"
           "11 quit\n";
}

struct Played {
    std::string clip;
    const void* source = nullptr;  // a restart of the same source ends its earlier play
    double at = 0;
    float gain = 1;
    bool loop = false;
};

// One klo run, with every play (its clip, time and level, read from the scene as it happens)
// and the time of every goal.
struct KloRun {
    std::vector<Played> plays;
    std::map<const SoundSource*, std::uint32_t> counts;
    std::vector<double> goals;
    int code = -1;

    KloRun(const std::string& script, std::vector<std::string> args) {
        const auto file = AudioTempFile("klo.script");
        std::ofstream(file) << script;
        args.insert(args.begin(), {"klo", "--scene", "MiniGame", "--platform", "android",
                                   "--headless", "--virtual-time", "--script", file.string()});
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        HostOptions options;
        if (auto exit = ParseHostOptions(static_cast<int>(argv.size()), argv.data(), options)) {
            code = *exit;
            return;
        }
        FreshRunContext run;
        Registration sink = Log::AddSink([this](const LogLine& line) { Note(line.text); });
        code = RunHost(options);
        sink.Reset();
        fs::remove(file);
    }

    void Note(const std::string& text) {
        Engine* engine = RunContext::Current().RunningEngine();
        if (!engine) {
            return;
        }
        const double now = engine->Time().realTime;
        if (text.starts_with("Current score")) {
            goals.push_back(now);
        }
        if (!text.starts_with("sound ") || text.ends_with("(muted)")) {
            return;
        }
        Played p{text.substr(6), nullptr, now};
        // The source that logged is the one whose play count moved: several may share a clip.
        for (SoundSource* s : engine->FindAll<SoundSource>()) {
            if (s->clip == p.clip && counts[s] != s->PlayCount()) {
                counts[s] = s->PlayCount();
                p.source = s;
                p.gain = s->volume;
                p.loop = s->loop;
            }
        }
        plays.push_back(p);
    }
};

// What the mix must be: every played clip from the sample of its frame at its level, a
// restart of the same source ending its earlier play.
std::vector<float> Expected(const std::vector<Played>& plays, std::size_t length, SoundClips& clips,
                            const std::string& leaveOut = "") {
    std::vector<float> mix(length, 0.0f);
    for (std::size_t p = 0; p < plays.size(); ++p) {
        if (plays[p].clip == leaveOut) {
            continue;
        }
        auto clip = clips.Get(plays[p].clip);
        EXPECT_NE(clip, nullptr) << plays[p].clip;
        if (!clip) {
            continue;
        }
        const auto start = static_cast<std::size_t>(std::llround(plays[p].at * kRate));
        std::size_t end = length;
        for (std::size_t q = p + 1; q < plays.size(); ++q) {
            if (plays[q].source == plays[p].source) {
                end = std::min(end, static_cast<std::size_t>(std::llround(plays[q].at * kRate)));
                break;
            }
        }
        const std::size_t n = clip->samples.size();
        for (std::size_t i = start; i < end && (plays[p].loop || i - start < n); ++i) {
            mix[i] += clip->samples[(i - start) % n] * plays[p].gain;
        }
    }
    return mix;
}

double Rms(const std::vector<float>& s, std::size_t from, std::size_t n) {
    double sum = 0;
    for (std::size_t i = from; i < from + n && i < s.size(); ++i) {
        sum += double(s[i]) * s[i];
    }
    return std::sqrt(sum / double(n));
}

TEST(KloAudio, AGoalsCheeringIsInTheMixFromTheGoalsFrameWithTheOtherSoundsMixedIn) {
    const auto wav = AudioTempFile("goal.wav");
    KloRun run(GoalScript(), {"--audio-out", wav.string()});
    ASSERT_EQ(run.code, 0);
    ASSERT_EQ(run.goals.size(), 1u) << "the scripted shot no longer scores";
    const auto mix = WavSamples(wav);
    ASSERT_NEAR(double(mix.size()) / kRate, 11, 0.05);  // the whole run

    // The mix holds exactly the clips played, the looping crowd included.
    SoundClips clips;
    const auto want = Expected(run.plays, mix.size(), clips);
    // Where the sum goes over the limiter's ceiling the mix is held under it, and it comes back
    // to the plain sum within a quarter of a second.
    std::size_t off = 0, limited = 0, over = 0;
    std::size_t heldUntil = 0;
    for (std::size_t i = 0; i < mix.size(); ++i) {
        if (std::abs(want[i]) > Mixer::kLimiterCeiling) {
            heldUntil = i + std::size_t(kRate / 4);
        }
        if (i < heldUntil) {
            ++limited;
            over += std::abs(int(mix[i])) > int(Pcm(Mixer::kLimiterCeiling)) + 1;
        } else {
            off += std::abs(int(mix[i]) - int(Pcm(want[i]))) > 1;
        }
    }
    EXPECT_EQ(off, 0u) << "samples that differ from the sum of the clips played";
    EXPECT_EQ(over, 0u) << "samples over the limiter's ceiling";
    EXPECT_LT(limited, std::size_t(kRate)) << "the limiter acts on moments, not the whole game";
    // The limiter keeps every sample of the game off full scale.
    EXPECT_LT(*std::max_element(mix.begin(), mix.end()), 32767);
    EXPECT_GT(*std::min_element(mix.begin(), mix.end()), -32767);

    // Taking away everything but the cheering leaves the cheering: a clip-long sounding span
    // that starts within one frame of the goal.
    std::vector<float> rest(mix.size());
    const auto others = Expected(run.plays, mix.size(), clips, "goal_cheering");
    for (std::size_t i = 0; i < mix.size(); ++i) {
        rest[i] = float(mix[i]) / 32768.0f - others[i];
    }
    const double silentBelow = 0.002;
    std::size_t first = 0;
    while (first < rest.size() && std::abs(rest[first]) < silentBelow) {
        ++first;
    }
    std::size_t last = rest.size() - 1;
    while (last > first && std::abs(rest[last]) < silentBelow) {
        --last;
    }
    const double goal = run.goals[0] * kRate;
    EXPECT_GE(double(first), goal - 1);
    EXPECT_LE(double(first), goal + kFrameSamples);
    const double cheering = clips.Get("goal_cheering")->Seconds();
    EXPECT_NEAR(double(last - first) / kRate, cheering, 0.1);
    for (std::size_t at = first; at + 4800 < last; at += 4800) {
        EXPECT_GT(Rms(rest, at, 4800), 0.01) << "a silent gap at " << double(at) / kRate << " s";
    }

    // A second run mixes the same samples.
    const auto again = AudioTempFile("goal-again.wav");
    KloRun second(GoalScript(), {"--audio-out", again.string()});
    EXPECT_EQ(WavSamples(again), mix);
    fs::remove(wav);
    fs::remove(again);
}

TEST(KloAudio, TheCrowdLoopsOnAndMutedSoundIsSilence) {
    const auto wav = AudioTempFile("crowd.wav");
    KloRun crowd("13 quit\n", {"--audio-out", wav.string()});
    ASSERT_EQ(crowd.code, 0);
    ASSERT_EQ(crowd.plays.size(), 1u);
    EXPECT_EQ(crowd.plays[0].clip, "crowd_ambience");
    const auto mix = WavSamples(wav);
    const auto period =
        static_cast<std::size_t>(SoundClips().Get("crowd_ambience")->Seconds() * kRate);
    // It starts once the device is found ready for AR, a few frames in.
    const auto start = static_cast<std::size_t>(std::llround(crowd.plays[0].at * kRate));
    EXPECT_LT(crowd.plays[0].at, 0.2);
    ASSERT_GT(mix.size(), start + 2 * period);
    EXPECT_EQ(std::count(mix.begin(), mix.begin() + std::ptrdiff_t(start), 0),
              std::ptrdiff_t(start));
    EXPECT_TRUE(std::equal(mix.begin() + std::ptrdiff_t(start + period), mix.end(),
                           mix.begin() + std::ptrdiff_t(start)))
        << "not repeating";
    EXPECT_GT(
        std::count_if(mix.begin(), mix.end(), [](std::int16_t s) { return std::abs(s) > 500; }),
        std::ptrdiff_t(period / 10));

    // The sound switch off, then a goal: the crowd is heard until the switch, then nothing is
    // (effects, crowd). With --mute nothing is heard at all.
    struct Case {
        const char* what;
        std::string script;
        std::vector<std::string> args;
        double silentFrom;  // seconds
    };
    const std::vector<Case> cases = {
        {"switched off", GoalScript("2.5 tap Canvas/SoundToggle\n"), {}, 2.5},
        {"--mute", GoalScript(), {"--mute"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto args = c.args;
        args.insert(args.end(), {"--audio-out", wav.string()});
        KloRun run(c.script, args);
        ASSERT_EQ(run.code, 0);
        ASSERT_EQ(run.goals.size(), 1u);
        const auto heard = WavSamples(wav);
        ASSERT_NEAR(double(heard.size()) / kRate, 11, 0.05);
        // The switch is taken at the next frame, and the crowd fades out over the mixer's 2 ms.
        const auto quiet = static_cast<std::size_t>(
            c.silentFrom > 0 ? (c.silentFrom + 2.0 / 60) * kRate + Mixer::kGainSlideSamples : 0);
        EXPECT_TRUE(
            std::equal(heard.begin(), heard.begin() + std::ptrdiff_t(quiet / 2), mix.begin()))
            << "the crowd before the switch";
        EXPECT_EQ(std::count(heard.begin() + std::ptrdiff_t(quiet), heard.end(), 0),
                  std::ptrdiff_t(heard.size() - quiet));
    }
    fs::remove(wav);
}

// In real time without a sound device: one line says why, the system's sound libraries say
// nothing, and --audio-out still gets the mix.
TEST(KloAudio, ARealTimeRunWithoutASoundDeviceSaysWhyOnceAndStillWritesTheMix) {
    struct Case {
        const char* what;
        const char* driver;  // empty: SDL's own choice
        const char* reason;
    };
    std::vector<Case> cases = {{"no such driver", "no_such_driver", "no_such_driver"}};
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const bool soundServer = runtime && (fs::exists(fs::path(runtime) / "pulse/native") ||
                                         fs::exists(fs::path(runtime) / "pipewire-0"));
    if (!fs::exists("/dev/snd") && !soundServer && !std::getenv("PULSE_SERVER")) {
        cases.push_back({"a machine without sound", "", "ALSA"});  // as in CI
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto out = AudioTempFile("stdout.txt");
        const auto err = AudioTempFile("stderr.txt");
        const auto wav = AudioTempFile("realtime.wav");
        std::string command = std::string(*c.driver ? "SDL_AUDIODRIVER=" : "") + c.driver +
                              " '" KLO_BINARY_DIR "/app/klo' --scene MiniGame --headless " +
                              "--frames 20 --audio-out '" + wav.string() + "' > '" + out.string() +
                              "' 2> '" + err.string() + "'";
        if (!*c.driver) {
            command = "env -u SDL_AUDIODRIVER " + command;
        }
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
        std::stringstream said;
        said << std::ifstream(out).rdbuf();
        std::stringstream complained;
        complained << std::ifstream(err).rdbuf();
        const std::string text = said.str();
        const auto line = text.find("no audio output: ");
        ASSERT_NE(line, std::string::npos) << text;
        EXPECT_EQ(text.find("no audio output", line + 1), std::string::npos) << "said twice";
        EXPECT_NE(text.find(c.reason, line), std::string::npos) << text;
        EXPECT_EQ(complained.str(), "");
        const auto mix = WavSamples(wav);
        EXPECT_GT(mix.size(), 0u);
        EXPECT_GT(std::count_if(mix.begin(), mix.end(), [](std::int16_t s) { return s != 0; }), 0);
        for (const auto& f : {out, err, wav}) {
            fs::remove(f);
        }
    }
}

}  // namespace
