// The mini-game played fairly, in the real scene with real physics: what counts as a goal, the
// keeper's saves over many shots, shots going where the player aims, a reset over the floor, the
// shadows, and the sound of the bounces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <glm/gtc/constants.hpp>
#include <string>
#include <vector>

#include "MiniGameRun.h"
#include "minigame/GoalKeeperMove.h"
#include "minigame/GoalNet.h"
#include "minigame/ShootingModule.h"
#include "platform/audio/WavFile.h"
#include "platform/engine/Log.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "support/ScreenProbe.h"
#include "support/TempFolder.h"

namespace {

// The goal in the content's axes: its line's middle at z 1.8 and 2 cm wide, the posts' inner
// faces at x +-0.18, the bar's underside at 0.24 m, the back net 0.13 m behind the line's middle.
constexpr float kLine = 1.8f;
constexpr float kLineBack = kLine + 0.01f;
constexpr float kPostInside = 0.18f;
constexpr float kBar = 0.24f;
constexpr float kBackNet = kLine + 0.13f;
constexpr float kRadius = 0.19f * 0.12f / 2;  // the ball's

// The goals the run's net counts from now on.
struct Goals {
    explicit Goals(MiniGameRun& run) {
        GoalNet* net = run.engine().FindFirst<GoalNet>();
        EXPECT_NE(net, nullptr);
        if (net) {
            net->GoalScored.Add([this, &run] {
                ++count;
                at.push_back(run.engine().Time().realTime);
            });
        }
    }
    Goals(const Goals&) = delete;
    Goals& operator=(const Goals&) = delete;
    int count = 0;
    std::vector<double> at;  // run times
};

// The field placed straight ahead of the start pose, no game started: the keeper stands still
// in the middle of his goal.
void Place(MiniGameRun& run) {
    ASSERT_TRUE(run.system.StepUntil([&] { return run.FloorTracked(); }, 300));
    run.Hold(0);
    run.Touch(540, 960);
    ASSERT_TRUE(run.Content()->ActiveInHierarchy());
}

TEST(MiniGameFairPlay, AGoalIsTheWholeBallOverTheLineBetweenThePostsAndUnderTheBar) {
    // Each case throws balls (the scene's own) at points of the content, in the content's axes.
    struct Throw {
        double at;  // seconds after the case starts
        glm::vec3 from, velocity;
    };
    struct Case {
        const char* name;
        std::vector<Throw> balls;
        int goals;
        // What became of the first ball: where it lies after 5 s; the deepest it got; whether
        // something turned it sideways (its x speed changed sign).
        std::function<void(const glm::vec3& rest, float deepest, bool turned)> check;
    };
    const auto inGoal = [](const glm::vec3& p) {
        return p.z - kRadius >= kLineBack - 1e-3f && p.z < kBackNet &&
               std::abs(p.x) < kPostInside && p.y < kBar;
    };
    const Case cases[] = {
        {"a roller that stops on the line",
         {{0, {0.1f, kRadius, 1.3f}, {0, 0, 1.24f}}},
         0,
         [](const glm::vec3& rest, float, bool) {
             EXPECT_GT(rest.z + kRadius, kLineBack) << "part of it is over";
             EXPECT_LT(rest.z - kRadius, kLineBack) << "not all of it";
         }},
        {"a roller just wholly over",
         {{0, {0.1f, kRadius, 1.3f}, {0, 0, 1.28f}}},
         1,
         [&](const glm::vec3& rest, float, bool) { EXPECT_TRUE(inGoal(rest)); }},
        {"a hard shot goes on into the net and rests in it",
         {{0, {0.12f, 0.08f, 0.8f}, {0, 0.4f, 9}}},
         1,
         [&](const glm::vec3& rest, float deepest, bool) {
             EXPECT_GT(deepest + kRadius, kBackNet - 0.01f) << "it reached the back net";
             EXPECT_TRUE(inGoal(rest)) << rest.x << " " << rest.y << " " << rest.z;
         }},
        {"in off the post",
         {{0, {0.12f, 0.08f, 1.0f}, {0.55f, 0.3f, 8}}},
         1,
         [&](const glm::vec3& rest, float, bool turned) {
             EXPECT_TRUE(turned) << "it glanced off the post";
             EXPECT_TRUE(inGoal(rest)) << rest.x << " " << rest.y << " " << rest.z;
         }},
        {"a quick goal after a slow one",
         {{0, {-0.1f, kRadius, 1.3f}, {0, 0, 1.3f}}, {1.2, {0.12f, 0.08f, 1.0f}, {0, 0.3f, 8}}},
         2,
         [&](const glm::vec3& rest, float, bool) { EXPECT_TRUE(inGoal(rest)); }},
        {"over the bar onto the roof of the net",
         {{0, {0.05f, 0.35f, 1.5f}, {0, 0.2f, 1.2f}}},
         0,
         [&](const glm::vec3& rest, float, bool) { EXPECT_FALSE(inGoal(rest)); }},
        {"from beside the goal into the side net",
         {{0, {0.6f, 0.1f, 1.9f}, {-5, 0.3f, 0.3f}}},
         0,
         [&](const glm::vec3& rest, float, bool) {
             EXPECT_FALSE(inGoal(rest));
             EXPECT_GT(rest.x, kPostInside) << "it stayed outside the side net";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MiniGameRun run;
        Place(run);
        Goals goals(run);
        const double start = run.engine().Time().realTime;
        std::vector<SceneObject*> balls;
        std::vector<double> crossed(c.balls.size(), -1);
        float deepest = -10;
        bool turned = false;
        for (int frame = 0; frame < 300; ++frame) {
            const double now = run.engine().Time().realTime - start;
            for (std::size_t i = balls.size(); i < c.balls.size() && c.balls[i].at <= now; ++i) {
                balls.push_back(&run.Throw(c.balls[i].from, c.balls[i].velocity));
            }
            run.system.Step();
            for (std::size_t i = 0; i < balls.size(); ++i) {
                const glm::vec3 p = run.InContent(balls[i]->WorldPosition());
                if (crossed[i] < 0 && inGoal(p)) {
                    crossed[i] = run.engine().Time().realTime;
                }
                if (i == 0) {
                    deepest = std::max(deepest, p.z);
                    const glm::vec3 v = glm::vec3(glm::inverse(run.Content()->WorldMatrix()) *
                                                  glm::vec4(balls[i]->Get<Body>()->Velocity(), 0));
                    turned = turned || (c.balls[0].velocity.x > 0 && v.x < -0.05f) ||
                             (c.balls[0].velocity.x < 0 && v.x > 0.05f);
                }
            }
        }
        EXPECT_EQ(goals.count, c.goals);
        // Each goal counts in the frame its ball is wholly in, the quick one too.
        for (std::size_t g = 0; g < goals.at.size() && g < crossed.size(); ++g) {
            EXPECT_NEAR(goals.at[g], crossed[g], 1e-9) << "goal " << g;
        }
        c.check(run.InContent(balls.front()->WorldPosition()), deepest, turned);
    }
}

TEST(MiniGameFairPlay, ACarriedBallNeverScores) {
    MiniGameRun run;
    Place(run);
    Goals goals(run);
    run.Tap("Canvas/StartButton");
    HandBall* ball = run.LoadedBall();
    ASSERT_NE(ball, nullptr);
    // The phone lowered to the goal and pushed in, so that the ball it holds lies in the goal.
    SceneObject* camera = run.Find("SessionOrigin/CameraManager");
    ASSERT_NE(camera, nullptr);
    run.AimAt({0.0f, 0.1f, 3.0f}, glm::vec3(run.OnContent({0.0f, 0.1f, 1.0f})));
    const glm::vec3 offset = ball->Object().WorldPosition() - camera->WorldPosition();
    const glm::vec3 inside = run.OnContent({0.05f, 0.1f, kLine + 0.07f});
    run.system.ar->SetDevicePose(inside - offset, run.system.ar->RestingYaw(),
                                 run.system.ar->RestingPitchDown());
    run.system.StepSeconds(1);
    const glm::vec3 p = run.InContent(ball->Object().WorldPosition());
    ASSERT_NEAR(p.z, kLine + 0.07f, 0.02f) << "the held ball is in the goal";
    ASSERT_LT(std::abs(p.x), kPostInside);
    EXPECT_EQ(goals.count, 0);
    EXPECT_EQ(run.Text("Canvas/IngameUI/GamePanel/ScoreText"), "00");
}

// A shot as a player makes it: the phone held at `position` looking at a point of the goal, the
// ball pressed where it shows and let go after `hold` seconds. Whether it scored, once the next
// ball is loaded.
bool ShotScores(MiniGameRun& run, Goals& goals, glm::vec3 aim, double hold,
                glm::vec3 position = {0, 1.4f, 0}) {
    run.AimAt(aim, position);
    const int before = goals.count;
    HandBall* ball = run.LoadedBall();
    EXPECT_NE(ball, nullptr);
    if (!ball) {
        return false;
    }
    run.system.input.TouchDown(0, kBallX, kBallY);
    run.system.StepSeconds(hold);
    run.system.input.TouchUp(0, kBallX, kBallY);
    run.system.StepSeconds(ShootingModule::kNextBallSeconds + 0.05);
    return goals.count > before;
}

struct Rate {
    int goals = 0, shots = 0;
    int Percent() const { return shots ? 100 * goals / shots : 0; }
};

TEST(MiniGameFairPlay, TheKeeperSavesMostShotsAtHimAndFewNearThePostsButNeverAll) {
    constexpr int kShots = 10;  // per aim and strength
    // Across the mouth at a third of its height: a ball's width inside each post, between the
    // post and the keeper, at his gloves, at his body.
    const float width = 2 * kRadius;
    const std::vector<float> aims = {
        -(kPostInside - 1.5f * width), -0.11f, -0.06f, 0.0f, 0.06f, 0.11f,
        kPostInside - 1.5f * width};
    struct Strength {
        const char* name;
        double hold;
    };
    const Strength strengths[] = {{"full", 1.1}, {"medium", 0.7}};
    std::vector<std::vector<Rate>> table(std::size(strengths), std::vector<Rate>(aims.size()));
    MiniGameRun run;
    Place(run);
    Goals goals(run);
    for (std::size_t s = 0; s < std::size(strengths); ++s) {
        for (std::size_t a = 0; a < aims.size(); ++a) {
            for (int shot = 0; shot < kShots; ++shot) {
                if (!run.Active("Canvas/IngameUI")) {
                    // A new game every five balls.
                    if (run.Active("Canvas/GameOverPanel")) {
                        run.Tap("Canvas/GameOverPanel/ReplayButton");
                    } else {
                        run.Tap("Canvas/StartButton");
                    }
                }
                Rate& rate = table[s][a];
                rate.goals += ShotScores(run, goals, {aims[a], 0.08f, kLine}, strengths[s].hold);
                rate.shots += 1;
            }
        }
    }
    std::string report = "goals in " + std::to_string(kShots) + " shots by aim (x, m):\n";
    for (std::size_t s = 0; s < std::size(strengths); ++s) {
        report += std::string(strengths[s].name) + ":";
        for (std::size_t a = 0; a < aims.size(); ++a) {
            char cell[48];
            std::snprintf(cell, sizeof cell, "  %+.3f %d%%", static_cast<double>(aims[a]),
                          table[s][a].Percent());
            report += cell;
        }
        report += "\n";
    }
    std::printf("%s", report.c_str());
    RecordProperty("SaveTable", report);
    const Rate& body = table[0][3];
    EXPECT_LE(body.Percent(), 40) << report;
    EXPECT_GE(table[0].front().Percent(), 50) << report;
    EXPECT_GE(table[0].back().Percent(), 50) << report;
    for (const auto& row : table) {
        for (const Rate& rate : row) {
            EXPECT_LT(rate.goals, rate.shots) << report;
        }
    }
}

// Where the goal shows on the screen: the box round its posts and bar.
ScreenRect GoalOnScreen(MiniGameRun& run) {
    const Camera* camera = Camera::Main(run.engine());
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    for (float x : {-0.2f, 0.2f}) {
        for (float y : {0.0f, 0.26f}) {
            const auto p = camera->WorldToScreenPoint(run.OnContent({x, y, kLine}));
            if (p) {
                left = std::min(left, p->x);
                right = std::max(right, p->x);
                bottom = std::min(bottom, p->y);
                top = std::max(top, p->y);
            }
        }
    }
    return {left, bottom, right - left, top - bottom};
}

bool Overlap(const ScreenRect& a, const ScreenRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

TEST(MiniGameFairPlay, AShotGoesWhereTheMiddleOfTheViewShowsAndTheBoardLeavesTheGoalInSight) {
    struct Case {
        const char* name;
        glm::vec3 from;  // where the phone is held, in the content's axes
        double hold;
    };
    const Case cases[] = {
        {"a full shot from where the field was placed", {0, 1.4f, -2.4f}, 1.1},
        {"a medium shot from there", {0, 1.4f, -2.4f}, 0.7},
        {"a full shot from the 9-metre line", {0.3f, 1.2f, 0.6f}, 1.1},
        {"a medium shot from there", {0.3f, 1.2f, 0.6f}, 0.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MiniGameRun run;
        Place(run);
        Goals goals(run);
        // The board shows over the top of the screen, away from the goal where it stands after
        // placing, and where it stands centred.
        const ScreenRect board = run.Find("Canvas/IngameUI/GamePanel")->Get<UiRect>()->WorldRect();
        run.Tap("Canvas/StartButton");
        run.Hold(0);
        EXPECT_FALSE(Overlap(GoalOnScreen(run), board)) << GoalOnScreen(run) << " " << board;
        // An open goal: the keeper steps aside for this.
        for (auto* keeper : run.engine().FindAll<GoalKeeperMove>()) {
            keeper->Object().SetActive(false);
        }
        const glm::vec3 middle{0.0f, 0.12f, kLine};
        ASSERT_TRUE(ShotScores(run, goals, middle, c.hold, run.OnContent(c.from)));
        const ScreenRect goal = GoalOnScreen(run);
        EXPECT_FALSE(Overlap(goal, board)) << goal << " " << board;
        EXPECT_NEAR(goal.Centre().x, 540, 60);
        EXPECT_NEAR(goal.Centre().y, 960, 60);
    }
}

TEST(MiniGameFairPlay, ResetOverTheFloorTakesTheFieldAwayAndOnlyTheNextTouchPlacesIt) {
    MiniGameRun run;
    Place(run);
    ASSERT_TRUE(run.Active("Canvas/ResetButton"));
    const ScreenRect reset = run.Find("Canvas/ResetButton")->Get<UiRect>()->WorldRect();
    // The floor is under the button: a touch there would place the field.
    run.AimAt({0, 0, 0.6f});
    run.Touch(reset.Centre().x, reset.Centre().y);
    run.system.StepFrames(10);
    EXPECT_FALSE(run.Content()->ActiveInHierarchy()) << "the reset is not undone at once";
    EXPECT_EQ(Log::Count("anchor removed"), 1u);
    EXPECT_EQ(Log::Count("anchor placed"), 1u);
    // A finger that comes down on a control and slides off it onto the floor places nothing.
    const ScreenRect toggle = run.Find("Canvas/SoundToggle")->Get<UiRect>()->WorldRect();
    run.system.input.TouchDown(0, toggle.Centre().x, toggle.Centre().y);
    run.system.Step();
    run.system.input.TouchMove(0, 540, 960);
    run.system.StepFrames(5);
    run.system.input.TouchUp(0, 540, 960);
    run.system.Step();
    EXPECT_FALSE(run.Content()->ActiveInHierarchy());
    run.Touch(540, 960);
    EXPECT_TRUE(run.Content()->ActiveInHierarchy());
    EXPECT_EQ(Log::Count("anchor placed"), 2u);
}

TEST(MiniGameFairPlay, ABallInTheAirCastsASoftShadowOnTheCourtRightUnderIt) {
    MiniGameRun run;
    Place(run);
    run.AimAt({0, 0, 0.6f}, glm::vec3(run.OnContent({0, 1.0f, -0.6f})));
    const Camera* camera = Camera::Main(run.engine());
    const auto at = [&](glm::vec3 local) {
        const auto p = camera->WorldToScreenPoint(run.OnContent(local));
        EXPECT_TRUE(p.has_value());
        return p ? glm::ivec2(*p) : glm::ivec2(0);
    };
    const auto region = [](glm::ivec2 c, int half) {
        return ScreenRect{float(c.x - half), float(c.y - half), float(2 * half), float(2 * half)};
    };
    const ScreenProbe before(run.engine());
    ASSERT_TRUE(before.Ready());
    const Rgba court = before.Mean(region(at({0.3f, 0, 0.6f}), 4));
    struct Case {
        float height;  // of the ball's middle over the court
        bool dark;
    };
    for (const Case c : {Case{0.05f, true}, Case{0.3f, true}, Case{1.5f, false}}) {
        SCOPED_TRACE("at " + std::to_string(c.height) + " m");
        SceneObject& ball = run.Throw({0.3f, c.height, 0.6f}, {0, 0, 0});
        ball.Get<Body>()->useGravity = false;
        run.system.StepFrames(2);
        const ScreenProbe screen(run.engine());
        ASSERT_TRUE(screen.Ready());
        const Rgba under = screen.Mean(region(at({0.3f, 0, 0.6f}), 3));
        const Rgba aside = screen.Mean(region(at({0.3f + 0.12f, 0, 0.6f}), 3));
        EXPECT_TRUE(ColourNear(aside, court, 8)) << "the court beside the shadow";
        if (c.dark) {
            EXPECT_LT(under.g + 20, court.g) << under << " under the ball, the court " << court;
            // Soft: its edge is lighter than its middle.
            const Rgba edge =
                screen.Mean(region(at({0.3f + 0.011f + 0.3f * c.height * 0.011f, 0, 0.6f}), 1));
            EXPECT_GT(edge.g, under.g) << edge;
        } else {
            EXPECT_TRUE(ColourNear(under, court, 8)) << "too high to shade the court";
        }
        run.engine().Destroy(ball);
        run.system.Step();
    }
}

// The field's sound of a ball dropped onto the court, as the mix writes it into a WAV file:
// its loudest sample in the 0.1 s after each bounce heard, and the bounce speeds told.
TEST(MiniGameFairPlay, ABounceSoundsAsHardAsItHitsAndAQuietOneIsSilentInTheMix) {
    TempFolder folder;
    MiniGameRun run;
    Place(run);
    run.Sound().CrowdAmbience->volume = 0;  // to hear the ball alone
    WavFileOutput wav;
    ASSERT_TRUE(wav.Open(folder / "bounce.wav").Ok());
    run.system.mixer.AddOutput(wav);
    const double start = run.engine().Time().realTime;
    std::vector<double> heard;  // run times of the field sounds
    std::vector<float> volumes;
    Registration sink = Log::AddSink([&](const LogLine& line) {
        if (line.text == "sound ball_field") {
            heard.push_back(run.engine().Time().realTime);
            volumes.push_back(run.Sound().BallCollidesWithField->volume);
        }
    });
    // Dropped from 0.4 m: it bounces lower and lower and settles; then one laid 2 mm over the
    // court, which touches it too softly to be heard.
    SceneObject& dropped = run.Throw({-0.3f, 0.4f, 0.6f}, {0, 0, 0});
    run.system.StepSeconds(3);
    const std::size_t loud = heard.size();
    const double quietFrom = run.engine().Time().realTime;
    run.engine().Destroy(dropped);
    run.Throw({0.3f, kRadius + 0.002f, 0.6f}, {0, 0, 0});
    run.system.StepSeconds(1);
    sink.Reset();
    run.system.mixer.RemoveOutput(wav);
    ASSERT_TRUE(wav.Close());
    const platform::Result<WavData> mix = ReadWavFile(folder / "bounce.wav");
    ASSERT_TRUE(mix.Ok());
    const auto peak = [&](double from, double seconds) {
        float most = 0;
        const auto first = static_cast<std::size_t>((from - start) * kSoundSampleRate);
        const auto n = static_cast<std::size_t>(seconds * kSoundSampleRate);
        for (std::size_t i = first; i < first + n && i < mix->samples.size(); ++i) {
            most = std::max(most, std::abs(mix->samples[i]));
        }
        return most;
    };
    ASSERT_GE(loud, 3u) << "a few bounces are heard";
    EXPECT_LE(loud, 12u);
    for (std::size_t i = 1; i < loud; ++i) {
        EXPECT_GT(heard[i] - heard[i - 1], 1.5 / 60) << "one sound per bounce, at " << i;
        EXPECT_LE(volumes[i], volumes[i - 1] + 1e-6f) << "each bounce softer, at " << i;
    }
    EXPECT_GT(peak(heard[0], 0.1), 2 * peak(heard[loud - 1], 0.1)) << "the first is the loudest";
    EXPECT_EQ(peak(heard[loud - 1] + 0.5, quietFrom - heard[loud - 1] - 0.5), 0.0f)
        << "settling on the court is silent";
    EXPECT_EQ(heard.size(), loud) << "the soft touch played no sound";
    EXPECT_EQ(peak(quietFrom, 1), 0.0f) << "and the mix stayed silent";
}

// The court's lines in the content's axes: each stripe's two ends on the floor.
struct Stripe {
    std::string name;
    glm::vec2 a, b;  // x and z
};
void Stripes(const SceneObject& line, const std::string& name, std::vector<Stripe>& out) {
    WalkTree(line, [&](const SceneObject& object) {
        if (object.Get<RenderedSurface>()) {
            const glm::vec3 half = object.localRotation * glm::vec3(0, 0, object.localScale.z / 2);
            const glm::vec3 c = object.localPosition;
            out.push_back({name, {c.x - half.x, c.z - half.z}, {c.x + half.x, c.z + half.z}});
        }
    });
}

TEST(MiniGameFairPlay, TheCourtIsMarkedAtTheGoalsScaleInsideItsSidesWithNothingBehindTheGoal) {
    MiniGameRun run;
    Place(run);
    SceneObject* markings = run.Content()->Find("Markings");
    ASSERT_NE(markings, nullptr);
    std::vector<Stripe> stripes;
    for (const auto& line : markings->Children()) {
        Stripes(*line, line->Name(), stripes);
    }
    // The goal is 15 % of the court's width, as a real one is: 3 m of 20.
    const float scale = 2 * kPostInside / 3.0f;
    EXPECT_NEAR(2 * kPostInside / 2.4f, 0.15f, 1e-4f);
    const auto fromPosts = [&](glm::vec2 p) {
        // How far a point lies from the goal: from the nearer post, or straight out in front.
        return std::abs(p.x) <= kPostInside
                   ? kLine - p.y
                   : glm::length(p - glm::vec2(std::copysign(kPostInside, p.x), kLine));
    };
    struct Arc {
        const char* name;
        float metres;
        bool dashed;
        bool cut;  // reaches the side lines
    };
    for (const Arc arc :
         {Arc{"GoalAreaLine", 6, false, false}, Arc{"FreeThrowLine", 9, true, true}}) {
        SCOPED_TRACE(arc.name);
        float widest = 0, length = 0, maxZ = -10;
        int pieces = 0;
        for (const Stripe& s : stripes) {
            if (s.name != arc.name) {
                continue;
            }
            ++pieces;
            length += glm::length(s.b - s.a);
            for (glm::vec2 p : {s.a, s.b}) {
                EXPECT_NEAR(fromPosts(p), arc.metres * scale, 0.012f) << p.x << " " << p.y;
                widest = std::max(widest, std::abs(p.x));
                maxZ = std::max(maxZ, p.y);
            }
        }
        ASSERT_GT(pieces, 10);
        if (arc.cut) {
            EXPECT_NEAR(widest, 1.18f, 0.01f) << "cut at the side lines";
            EXPECT_LT(maxZ, kLine - 0.05f) << "it never reaches the goal line";
        } else {
            EXPECT_NEAR(maxZ, kLine, 0.012f) << "it meets the goal line";
            EXPECT_NEAR(widest, kPostInside + arc.metres * scale, 0.012f);
        }
        // A dashed line is drawn for about half its length, a solid one all of it.
        const float reach = arc.cut ? std::asin((1.18f - kPostInside) / (arc.metres * scale))
                                    : glm::half_pi<float>();
        const float whole = 2 * arc.metres * scale * reach + 2 * kPostInside;
        if (arc.dashed) {
            EXPECT_NEAR(length / whole, 0.5f, 0.1f);
        } else {
            EXPECT_GE(length / whole, 0.98f);
        }
    }
    int seven = 0;
    for (const Stripe& s : stripes) {
        SCOPED_TRACE(s.name);
        for (glm::vec2 p : {s.a, s.b}) {
            EXPECT_LE(std::abs(p.x), 1.2f + 1e-4f) << "inside the court's sides";
            EXPECT_LE(p.y, kLineBack + 1e-4f) << "nothing behind the goal line";
        }
        if (s.name == "SevenMetreMark") {
            ++seven;
            EXPECT_NEAR((s.a.y + s.b.y) / 2, kLine - 7 * scale, 1e-3f);
            EXPECT_NEAR(glm::length(s.b - s.a), 1 * scale, 1e-3f);
        }
    }
    EXPECT_EQ(seven, 1);
    EXPECT_NEAR(run.Content()->Find("FieldSurface")->localScale.x, 2.4f, 1e-5f)
        << "the court keeps its size";
    EXPECT_NEAR(run.Content()->Find("FieldSurface")->localScale.z, 3.6f, 1e-5f);
}

TEST(MiniGameFairPlay, TheTwoHintsNeverShowAtOnceAndTheCrowdOnlyPlaysWhereArWorks) {
    {
        MiniGameRun run;
        const auto shown = [&](const char* hint) {
            const SceneObject* o = run.Find(hint);
            const TextLabel* label = o ? o->Get<TextLabel>() : nullptr;
            return label && o->ActiveInHierarchy() && label->colour.a > 0;
        };
        int moveFrames = 0, tapFrames = 0;
        bool placed = false;
        int floorFound = -1;
        for (int frame = 0; frame < 400 && !placed; ++frame) {
            if (floorFound < 0 && run.Fired("Canvas/UXManager/TapToPlaceAnimation", "FadeOn") > 0) {
                floorFound = frame;
            }
            if (floorFound >= 0 && frame == floorFound + 60) {
                run.Touch(540, 960);
                placed = run.Content()->ActiveInHierarchy();
            }
            run.system.Step();
            const bool move = shown("Canvas/UXManager/MoveDeviceAnimation/Text");
            const bool tap = shown("Canvas/UXManager/TapToPlaceAnimation/Text");
            ASSERT_FALSE(move && tap) << "both hints at frame " << frame;
            moveFrames += move;
            tapFrames += tap;
        }
        EXPECT_TRUE(placed);
        EXPECT_GT(moveFrames, 10);
        EXPECT_GT(tapFrames, 10);
        EXPECT_EQ(run.Sound().CrowdAmbience->AudiblePlayCount(), 1u);
    }
    {
        MiniGameRun run(ArSessionState::Unsupported);
        run.system.StepSeconds(3);
        ASSERT_EQ(run.Text("Canvas/LogPanel/LogText"),
                  "Checking for AR support...\nYour device does not support AR.\n");
        EXPECT_EQ(run.Sound().CrowdAmbience->PlayCount(), 0u) << "no crowd without AR";
        EXPECT_FALSE(run.Sound().CrowdAmbience->IsPlaying());
    }
}

}  // namespace
