// The match detail: both teams' totals and flags, each team's player cards, live updates and
// leaving the detail.
#include <gtest/gtest.h>

#include "matchui/DetailScene.h"
#include "platform/data/Dates.h"
#include "support/FreshRunContext.h"

using namespace statstest;

namespace {

// What the detail's fourteen total labels show, by label name.
std::vector<std::pair<std::string, std::string>> Totals(DetailScene& d) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const char* name :
         {"TAScore", "TATotalShots", "TA2MinEllim", "TA7MTotalShots", "TAYC", "TARC", "TABC",
          "TBScore", "TBTotalShots", "TB2MinEllim", "TB7MTotalShots", "TBYC", "TBRC", "TBBC"}) {
        out.emplace_back(name, d.s.Text((std::string("Detail/") + name).c_str()));
    }
    return out;
}

std::vector<std::string> CardNames(DetailScene& d, const char* team) {
    std::vector<std::string> out;
    for (int i = 0; i < 14; ++i) {
        out.push_back(d.Card(team, i).PlayerName->text);
    }
    return out;
}

std::vector<std::string> PlayerNames(const TeamStats& team, std::size_t count = 14) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < count; ++i) {
        out.push_back(team.players_statistics[i]->player_name);
    }
    return out;
}

}  // namespace

TEST(MatchDataDisplay, ShowsEachTotalFromItsOwnField) {
    DetailScene d;
    d.Select(MakeMatch("m1", "Running"));
    using P = std::pair<std::string, std::string>;
    EXPECT_EQ(Totals(d), (std::vector<P>{{"TAScore", "20"},
                                         {"TATotalShots", "21"},
                                         {"TA2MinEllim", "22"},
                                         {"TA7MTotalShots", "23"},
                                         {"TAYC", "24"},
                                         {"TARC", "25"},
                                         {"TABC", "26"},
                                         {"TBScore", "30"},
                                         {"TBTotalShots", "31"},
                                         {"TB2MinEllim", "32"},
                                         {"TB7MTotalShots", "33"},
                                         {"TBYC", "34"},
                                         {"TBRC", "35"},
                                         {"TBBC", "36"}}));
}

TEST(MatchDataDisplay, AnEmptyTotalShowsZeroAnEmptyScoreBlankAndAnyOtherTextAsReceived) {
    struct Case {
        const char* received;
        const char* shown;
    };
    for (const Case& c :
         {Case{"", "0"}, Case{"0", "0"}, Case{"03", "03"}, Case{" ", " "}, Case{"n/a", "n/a"}}) {
        SCOPED_TRACE(std::string("'") + c.received + "'");
        DetailScene d;
        auto match = MakeMatch("m1", "Running");
        match->team_a.no_of_red_cards = c.received;
        match->team_b.no_of_red_cards = c.received;
        match->team_b.score = c.received;
        d.Select(match);
        EXPECT_EQ(d.s.Text("Detail/TARC"), c.shown);
        EXPECT_EQ(d.s.Text("Detail/TBRC"), c.shown);
        // The score as the list shows it: a missing one stays blank.
        EXPECT_EQ(d.s.Text("Detail/TBScore"), c.received);
    }
}

TEST(MatchDataDisplay, TheHeaderSaysWhichMatchItIsAndFollowsALiveUpdate) {
    FreshRunContext run;
    ASSERT_TRUE(SetCurrentCulture("pt-BR"));
    ASSERT_TRUE(SetTimeZone("America/Sao_Paulo"));
    struct Case {
        const char* status;
        const char* date;  // match_date, UTC
        const char* city;
        const char* shownStatus;
        const char* shownVenue;
    };
    for (const Case& c : {
             Case{"Running", "23/12/2026 21:00:00", "Recife", "Live", "Arena m1, Recife"},
             Case{"Finished", "23/12/2026 21:00:00", "", "Finished", "Arena m1"},
             // Any other status: when it kicks off, in local time.
             Case{"Not started", "23/12/2026 21:00:00", "Natal", "23/12/2026, 18:00:00",
                  "Arena m1, Natal"},
             Case{"Not started", "", "", "", "Arena m1"},
         }) {
        SCOPED_TRACE(std::string(c.status) + " " + c.date);
        DetailScene d;
        auto match = MakeMatch("m1", c.status);
        match->match_date = c.date;
        ASSERT_TRUE(KLOStatsData::ConvertMatchDate(*match, ZonelessAs::Utc));
        match->city = c.city;
        match->team_a.team_name = "Ελλάδα";
        match->team_b.team_name = "السعودية";
        match->team_b.score = "";
        d.Select(match);
        EXPECT_EQ(d.s.Text("Detail/TeamAName"), "Ελλάδα");
        EXPECT_EQ(d.s.Text("Detail/TeamBName"), "السعودية");
        EXPECT_EQ(d.s.Text("Detail/TAScore"), "20");
        EXPECT_EQ(d.s.Text("Detail/TBScore"), "");
        EXPECT_EQ(d.s.Text("Detail/MatchStatus"), c.shownStatus);
        EXPECT_EQ(d.s.Text("Detail/MatchVenue"), c.shownVenue);
    }
    // A live update that ends the match says so.
    DetailScene d;
    d.Select(MakeMatch("m1", "Running"));
    auto later = MakeMatch("m1", "Finished");
    later->team_a.score = "31";
    d.locator->OnMatchDataUpdated(later);
    EXPECT_EQ(d.s.Text("Detail/MatchStatus"), "Finished");
    EXPECT_EQ(d.s.Text("Detail/TAScore"), "31");
}

TEST(MatchDataDisplay, PresentFlagsGoOnTheMaterialsAndAbsentOnesKeepWhatTheyShowed) {
    DetailScene d;
    const TexturePtr before = Solid({9, 9, 9, 255});
    d.detail->FlagA->SetMainTexture(before);
    d.detail->FlagB->SetMainTexture(before);
    auto match = MakeMatch("m1", "Running");
    match->team_a.flagtex = Solid({200, 0, 0, 255});
    d.Select(match);
    EXPECT_EQ(d.detail->FlagA->MainTexture(), match->team_a.flagtex);
    EXPECT_EQ(d.detail->FlagB->MainTexture(), before);

    // The flags downloaded later are applied when the download says so.
    match->team_b.flagtex = Solid({0, 0, 200, 255});
    d.detail->AssignTeamsFlags();
    EXPECT_EQ(d.detail->FlagB->MainTexture(), match->team_b.flagtex);
}

TEST(MatchDataDisplay, ALiveUpdateRewritesTheTotalsAndCarriesTheFlagsOver) {
    DetailScene d;
    auto shown = MakeMatch("m1", "Running");
    shown->team_a.flagtex = Solid({200, 0, 0, 255});
    shown->team_b.flagtex = Solid({0, 0, 200, 255});
    d.Select(shown);
    d.s.Publish(AppStates::MatchStats);
    d.detail->FlagA->SetMainTexture(nullptr);  // to see that the update leaves the materials

    auto refreshed = MakeMatch("m1", "Running");  // a new record: no pictures
    refreshed->team_a.score = "21";
    refreshed->team_b.no_of_red_cards = "";
    d.locator->OnMatchDataUpdated(refreshed);
    EXPECT_EQ(d.s.Text("Detail/TAScore"), "21");
    EXPECT_EQ(d.s.Text("Detail/TBRC"), "0");
    EXPECT_EQ(refreshed->team_a.flagtex, shown->team_a.flagtex);
    EXPECT_EQ(refreshed->team_b.flagtex, shown->team_b.flagtex);
    EXPECT_EQ(d.detail->curntMatch, refreshed);
    EXPECT_EQ(d.detail->FlagA->MainTexture(), nullptr);

    // The next update carries them on again, from the record now on display.
    auto again = MakeMatch("m1", "Running");
    d.locator->OnMatchDataUpdated(again);
    EXPECT_EQ(again->team_a.flagtex, shown->team_a.flagtex);
}

TEST(TeamDataDisplay, EachTeamFillsItsCardsWhenTheDetailShowsAndAgainTheSame) {
    DetailScene d;
    auto match = MakeMatch("m1", "Running", 16, 15);
    match->team_a.bgflagtex = Solid({120, 0, 0, 255});
    match->team_b.bgflagtex = Solid({0, 0, 120, 255});
    match->team_b.players_statistics[2]->player_texture = Solid({0, 150, 0, 255});
    d.Select(match);
    // The photos are still on their way: the cards wait for MatchStats.
    EXPECT_EQ(CardNames(d, "TeamA"), std::vector<std::string>(14, ""));

    for (int publish = 1; publish <= 2; ++publish) {
        SCOPED_TRACE(publish);
        d.s.Publish(AppStates::MatchStats);
        EXPECT_EQ(CardNames(d, "TeamA"), PlayerNames(match->team_a));
        EXPECT_EQ(CardNames(d, "TeamB"), PlayerNames(match->team_b));
        EXPECT_EQ(d.Card("TeamB", 2).PlayerNumber->text, "302");
        EXPECT_EQ(d.Card("TeamB", 2).thisplayer, match->team_b.players_statistics[2]);
        EXPECT_EQ(DetailScene::Surface(d.Card("TeamA", 0), 0), match->team_a.bgflagtex);
        EXPECT_EQ(DetailScene::Surface(d.Card("TeamB", 13), 0), match->team_b.bgflagtex);
        EXPECT_EQ(DetailScene::Surface(d.Card("TeamB", 2), 2),
                  match->team_b.players_statistics[2]->player_texture);
        EXPECT_EQ(DetailScene::Surface(d.Card("TeamB", 3), 2), d.avatar);
    }
}

TEST(TeamDataDisplay, TheHostsSingleMatchReachesBothTeamDisplays) {
    DetailScene d;
    auto match = MakeMatch("m1", "Running");
    d.backend->MatchDetailsLoaded.Invoke(match);
    d.s.Publish(AppStates::MatchStats);
    EXPECT_EQ(d.s.Text("Detail/TAScore"), "20");
    EXPECT_EQ(CardNames(d, "TeamB"), PlayerNames(match->team_b));
}

TEST(TeamDataDisplay, ALiveUpdateHandsTheCardsTheNewRecordsWithTheirPhotos) {
    DetailScene d;
    auto shown = MakeMatch("m1", "Running");
    for (auto* team : {&shown->team_a, &shown->team_b}) {
        for (auto& p : team->players_statistics) {
            p->player_texture = Solid({0, 200, 0, 255});
        }
    }
    d.Select(shown);
    d.s.Publish(AppStates::MatchStats);
    auto refreshed = MakeMatch("m1", "Running");
    refreshed->team_b.players_statistics[5]->player_name = "renamed";
    d.locator->OnMatchDataUpdated(refreshed);
    for (const char* team : {"TeamA", "TeamB"}) {
        SCOPED_TRACE(team);
        const TeamStats& fresh =
            std::string(team) == "TeamA" ? refreshed->team_a : refreshed->team_b;
        const TeamStats& old = std::string(team) == "TeamA" ? shown->team_a : shown->team_b;
        for (int i = 0; i < 14; ++i) {
            EXPECT_EQ(d.Card(team, i).thisplayer, fresh.players_statistics[i]);
            EXPECT_EQ(fresh.players_statistics[i]->player_texture,
                      old.players_statistics[i]->player_texture);
        }
    }
    // The small card's labels stay; the record behind it is the new one.
    EXPECT_EQ(d.Card("TeamB", 5).PlayerName->text, "b player 5");
}

TEST(TeamDataDisplay, ACardWithoutAPlayerOfItsIndexKeepsWhatItShowed) {
    DetailScene d;
    auto first = MakeMatch("m1", "Running", 14, 14);
    d.Select(first);
    d.s.Publish(AppStates::MatchStats);
    const TexturePtr photo = DetailScene::Surface(d.Card("TeamB", 13), 2);

    // Shorter lists and a list with a hole: no crash, the cards past the end stay.
    auto shorter = MakeMatch("m2", "Running", 14, 12);
    shorter->team_a.players_statistics[4] = nullptr;
    d.Select(shorter);
    d.s.Publish(AppStates::MatchStats);
    EXPECT_EQ(d.Card("TeamB", 11).PlayerName->text, "b player 11");
    EXPECT_EQ(d.Card("TeamB", 11).thisplayer, shorter->team_b.players_statistics[11]);
    EXPECT_EQ(d.Card("TeamB", 12).thisplayer, first->team_b.players_statistics[12]);
    EXPECT_EQ(d.Card("TeamB", 13).thisplayer, first->team_b.players_statistics[13]);
    EXPECT_EQ(DetailScene::Surface(d.Card("TeamB", 13), 2), photo);
    EXPECT_EQ(d.Card("TeamA", 4).thisplayer, first->team_a.players_statistics[4]);

    auto refreshed = MakeMatch("m2", "Running", 3, 0);
    d.locator->OnMatchDataUpdated(refreshed);
    EXPECT_EQ(d.Card("TeamA", 2).thisplayer, refreshed->team_a.players_statistics[2]);
    EXPECT_EQ(d.Card("TeamA", 3).thisplayer, shorter->team_a.players_statistics[3]);
    EXPECT_EQ(d.Card("TeamB", 0).thisplayer, shorter->team_b.players_statistics[0]);
}

TEST(MatchDataDisplay, LeavingTheDetailHidesItAndItsErrorPanel) {
    for (AppStates state : {AppStates::MatchListing, AppStates::LoadingScreen, AppStates::None}) {
        SCOPED_TRACE(static_cast<int>(state));
        DetailScene d;
        d.Select(MakeMatch("m1", "Running"));
        d.s.Publish(AppStates::MatchStats);
        d.s.engine.FindPath("SomethingWentwrong")->SetActive(true);
        d.s.Publish(state);
        EXPECT_FALSE(d.s.Active("Detail"));
        EXPECT_FALSE(d.s.Active("SomethingWentwrong"));
        // The detail showing again does not bring the error panel back.
        d.s.engine.FindPath("Detail")->SetActive(true);
        d.s.Publish(AppStates::MatchStats);
        EXPECT_TRUE(d.s.Active("Detail"));
        EXPECT_FALSE(d.s.Active("SomethingWentwrong"));
    }
}
