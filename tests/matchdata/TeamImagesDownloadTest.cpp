// The flag and photo download: the list's flags behind the loading screen, and a selected
// match's checks, pictures, progress and waits before its detail opens.
#include <gtest/gtest.h>

#include "matchdata/BackendModule.h"
#include "matchdata/DataLocator.h"
#include "matchdata/StatsUnitScene.h"
#include "matchdata/TeamImagesDownload.h"
#include "matchui/BigCardDisplay.h"
#include "matchui/BigCardsManager.h"
#include "matchui/MatchDataDisplay.h"
#include "matchui/MatchMenuItem.h"

using namespace statstest;

namespace {

// The download with everything it talks to: the loading screen, the locator, the backend
// client (for the host's single match), one list entry, the detail's flags and the two
// enlarged cards whose backgrounds it hands out.
struct DownloadScene {
    // As the builder lambda assigns these during the construction of `s`, they have to be declared
    // before it; otherwise their nullptr initializers would run later and erase what it stored.
    TeamImagesDownload* images = nullptr;
    BackendModule* backend = nullptr;
    DataLocator* locator = nullptr;
    MatchMenuItem* entry = nullptr;
    BigCardDisplay* bigA = nullptr;
    BigCardDisplay* bigB = nullptr;
    MatchDataDisplay* detail = nullptr;
    StatsUnitScene s{[this](SceneBuilder& scene) {
        SceneObject& screen = scene.Object("LoadingScreen");
        auto& loading = scene.Object("LoadingScreenManager").Add<LoadingScreenManager>();
        loading.LoadingScreen = screen;
        loading.ProgressText = screen.Child("ProgressText").Add<TextLabel>();
        loading.LoadingText = screen.Child("LoadingText").Add<TextLabel>();
        locator = &scene.Object("DataLocator").Add<DataLocator>();
        backend = &scene.Object("BackendModule").Add<BackendModule>();
        entry = &scene.Object("Entry").Add<MatchMenuItem>();
        SceneObject& display = scene.Object("MatchDisplay");
        // Outside the detail root: the download hides the root before it looks the display up.
        detail = &scene.Object("MatchDataDisplay").Add<MatchDataDisplay>();
        detail->MatchDiplay = display;
        detail->FlagA = std::make_shared<Material>("FlagA");
        detail->FlagB = std::make_shared<Material>("FlagB");
        // One object serves both the detail and the download, so a test can check the rejection
        // notice by a single path.
        SceneObject& rejected = scene.Object("SomethingWentwrong");
        detail->SomeThingWentWrong = rejected;
        auto& manager = scene.Object("BigCardsManager").Add<BigCardsManager>();
        bigA = &scene.Object("BigCardA").Add<BigCardDisplay>();
        bigB = &scene.Object("BigCardB").Add<BigCardDisplay>();
        // Only card B is given its team explicitly. The full-load test relies on this to find team
        // B's background on it.
        bigB->Teamdisplayed = KLOStatsData::Teams::TB;
        manager.DisplayCards = {*bigA, *bigB};
        images = &scene.Object("TeamImagesDownload").Add<TeamImagesDownload>();
        images->MatchDisplay = display;
        images->SomethingWentwrong = rejected;
    }};

    // Calls the locator's receiving method directly, without HTTP, so the only requests in the
    // transport's record are the pictures the download asks for.
    void BroadcastList(const KLOStatsData::MatchList& list) { locator->OnMatchListRecived(list); }
    // Here the tap sets off the real flow: the download checks the match and publishes
    // LoadingScreen and later MatchStats, so tests wait for a state after calling this.
    void Select(const MatchStatsPtr& match) {
        entry->match = match;
        entry->OnTap(PointerEvent{});
    }
    const std::vector<std::string>& Requests() const { return s.transport->StartedUrls(); }
};

// Builds "text:value" strings in the format of `ProgressTexts()`, so expected and recorded
// progress can be compared as whole vectors.
std::vector<std::string> Repeat(const std::string& text, const std::vector<int>& values) {
    std::vector<std::string> out;
    for (int v : values) {
        out.push_back(text + ":" + std::to_string(v));
    }
    return out;
}

std::vector<int> OneToHundred() {
    std::vector<int> out;
    for (int v = 1; v <= 100; ++v) {
        out.push_back(v);
    }
    return out;
}

std::vector<MatchStatsPtr> NotStarted(int count) {
    std::vector<MatchStatsPtr> out;
    for (int i = 0; i < count; ++i) {
        out.push_back(MakeMatch(std::to_string(i), "Not started"));
    }
    return out;
}

}  // namespace

TEST(TeamImagesDownload, TheListsFlagsComeBehindTheLoadingScreenThenTheListShows) {
    struct Case {
        const char* name;
        std::vector<MatchStatsPtr> matches;
        std::vector<std::string> progress;
        std::size_t requests;
    };
    // Progress counts teams and drops the fraction: three matches are six teams, so the steps are
    // 16, 33, 50, 66, 83 and 100. Each team has two flags, which makes 12 requests. A match that
    // has not started still counts its teams but fetches nothing, so the third case has four steps
    // and only four requests.
    const std::vector<Case> cases = {
        {"no matches", {}, {}, 0},
        {"three matches",
         {MakeMatch("1", "Running"), MakeMatch("2", "Finished"), MakeMatch("3", "Running")},
         Repeat("preparing match list", {16, 33, 50, 66, 83, 100}),
         12},
        {"a match that has not started",
         {MakeMatch("1", "Not started"), MakeMatch("2", "Finished")},
         Repeat("preparing match list", {25, 50, 75, 100}),
         4},
        // 100 teams: each step is one whole percent, 29 included (29 / 100 * 100 in floating
        // point falls just short of it).
        {"fifty matches", NotStarted(50), Repeat("preparing match list", OneToHundred()), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DownloadScene d;
        // Pictures are scripted even for matches that have not started, so their missing textures
        // come from the download not asking and not from a failed request.
        for (auto& m : c.matches) {
            ServePictures(*d.s.transport, *m);
        }
        d.BroadcastList(ListOf(c.matches));
        const double started = d.s.Now();
        // The frame limit, two minutes at 60 frames a second, turns a load that never finishes
        // into a failed assertion instead of an endless loop.
        ASSERT_TRUE(d.s.StepUntil([&] { return d.s.State() == AppStates::MatchListing; },
                                  StatsUnitScene::kLoadFrames));
        // Even an empty list goes through the loading screen before the listing shows.
        EXPECT_EQ(d.s.States(), (std::vector{AppStates::LoadingScreen, AppStates::MatchListing}));
        EXPECT_EQ(d.s.ProgressTexts(), c.progress);
        EXPECT_EQ(d.Requests().size(), c.requests);
        // Half a second after the last team (or after the start, with nothing to load).
        const double lastStep = c.progress.empty() ? started : d.s.progress.back().at;
        EXPECT_GE(d.s.states.back().at - lastStep, 0.5);
        for (auto& m : c.matches) {
            const bool loaded = m->match_status != "Not started";
            for (const TeamStats* t : {&m->team_a, &m->team_b}) {
                EXPECT_EQ(t->flagtex != nullptr, loaded);
                EXPECT_EQ(t->bgflagtex != nullptr, loaded);
            }
        }
    }
}

TEST(TeamImagesDownload, TheListFlagsAreFetchedRoundThenBackgroundTeamByTeam) {
    DownloadScene d;
    auto match = MakeMatch("1", "Running");
    ServePictures(*d.s.transport, *match);
    d.BroadcastList(ListOf({match}));
    ASSERT_TRUE(d.s.StepUntil([&] { return d.s.State() == AppStates::MatchListing; },
                              StatsUnitScene::kLoadFrames));
    // With photos switched off, `PictureUrls` gives A round, A background, B round, B background.
    // Comparing whole vectors checks the order and also that no player photo is fetched for the
    // list.
    EXPECT_EQ(d.Requests(), PictureUrls(*match, true, false));
    // `ServePictures` gives each flag its own colour, so a pixel shows which file ended up in
    // which texture; a mix-up of teams or of round and background would be caught.
    EXPECT_EQ(match->team_a.flagtex->GetPixel(0, 0), (Rgba{200, 0, 0, 255}));
    EXPECT_EQ(match->team_b.bgflagtex->GetPixel(0, 0), (Rgba{0, 0, 120, 255}));
}

TEST(TeamImagesDownload, ASecondListBroadcastFetchesNothingAlreadyThere) {
    DownloadScene d;
    auto list = ListOf({MakeMatch("1", "Running"), MakeMatch("2", "Finished")});
    for (auto& m : *list) {
        ServePictures(*d.s.transport, *m);
    }
    d.BroadcastList(list);
    ASSERT_TRUE(d.s.StepUntil([&] { return d.s.State() == AppStates::MatchListing; },
                              StatsUnitScene::kLoadFrames));
    // Holding the pointer keeps the first texture alive, so a newly decoded one could not have the
    // same address. The comparison below therefore detects any replacement, even by an identical
    // picture.
    const TexturePtr flag = (*list)[0]->team_a.flagtex;
    const std::size_t requests = d.Requests().size();

    d.BroadcastList(list);
    // One second is enough because with every flag present only the closing half-second wait
    // remains.
    d.s.StepSeconds(1);
    EXPECT_EQ(d.Requests().size(), requests);
    EXPECT_EQ((*list)[0]->team_a.flagtex, flag);
    // The second broadcast skips the requests but not the visible steps: the loading screen
    // returns and the same four progress values are reported again.
    EXPECT_EQ(d.s.States(), (std::vector{AppStates::LoadingScreen, AppStates::MatchListing,
                                         AppStates::LoadingScreen, AppStates::MatchListing}));
    const auto once = Repeat("preparing match list", {25, 50, 75, 100});
    auto twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(d.s.ProgressTexts(), twice);
}

TEST(TeamImagesDownload, FailedPictureRequestsAreLoggedAndSkipped) {
    DownloadScene d;
    auto listed = MakeMatch("1", "Running");
    // Only one flag answers; one is missing on the server, the others cannot connect.
    d.s.transport->Respond(listed->team_a.rounded_flag, 200, PngBody({1, 2, 3, 255}));
    d.s.transport->Respond(listed->team_a.background_flag, 404, "not found");
    d.BroadcastList(ListOf({listed}));
    ASSERT_TRUE(d.s.StepUntil([&] { return d.s.State() == AppStates::MatchListing; },
                              StatsUnitScene::kLoadFrames));
    // A team counts as done whether or not its flags arrived. With two teams the steps are 50 and
    // 100, so failures cannot leave the bar short of the end.
    EXPECT_EQ(d.s.ProgressTexts(), Repeat("preparing match list", {50, 100}));
    EXPECT_TRUE(listed->team_a.flagtex);
    EXPECT_FALSE(listed->team_a.bgflagtex);
    EXPECT_FALSE(listed->team_b.flagtex);
    EXPECT_TRUE(Log::Contains("HTTP status 404"));

    // A selected match whose every picture fails still opens.
    auto selected = MakeMatch("2", "Running");
    d.s.Publish(AppStates::MatchListing);
    d.Select(selected);
    ASSERT_TRUE(d.s.StepUntil([&] { return d.s.State() == AppStates::MatchStats; },
                              StatsUnitScene::kLoadFrames));
    // Two steps from the list, four from the flags of the selected match and 28 from its players.
    // Each failed picture still counts, which is why the load reaches 100 and the detail opens.
    EXPECT_EQ(d.s.progress.size(), 2u + 4u + 28u);
    EXPECT_EQ(d.s.progress.back().value, 100);
    EXPECT_TRUE(d.s.Active("MatchDisplay"));
    for (auto& p : selected->team_b.players_statistics) {
        EXPECT_FALSE(p->player_texture);
    }
}

TEST(TeamImagesDownload, AMatchNeedsFourteenPlayersInEachTeam) {
    struct Case {
        int playersA, playersB;
        bool accepted;
    };
    // Fourteen is a minimum for each team, not an exact size: one short on either side rejects the
    // match, while 16 against 15 is accepted.
    for (const Case& c : {Case{13, 14, false}, Case{14, 13, false}, Case{0, 0, false},
                          Case{14, 14, true}, Case{16, 15, true}}) {
        SCOPED_TRACE(std::to_string(c.playersA) + " and " + std::to_string(c.playersB));
        DownloadScene d;
        auto match = MakeMatch("1", "Running", c.playersA, c.playersB);
        ServePictures(*d.s.transport, *match);
        d.Select(match);
        // Has to outlast the longest accepted load. For 16 and 15 players that is four flag waits
        // of one second and 31 player waits of half a second, 19.5 seconds before the final wait.
        d.s.StepSeconds(40);
        if (c.accepted) {
            EXPECT_EQ(d.s.States(), (std::vector{AppStates::LoadingScreen, AppStates::MatchStats}));
            EXPECT_TRUE(d.s.Active("MatchDisplay"));
            EXPECT_FALSE(d.s.Active("SomethingWentwrong"));
        } else {
            // A rejected match never shows the loading screen; None is the only state published.
            // The empty request and progress records show that the check comes before any download
            // work.
            EXPECT_EQ(d.s.States(), std::vector{AppStates::None});
            EXPECT_TRUE(d.s.Active("SomethingWentwrong"));
            EXPECT_FALSE(d.s.Active("MatchDisplay"));
            EXPECT_TRUE(d.Requests().empty());
            EXPECT_TRUE(d.s.progress.empty());
        }
    }
}

TEST(TeamImagesDownload, TheFullLoadCountsFlagsThenPlayersWithItsWaits) {
    DownloadScene d;
    auto match = MakeMatch("1", "Running", 16, 16);
    ServePictures(*d.s.transport, *match);
    // What the enlarged cards and the detail's flag hold when the first player is counted.
    TexturePtr bigCardBackgroundB, detailFlagA;
    // A second listener beside the recorder of the scene. It samples the card and the material in
    // the middle of the load, since looking at them after the end could not show when the flags
    // were handed out.
    d.s.engine.FindFirst<LoadingScreenManager>()->ProgressUpdated.Add(
        [&](std::int32_t, const std::string& text) {
            // The null test keeps the first captured values, so later players do not overwrite
            // them.
            if (text == "getting players ready" && !bigCardBackgroundB) {
                bigCardBackgroundB = d.bigB->Bckgrnd;
                detailFlagA = d.detail->FlagA->MainTexture();
            }
        });
    d.Select(match);
    ASSERT_TRUE(d.s.StepUntil([&] { return d.s.State() == AppStates::MatchStats; },
                              StatsUnitScene::kLoadFrames));

    EXPECT_EQ(d.Requests(), PictureUrls(*match));
    const auto& p = d.s.progress;
    // Four flags and 32 players make 36 steps of about 2.78 percent each. Without the fraction
    // they read 2, 5, 8, 11 and then 13 for the first player, so the count runs on from flags to
    // players instead of starting again.
    ASSERT_EQ(p.size(), 36u);
    std::vector<std::string> first;
    for (std::size_t i = 0; i < 5; ++i) {
        first.push_back(d.s.ProgressTexts()[i]);
    }
    EXPECT_EQ(first, (std::vector<std::string>{"preparing playground:2", "preparing playground:5",
                                               "preparing playground:8", "preparing playground:11",
                                               "getting players ready:13"}));
    EXPECT_EQ(d.s.ProgressTexts().back(), "getting players ready:100");
    // Entry i is compared with the one before it. Gaps 1 to 4 follow the four flag steps, the
    // fourth ending at the first player, and all later gaps follow a player. The extra 0.1 seconds
    // leaves room for the frames a request takes.
    for (std::size_t i = 1; i < p.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(p[i].value, p[i - 1].value);
        // One second after each flag step, half a second after each player (plus the request).
        const double wait = i < 5 ? 1.0 : 0.5;
        EXPECT_GE(p[i].at - p[i - 1].at, wait);
        EXPECT_LT(p[i].at - p[i - 1].at, wait + 0.1);
    }
    EXPECT_GE(d.s.states.back().at - p.back().at, 0.5);
    // The detail opens once, after the photos; the flags went out at the end of the flag phase.
    EXPECT_EQ(d.s.States(), (std::vector{AppStates::LoadingScreen, AppStates::MatchStats}));
    EXPECT_EQ(bigCardBackgroundB, match->team_b.bgflagtex);
    // Needed beside the comparison above, which would also hold if both pointers were null.
    EXPECT_TRUE(bigCardBackgroundB);
    EXPECT_EQ(detailFlagA, match->team_a.flagtex);
    EXPECT_TRUE(d.s.Active("MatchDisplay"));
    for (auto& player : match->team_b.players_statistics) {
        EXPECT_TRUE(player->player_texture);
    }
    EXPECT_TRUE(Log::Contains("flag counter : 4"));
    // Eleven is the progress value at the end of the flag phase, 4 of 36 steps, from which the
    // player phase continues.
    EXPECT_TRUE(Log::Contains("temp: 11"));
}

TEST(TeamImagesDownload, ATeamWithItsBackgroundFlagTakesThePlayersOnlyLoad) {
    DownloadScene d;
    auto match = MakeMatch("1", "Running", 14, 14);
    ServePictures(*d.s.transport, *match);
    d.BroadcastList(ListOf({match}));  // the list brings the flags
    ASSERT_TRUE(d.s.StepUntil([&] { return d.s.State() == AppStates::MatchListing; },
                              StatsUnitScene::kLoadFrames));
    // Drops what the list load recorded, so the counts and states below belong to the selected
    // match alone.
    d.s.progress.clear();
    d.s.states.clear();
    // The transport's record of URLs cannot be cleared here as the other two are, so its length
    // marks where the requests of the list end.
    const std::size_t flagRequests = d.Requests().size();

    d.Select(match);
    ASSERT_TRUE(d.s.StepUntil([&] { return d.s.State() == AppStates::MatchStats; },
                              StatsUnitScene::kLoadFrames));
    const std::vector<std::string> photos(d.Requests().begin() + flagRequests, d.Requests().end());
    EXPECT_EQ(photos, PictureUrls(*match, false, true));  // both teams' photos, nothing else
    const auto& p = d.s.progress;
    // Only players count in this shorter load, so there are 28 steps, the first being 100 / 28 =
    // 3.57, shown as 3. The full load of the same match would have 32.
    ASSERT_EQ(p.size(), 28u);
    EXPECT_EQ(d.s.ProgressTexts().front(), "getting players ready:3");
    EXPECT_EQ(d.s.ProgressTexts().back(), "getting players ready:100");
    for (std::size_t i = 1; i < p.size(); ++i) {
        EXPECT_LT(p[i].at - p[i - 1].at, 0.1);  // no wait between players
    }
    EXPECT_GE(d.s.states.back().at - p.back().at, 0.5);
    EXPECT_EQ(d.s.States(), (std::vector{AppStates::LoadingScreen, AppStates::MatchStats}));

    // Opening it again fetches nothing: every picture is there.
    const std::size_t before = d.Requests().size();
    // Cleared again so that the last check counts this opening only: 28 steps are reported
    // although no photo is requested.
    d.s.progress.clear();
    d.s.Publish(AppStates::MatchListing);
    d.Select(match);
    ASSERT_TRUE(d.s.StepUntil([&] { return d.s.State() == AppStates::MatchStats; },
                              StatsUnitScene::kLoadFrames));
    EXPECT_EQ(d.Requests().size(), before);
    EXPECT_EQ(d.s.progress.size(), 28u);
}

TEST(TeamImagesDownload, TheHostsSingleMatchLoadsUntilTheDownloadIsSwitchedOff) {
    DownloadScene d;
    auto match = MakeMatch("1", "Running");
    ServePictures(*d.s.transport, *match);
    // Arrives through the event of the backend client, with no tap on an entry, and must lead to
    // the same full load with flags and photos.
    d.backend->MatchDetailsLoaded.Invoke(match);
    ASSERT_TRUE(d.s.StepUntil([&] { return d.s.State() == AppStates::MatchStats; },
                              StatsUnitScene::kLoadFrames));
    EXPECT_EQ(d.Requests(), PictureUrls(*match));

    // Switched off mid-load: the load stops where it was and the host's matches no longer
    // reach it, also after it is switched on again.
    auto second = MakeMatch("2", "Running");
    ServePictures(*d.s.transport, *second);
    d.Select(second);
    // Flag steps are a second apart and there are four of them, so after 2.5 seconds the load is
    // still among the flags with most of its requests to come.
    d.s.StepSeconds(2.5);
    const std::size_t requests = d.Requests().size();
    d.s.engine.FindPath("TeamImagesDownload")->SetActive(false);
    // Longer than the whole load would need, about 4 seconds for the flags and 14 for 28 players,
    // so a load that went on would show in the request count.
    d.s.StepSeconds(30);
    EXPECT_EQ(d.Requests().size(), requests);
    // Stopping publishes nothing: the loading screen stays the current state and the detail does
    // not open.
    EXPECT_EQ(d.s.State(), AppStates::LoadingScreen);
    d.s.engine.FindPath("TeamImagesDownload")->SetActive(true);
    // The pictures of this match are not scripted, but a request that cannot connect is recorded
    // as well, so the unchanged count still proves that the download did not react. Switching the
    // object on again does not restore its link to the event.
    d.backend->MatchDetailsLoaded.Invoke(MakeMatch("3", "Running"));
    d.s.StepSeconds(30);
    EXPECT_EQ(d.Requests().size(), requests);
    EXPECT_EQ(d.s.State(), AppStates::LoadingScreen);
}
