// Small statistics-scene fixtures for unit tests: a scene built by the test itself, a virtual
// clock, HTTP over a scripted transport, recorders of every published state and progress
// update, and match records with picture URLs.
//
//   StatsUnitScene s([&](SceneBuilder& scene) { scene.Object("X").Add<MatchUpdateCenter>(); });
//   s.Publish(AppStates::MatchStats);
//   s.StepSeconds(30);
//   EXPECT_EQ(s.transport->StartedUrls().size(), 1u);
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "matchdata/DataLocator.h"
#include "matchdata/KLOStatsData.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/net/MemoryTransport.h"
#include "platform/render/ImageCodec.h"
#include "platform/ui/Ui.h"
#include "shell/AppStateSetter.h"
#include "shell/AppStateSubscriber.h"
#include "shell/AppStatesPublisher.h"
#include "shell/LoadingScreenManager.h"
#include "support/SceneHarness.h"

namespace statstest {

using KLOAppStates::AppStates;
using KLOStatsData::MatchStats;
using KLOStatsData::MatchStatsPtr;
using KLOStatsData::PlayerStats;
using KLOStatsData::PlayerStatsPtr;
using KLOStatsData::TeamStats;

inline const std::string kPictures = "http://pictures.test/";
inline const std::string kBackend = "http://backend.test/";

struct Published {
    AppStates state;
    double at;  // real seconds of the run
};

struct ProgressUpdate {
    std::int32_t value;
    std::string text;
    double at;
};

class StatsUnitScene : public SceneHarness {
public:
    using Build = std::function<void(SceneBuilder&)>;

    // Builds the scene: the publisher, a recorder of every state, and whatever `build` adds.
    // One frame is stepped, so every component has had its first-frame step.
    explicit StatsUnitScene(const Build& build) {
        DataLocator::matchesList.reset();
        DataLocator::SelectedMatch.reset();
        http.UseClock(&clock);
        engine.Provide<HttpClient>(&http);
        pollHook = engine.AddFrameStartHook([this] { http.Poll(); });
        engine.Scenes().Register("Unit", [this, build](SceneBuilder& scene) {
            scene.Object("AppStatesPublisher").Add<AppStatesPublisher>();
            auto& recorder = scene.Object("StateRecorder").Add<AppStateSubscriber>();
            recorder.StateOfIntrest = AppStates::None;
            AppStateSubscriber* r = &recorder;
            auto record = [this, r] { states.push_back({r->CurrentAppState, Now()}); };
            recorder.DoAction.Add(record);
            recorder.UnDoAction.Add(record);
            build(scene);
        });
        engine.LoadScene("Unit");
        engine.Step();
        setter = &engine.CreateObject("TestSetter").Add<AppStateSetter>();
        // Observes the loading screen, when the scene has one.
        if (auto* loading = engine.FindFirst<LoadingScreenManager>()) {
            loading->ProgressUpdated.Add([this](std::int32_t value, const std::string& text) {
                progress.push_back({value, text, Now()});
            });
        }
    }
    StatsUnitScene(const StatsUnitScene&) = delete;
    StatsUnitScene& operator=(const StatsUnitScene&) = delete;

    double Now() const { return engine.Time().realTime; }

    void Publish(AppStates state) {
        setter->StateToPublish = state;
        setter->SetAppState();
    }
    AppStates State() {
        auto* publisher = engine.FindFirst<AppStatesPublisher>();
        return publisher->currentState;
    }
    std::vector<AppStates> States() const {
        std::vector<AppStates> out;
        for (auto& p : states) {
            out.push_back(p.state);
        }
        return out;
    }
    std::vector<std::string> ProgressTexts() const {
        std::vector<std::string> out;
        for (auto& p : progress) {
            out.push_back(p.text + ":" + std::to_string(p.value));
        }
        return out;
    }

    template <class T>
    T& Get(const char* path) {
        SceneObject* object = engine.FindPath(path);
        T* component = object ? object->Get<T>() : nullptr;
        if (!component) {
            throw std::runtime_error(std::string("no such component at ") + path);
        }
        return *component;
    }
    bool Active(const char* path) {
        SceneObject* object = engine.FindPath(path);
        return object && object->ActiveInHierarchy();
    }
    std::string Text(const char* path) { return Get<TextLabel>(path).text; }

    // Two minutes of frames: a full load waits between its steps.
    static constexpr int kLoadFrames = 120 * 60;

    std::shared_ptr<MemoryTransport> transport = std::make_shared<MemoryTransport>();
    HttpClient http{transport};
    AppStateSetter* setter = nullptr;
    std::vector<Published> states;
    std::vector<ProgressUpdate> progress;

private:
    Registration pollHook;
};

// A picture of one colour, as the backend serves it.
inline std::string PngBody(Rgba colour, int width = 4, int height = 4) {
    const auto bytes = EncodePng(Texture(width, height, colour));
    return std::string(bytes.begin(), bytes.end());
}

inline TexturePtr Solid(Rgba colour) {
    return std::make_shared<Texture>(2, 2, colour);
}

// A match whose every text is distinct, with picture URLs under kPictures:
// <id>/a_round.png, <id>/a_bg.png, <id>/a_player<n>.png and the same with b for team B.
inline MatchStatsPtr MakeMatch(const std::string& id, const std::string& status, int playersA = 14,
                               int playersB = 14) {
    auto match = std::make_shared<MatchStats>();
    match->match_id = id;
    match->match_status = status;
    match->venue_name = "Arena " + id;
    auto team = [&](TeamStats& t, const std::string& side, int players, int base) {
        t.team_name = "Team " + side + " of " + id;
        t.rounded_flag = kPictures + id + "/" + side + "_round.png";
        t.background_flag = kPictures + id + "/" + side + "_bg.png";
        t.score = std::to_string(base);
        t.no_of_total_shots = std::to_string(base + 1);
        t.no_of_2mins_elimimnations = std::to_string(base + 2);
        t.no_of_7m_total_shots = std::to_string(base + 3);
        t.no_of_yellow_cards = std::to_string(base + 4);
        t.no_of_red_cards = std::to_string(base + 5);
        t.no_of_exclusions = std::to_string(base + 6);
        for (int n = 0; n < players; ++n) {
            auto p = std::make_shared<PlayerStats>();
            p->player_name = side + " player " + std::to_string(n);
            p->player_number = std::to_string(base * 10 + n);
            p->player_img_hq = kPictures + id + "/" + side + "_player" + std::to_string(n) + ".png";
            p->no_of_yellow_cards = "1";
            p->no_of_red_cards = "2";
            p->no_of_exclusions = "3";
            p->no_of_2mins_eliminations = "4";
            p->total_shots = "5";
            p->all_shots_percentage = "60%";
            p->position = "Pivot";
            t.players_statistics.push_back(p);
        }
    };
    team(match->team_a, "a", playersA, 20);
    team(match->team_b, "b", playersB, 30);
    return match;
}

// Every picture URL of a match, in the order the full load of a selected match requests them.
inline std::vector<std::string> PictureUrls(const MatchStats& match, bool flags = true,
                                            bool photos = true) {
    std::vector<std::string> urls;
    for (const TeamStats* t : {&match.team_a, &match.team_b}) {
        if (flags) {
            urls.push_back(t->rounded_flag);
            urls.push_back(t->background_flag);
        }
    }
    for (const TeamStats* t : {&match.team_a, &match.team_b}) {
        for (auto& p : t->players_statistics) {
            if (photos) {
                urls.push_back(p->player_img_hq);
            }
        }
    }
    return urls;
}

// Scripts every picture of the match: flags in shades of red (A) and blue (B), photos green.
inline void ServePictures(MemoryTransport& transport, const MatchStats& match) {
    transport.Respond(match.team_a.rounded_flag, 200, PngBody({200, 0, 0, 255}));
    transport.Respond(match.team_a.background_flag, 200, PngBody({120, 0, 0, 255}));
    transport.Respond(match.team_b.rounded_flag, 200, PngBody({0, 0, 200, 255}));
    transport.Respond(match.team_b.background_flag, 200, PngBody({0, 0, 120, 255}));
    for (const TeamStats* t : {&match.team_a, &match.team_b}) {
        for (std::size_t n = 0; n < t->players_statistics.size(); ++n) {
            transport.Respond(t->players_statistics[n]->player_img_hq, 200,
                              PngBody({0, static_cast<std::uint8_t>(100 + n), 0, 255}));
        }
    }
}

inline KLOStatsData::MatchList ListOf(std::vector<MatchStatsPtr> matches) {
    return std::make_shared<std::vector<MatchStatsPtr>>(std::move(matches));
}

// A details response of a match with the given status and team A score.
inline std::string DetailsJson(const std::string& id, const std::string& status,
                               const std::string& scoreA, int players = 14) {
    std::string list;
    for (int n = 0; n < players; ++n) {
        if (n) {
            list += ",";
        }
        list += R"({"player_name":"refreshed )" + std::to_string(n) + R"(","total_shots":")" +
                scoreA + R"("})";
    }
    return R"({"status":200,"message":"ok","result":{"match_id":")" + id + R"(","match_status":")" +
           status + R"(","team_a":{"team_name":"A","score":")" + scoreA +
           R"(","players_statistics":[)" + list +
           R"(]},"team_b":{"team_name":"B","score":"1","players_statistics":[)" + list + "]}}}";
}

}  // namespace statstest
