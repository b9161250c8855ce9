// The match detail: both teams' totals and flags, each team's player cards, live updates and
// leaving the detail.
#include <gtest/gtest.h>

#include "matchui/DetailScene.h"

#include <algorithm>
#include "platform/data/Dates.h"
#include "support/FreshRunContext.h"

using namespace statstest;

namespace {

// What the detail's fourteen total labels show, by label name.
std::vector<std::pair<std::string, std::string>> Totals(DetailScene& d) {
    // The order of the names is the order of the result, so an expected list has to follow it:
    // shots, eliminations and cards after each team's score, team A first.
    std::vector<std::pair<std::string, std::string>> out;
    for (const char* name :
         {"TAScore", "TATotalShots", "TA2MinEllim", "TA7MTotalShots", "TAYC", "TARC", "TABC",
          "TBScore", "TBTotalShots", "TB2MinEllim", "TB7MTotalShots", "TBYC", "TBRC", "TBBC"}) {
        out.emplace_back(name, d.s.Text((std::string("Detail/") + name).c_str()));
    }
    return out;
}

// Reads the labels themselves, whether or not the card is hidden, while Cards() reads the player
// record behind each card. It needs fourteen cards in the scene.
std::vector<std::string> CardNames(DetailScene& d, const char* team) {
    std::vector<std::string> out;
    for (int i = 0; i < 14; ++i) {
        out.push_back(d.Card(team, i).PlayerName->text);
    }
    return out;
}

// Takes the first `count` players, which for a longer team is what the first page should show. The
// list must have at least that many entries and no null among them.
std::vector<std::string> PlayerNames(const TeamStats& team, std::size_t count = 14) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < count; ++i) {
        out.push_back(team.players_statistics[i]->player_name);
    }
    return out;
}

}  // namespace

// MakeMatch() counts up from 20 for team A and 30 for team B, so all fourteen values differ and a
// label fed from another field fails. Red cards are base + 5: "25" in TARC and "35" in TBRC.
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

// Only an empty total is replaced. "03" keeps its leading zero and a single space stays a space,
// so totals are neither parsed as numbers nor trimmed. Both teams are checked because each has
// labels of its own.
TEST(MatchDataDisplay, AnEmptyTotalShowsZeroAnEmptyScoreBlankAndAnyOtherTextAsReceived) {
    struct Case {
        const char* received;
        const char* shown;
    };
    for (const Case& c :
         {Case{"", "0"}, Case{"0", "0"}, Case{"03", "03"}, Case{" ", " "}, Case{"n/a", "n/a"}}) {
        SCOPED_TRACE(std::string("'") + c.received + "'");
        // A new scene for each case, so no label can pass with text left by the case before.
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
    // The expected texts depend on both settings: the culture gives day/month/year and a 24-hour
    // clock, and the zone is three hours behind UTC, which turns 21:00 into 18:00 on the same day.
    ASSERT_TRUE(SetCurrentCulture("pt-BR"));
    ASSERT_TRUE(SetTimeZone("America/Sao_Paulo"));
    struct Case {
        const char* status;
        const char* date;  // match_date, UTC
        const char* city;
        const char* shownStatus;
        const char* shownVenue;
    };
    // A running or finished match ignores its date. Without a date, a match in any other status
    // shows a blank status, and without a city the venue stands alone, with no trailing comma.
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
        // Must run after match_date is set, since it converts that text. An empty date has to
        // count as success too, or the last case would stop here.
        ASSERT_TRUE(KLOStatsData::ConvertMatchDate(*match, ZonelessAs::Utc));
        match->city = c.city;
        // Greek and Arabic names check that text outside ASCII reaches the labels unchanged.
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
    // Handed straight to the locator, with no new selection: the header and the score must follow
    // the update by themselves. The score goes from 20 to 31 and the status from Live to Finished.
    d.locator->OnMatchDataUpdated(later);
    EXPECT_EQ(d.s.Text("Detail/MatchStatus"), "Finished");
    EXPECT_EQ(d.s.Text("Detail/TAScore"), "31");
}

TEST(MatchDataDisplay, TheFlagsShownAreTheMatchsOwnEvenWhereItHasNone) {
    DetailScene d;
    // Plays the part of a flag left by an earlier match. Team A's must be replaced by the new flag
    // and team B's cleared to null, because this match has no flag for team B yet.
    const TexturePtr before = Solid({9, 9, 9, 255});
    d.detail->FlagA->SetMainTexture(before);
    d.detail->FlagB->SetMainTexture(before);
    auto match = MakeMatch("m1", "Running");
    match->team_a.flagtex = Solid({200, 0, 0, 255});
    d.Select(match);
    EXPECT_EQ(d.detail->FlagA->MainTexture(), match->team_a.flagtex);
    EXPECT_EQ(d.detail->FlagB->MainTexture(), nullptr) << "not the previous match's flag";

    // The flags downloaded later are applied when the download says so.
    match->team_b.flagtex = Solid({0, 0, 200, 255});
    // Filling in flagtex changes only the record; the material gets the texture through this call,
    // which reads the match on display.
    d.detail->AssignTeamsFlags();
    EXPECT_EQ(d.detail->FlagB->MainTexture(), match->team_b.flagtex);
}

// Flags are pictures the backend's update does not contain, so they have to pass from the record
// on display to the one replacing it, while the texts come from the new record.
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
    // Afterwards the display holds `refreshed` itself, now with the old flag textures. FlagA still
    // being null shows that the update filled in the record but did not touch the material.
    d.locator->OnMatchDataUpdated(refreshed);
    EXPECT_EQ(d.s.Text("Detail/TAScore"), "21");
    EXPECT_EQ(d.s.Text("Detail/TBRC"), "0");
    EXPECT_EQ(refreshed->team_a.flagtex, shown->team_a.flagtex);
    EXPECT_EQ(refreshed->team_b.flagtex, shown->team_b.flagtex);
    EXPECT_EQ(d.detail->curntMatch, refreshed);
    EXPECT_EQ(d.detail->FlagA->MainTexture(), nullptr);

    // The next update carries them on again, from the record now on display.
    auto again = MakeMatch("m1", "Running");
    // `again` can get the flag only if the first update stored it in `refreshed`. Had the flags
    // stayed on `shown` alone, they would be lost at this second update.
    d.locator->OnMatchDataUpdated(again);
    EXPECT_EQ(again->team_a.flagtex, shown->team_a.flagtex);
}

TEST(TeamDataDisplay, EachTeamFillsItsCardsWhenTheDetailShowsAndAgainTheSame) {
    DetailScene d;
    // Sixteen and fifteen players for fourteen cards: both teams overflow, so the first page must
    // show exactly the first fourteen of each.
    auto match = MakeMatch("m1", "Running", 16, 15);
    match->team_a.bgflagtex = Solid({120, 0, 0, 255});
    match->team_b.bgflagtex = Solid({0, 0, 120, 255});
    // Only this one player has a photo, so card 2 must show it and its neighbour, card 3, must
    // fall back to the avatar.
    match->team_b.players_statistics[2]->player_texture = Solid({0, 150, 0, 255});
    d.Select(match);
    // The photos are still on their way: the cards wait for MatchStats.
    EXPECT_EQ(CardNames(d, "TeamA"), std::vector<std::string>(14, ""));

    // The second round publishes the state already current and expects the same cards, so filling
    // them must be repeatable, without players added twice or the page moved on.
    for (int publish = 1; publish <= 2; ++publish) {
        SCOPED_TRACE(publish);
        d.s.Publish(AppStates::MatchStats);
        EXPECT_EQ(CardNames(d, "TeamA"), PlayerNames(match->team_a));
        EXPECT_EQ(CardNames(d, "TeamB"), PlayerNames(match->team_b));
        // Numbers are base * 10 + index, here 30 * 10 + 2. Team A's player in the same slot would
        // be 202, so a mix-up of the teams shows.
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
    // Raises the backend's event directly, without a request or a tap on a list entry. The match
    // must reach the totals and the team displays by this route alone.
    d.backend->MatchDetailsLoaded.Invoke(match);
    d.s.Publish(AppStates::MatchStats);
    EXPECT_EQ(d.s.Text("Detail/TAScore"), "20");
    EXPECT_EQ(CardNames(d, "TeamB"), PlayerNames(match->team_b));
}

// What each card of a team shows: "number name" for a shown card, "-" for a hidden one.
std::vector<std::string> Cards(DetailScene& d, const char* team, int count = 14) {
    // A card counts as shown only when its own object is active and it has a player. The text
    // comes from the player's record and not from the labels, so tests that care about the labels
    // check PlayerName as well.
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        PlayerCard& card = d.Card(team, i);
        out.push_back(card.Object().ActiveSelf() && card.thisplayer
                          ? card.thisplayer->player_number + " " + card.thisplayer->player_name
                          : "-");
    }
    return out;
}

TEST(TeamDataDisplay, ALiveUpdateHandsEachCardItsPlayersNewRecordWhateverTheOrder) {
    DetailScene d;
    auto shown = MakeMatch("m1", "Running");
    for (auto* team : {&shown->team_a, &shown->team_b}) {
        for (std::size_t n = 0; n < team->players_statistics.size(); ++n) {
            // Each player gets a texture object of its own, so a photo that moved to another
            // player is caught by comparing pointers.
            team->players_statistics[n]->player_texture =
                Solid({static_cast<std::uint8_t>(n), 200, 0, 255});
        }
    }
    d.Select(shown);
    d.s.Publish(AppStates::MatchStats);
    const auto before = Cards(d, "TeamB");

    // The backend lists team B the other way round, with new values.
    auto refreshed = MakeMatch("m1", "Running");
    auto& listed = refreshed->team_b.players_statistics;
    // Player i now stands at index 13 - i. An update that matched players by position would put
    // player 13 on card 0 and give it player 0's photo.
    std::reverse(listed.begin(), listed.end());
    for (auto& p : listed) {
        // MakeMatch() sets "5", so "9" proves that a card holds the new record and not the old
        // one.
        p->total_shots = "9";
    }
    d.locator->OnMatchDataUpdated(refreshed);
    // Numbers and names stay in the slots they had: the order on display wins over the order in
    // the update.
    EXPECT_EQ(Cards(d, "TeamB"), before);
    for (int i = 0; i < 14; ++i) {
        SCOPED_TRACE(i);
        PlayerCard& card = d.Card("TeamB", i);
        // Card 0 must hold listed[13], the new record of "300 b player 0".
        EXPECT_EQ(card.thisplayer, listed[13 - static_cast<std::size_t>(i)]);
        EXPECT_EQ(card.thisplayer->total_shots, "9");
        EXPECT_EQ(card.thisplayer->player_texture,
                  shown->team_b.players_statistics[static_cast<std::size_t>(i)]->player_texture);
        EXPECT_EQ(DetailScene::Surface(card, 2), card.thisplayer->player_texture);
        EXPECT_EQ(d.Card("TeamA", i).thisplayer,
                  refreshed->team_a.players_statistics[static_cast<std::size_t>(i)]);
    }
    // The first card's player, opened: the number and photo it shows are its own.
    d.Tap("Detail/TeamB/PlayerCard0");
    EXPECT_EQ(d.big[1]->playerNumber->text, "300");
    EXPECT_EQ(DetailScene::Surface(*d.big[1], 2),
              shown->team_b.players_statistics[0]->player_texture);

    // A player renamed is another player: the others keep their cards, the new one comes last.
    auto renamed = MakeMatch("m1", "Running");
    // The number stays 305 and only the name changes, so a number alone does not make it the same
    // player.
    renamed->team_b.players_statistics[5]->player_name = "renamed";
    d.locator->OnMatchDataUpdated(renamed);
    auto expected = before;
    // Players 6 to 13 each move up one slot, to 5 to 12, and the renamed one takes slot 13. It
    // shows the avatar, since no photo is carried over to a player not seen before.
    expected.erase(expected.begin() + 5);
    expected.push_back("305 renamed");
    EXPECT_EQ(Cards(d, "TeamB"), expected);
    EXPECT_EQ(d.Card("TeamB", 13).PlayerName->text, "renamed");
    EXPECT_EQ(DetailScene::Surface(d.Card("TeamB", 13), 2), d.avatar);
}

// Goes from full lists to shorter ones twice, first by selecting another match and then by a live
// update, as both ways must clear the cards no longer needed.
TEST(TeamDataDisplay, CardsPastTheTeamsPlayersAreHiddenNotLeftWithAnotherMatchsPlayers) {
    DetailScene d;
    auto first = MakeMatch("m1", "Running", 14, 14);
    d.Select(first);
    d.s.Publish(AppStates::MatchStats);

    // Shorter lists and a list with a hole: no crash, no card left over from the first match.
    auto shorter = MakeMatch("m2", "Running", 14, 12);
    // Thirteen players are left and close the gap: player 5, number 205, takes slot 4, and slot 13
    // is hidden. Team B has twelve, so its slots 12 and 13 are hidden.
    shorter->team_a.players_statistics[4] = nullptr;
    d.Select(shorter);
    d.s.Publish(AppStates::MatchStats);
    EXPECT_EQ(d.Card("TeamB", 11).PlayerName->text, "b player 11");
    EXPECT_EQ(d.Card("TeamB", 11).thisplayer, shorter->team_b.players_statistics[11]);
    EXPECT_EQ(Cards(d, "TeamB")[12], "-");
    EXPECT_EQ(Cards(d, "TeamB")[13], "-");
    EXPECT_EQ(Cards(d, "TeamA")[4], "205 a player 5");
    EXPECT_EQ(Cards(d, "TeamA")[13], "-");

    // Three players and none at all. The fourth card of team A is the first that must disappear,
    // and team B must hide even its first card.
    auto refreshed = MakeMatch("m2", "Running", 3, 0);
    d.locator->OnMatchDataUpdated(refreshed);
    EXPECT_EQ(Cards(d, "TeamA", 4), (std::vector<std::string>{"200 a player 0", "201 a player 1",
                                                              "202 a player 2", "-"}));
    EXPECT_EQ(Cards(d, "TeamB", 1), (std::vector<std::string>{"-"}));
}

// Two pages follow from sixteen players on fourteen cards: 0 to 13, then 14 and 15. Team B, with
// fourteen, fits one page and must show no paging controls.
TEST(TeamDataDisplay, ATeamOfSixteenPagesItsCardsUpToItsSixteenthPlayer) {
    DetailScene d;
    auto match = MakeMatch("m1", "Running", 16, 14);
    d.Select(match);
    d.s.Publish(AppStates::MatchStats);
    auto& a = d.s.Get<TeamDataDisplay>("Detail/TeamA");
    auto& b = d.s.Get<TeamDataDisplay>("Detail/TeamB");
    EXPECT_EQ(a.PageCount(), 2);
    EXPECT_EQ(b.PageCount(), 1);
    EXPECT_TRUE(d.s.Active("Detail/TeamA/Next"));
    EXPECT_EQ(d.s.Text("Detail/TeamA/PlayersPage"), "1 / 2");
    EXPECT_FALSE(d.s.Active("Detail/TeamB/Next")) << "fourteen fit one page";
    EXPECT_FALSE(d.s.Active("Detail/TeamB/PlayersPage"));

    d.Tap("Detail/TeamA/Next");
    // The two remaining players start again at slot 0, and the slots after them are hidden instead
    // of keeping players 2 to 13 of the first page.
    auto page = Cards(d, "TeamA");
    EXPECT_EQ(page[0], "214 a player 14");
    EXPECT_EQ(page[1], "215 a player 15");
    EXPECT_EQ(page[2], "-");
    EXPECT_EQ(d.s.Text("Detail/TeamA/PlayersPage"), "2 / 2");
    // Slot 1 on this page is player 15. The enlarged card must open the player the card shows now,
    // not player 1, who had the slot on the first page.
    d.Tap("Detail/TeamA/PlayerCard1");
    EXPECT_EQ(d.big[0]->playerName->text, "a player 15");

    // A live update keeps the page; showing the detail again starts at the first one.
    d.locator->OnMatchDataUpdated(MakeMatch("m1", "Running", 16, 14));
    EXPECT_EQ(Cards(d, "TeamA")[1], "215 a player 15");
    d.Tap("Detail/TeamA/Previous");
    EXPECT_EQ(Cards(d, "TeamA")[0], "200 a player 0");
    d.Tap("Detail/TeamA/Next");
    // Goes to the second page first, so that the return to "1 / 2" can come only from the detail
    // being shown again.
    d.s.Publish(AppStates::MatchStats);
    EXPECT_EQ(Cards(d, "TeamA")[0], "200 a player 0");
    EXPECT_EQ(d.s.Text("Detail/TeamA/PlayersPage"), "1 / 2");
}

TEST(MatchDataDisplay, LeavingTheDetailHidesItAndItsErrorPanel) {
    // A scene for each state the detail can be left for, the cleared state None included, so every
    // one is tested from a detail that is open.
    for (AppStates state : {AppStates::MatchListing, AppStates::LoadingScreen, AppStates::None}) {
        SCOPED_TRACE(static_cast<int>(state));
        DetailScene d;
        d.Select(MakeMatch("m1", "Running"));
        d.s.Publish(AppStates::MatchStats);
        // Switched on by hand, so that leaving has a visible panel to hide. Without this the
        // checks on the panel would pass whatever the display did.
        d.s.engine.FindPath("SomethingWentwrong")->SetActive(true);
        d.s.Publish(state);
        EXPECT_FALSE(d.s.Active("Detail"));
        EXPECT_FALSE(d.s.Active("SomethingWentwrong"));
        // The detail showing again does not bring the error panel back.
        d.s.engine.FindPath("Detail")->SetActive(true);
        // The panel keeps a flag of its own outside Detail, so it must have been switched off
        // itself and must stay off when MatchStats comes back.
        d.s.Publish(AppStates::MatchStats);
        EXPECT_TRUE(d.s.Active("Detail"));
        EXPECT_FALSE(d.s.Active("SomethingWentwrong"));
    }
}
