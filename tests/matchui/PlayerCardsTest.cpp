// The small player cards and the enlarged cards they open.
#include <gtest/gtest.h>

#include <algorithm>

#include "matchui/DetailScene.h"

using namespace statstest;

namespace {

using KLOStatsData::Teams;

// The nine labels of an enlarged card, in the order they are written.
std::vector<std::string> BigLabels(const BigCardDisplay& card) {
    // The expected lists in the tests follow this order, so moving a label here means moving it in
    // every case. The third place is the red cards, for example, where the last case expects "01".
    return {card.YC->text,
            card.BC->text,
            card.RC->text,
            card.ellim2min->text,
            card.totalshots->text,
            card.effeciency->text,
            card.playerPosition->text,
            card.playerName->text,
            card.playerNumber->text};
}

// A detail on display: the match selected, its photos in, MatchStats published.
MatchStatsPtr ShowMatch(DetailScene& d, const std::string& id = "m1") {
    // Backgrounds and photos are set before the match is selected, since selecting it is what
    // passes the backgrounds on to the enlarged cards. The returned record is the one on display,
    // so a test can still change it afterwards.
    auto match = MakeMatch(id, "Running");
    match->team_a.bgflagtex = Solid({120, 0, 0, 255});
    match->team_b.bgflagtex = Solid({0, 0, 120, 255});
    for (auto* team : {&match->team_a, &match->team_b}) {
        for (auto& p : team->players_statistics) {
            p->player_texture = Solid({0, 200, 0, 255});
        }
    }
    d.Select(match);
    d.s.Publish(AppStates::MatchStats);
    return match;
}

}  // namespace

TEST(BigCardDisplay, ShowsThePlayersTextsWithEmptyStatisticsAsZero) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        void (*edit)(PlayerStats&);
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases = {
        {"every value present",
         [](PlayerStats&) {},
         {"1", "3", "2", "4", "5", "60%", "Pivot", "a player 3", "203"}},
        {"empty statistics, position and number",
         [](PlayerStats& p) {
             // All six statistics are emptied here and have to read "0". Position and number are
             // not statistics, so they stay empty on the card.
             p.no_of_yellow_cards = p.no_of_exclusions = p.no_of_red_cards = "";
             p.no_of_2mins_eliminations = p.total_shots = p.all_shots_percentage = "";
             p.position = p.player_number = "";
         },
         {"0", "0", "0", "0", "0", "0", "", "a player 3", ""}},
        {"texts as received",
         [](PlayerStats& p) {
             p.all_shots_percentage = "33.3 %";
             p.no_of_red_cards = "01";
         },
         {"1", "3", "01", "4", "5", "33.3 %", "Pivot", "a player 3", "203"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DetailScene d;
        auto match = ShowMatch(d);
        // The record is changed after the small cards were filled but before the tap, so the
        // enlarged card has to read its texts from the record when it opens.
        c.edit(*match->team_a.players_statistics[3]);
        d.Tap("Detail/TeamA/PlayerCard3");
        EXPECT_EQ(BigLabels(*d.big[0]), c.shown);
        EXPECT_TRUE(d.Open(*d.big[0]));
    }
}

TEST(BigCardsManager, ATapOpensOnlyTheEnlargedCardsOfThePlayersTeam) {
    // Cards 0 and 2 both belong to team A and card 1 to team B, which shows that a tap reaches
    // every card of the team and not just the first.
    DetailScene d({.bigCards = {Teams::TA, Teams::TB, Teams::TA}});
    auto match = ShowMatch(d);
    d.Tap("Detail/TeamB/PlayerCard0");
    EXPECT_FALSE(d.Open(*d.big[0]));
    EXPECT_TRUE(d.Open(*d.big[1]));
    EXPECT_FALSE(d.Open(*d.big[2]));
    EXPECT_EQ(d.big[1]->teamplayer, match->team_b.players_statistics[0]);
    EXPECT_EQ(d.big[0]->playerName->text, "");

    d.Tap("Detail/TeamA/PlayerCard1");
    EXPECT_TRUE(d.Open(*d.big[0]));
    EXPECT_TRUE(d.Open(*d.big[2]));
    EXPECT_EQ(d.big[2]->playerName->text, "a player 1");
    // Team A's tap must not write into team B's card, so that one still holds the player from the
    // first tap.
    EXPECT_EQ(d.big[1]->playerName->text, "b player 0");
}

TEST(BigCardDisplay, ASecondPlayerWhileOpenRefillsTheCardAndPlaysItsAnimation) {
    DetailScene d;
    ShowMatch(d);
    // The trigger count adds up over the whole test. The first opening leaves it at 0, the second
    // player raises it to 1, and it has to be 1 still after closing and opening again.
    Animator& animator = *d.big[0]->BigCardAnimator;
    d.Tap("Detail/TeamA/PlayerCard0");
    EXPECT_TRUE(d.Open(*d.big[0]));
    EXPECT_EQ(animator.TriggerCount("Play"), 0u);
    d.Tap("Detail/TeamA/PlayerCard6");
    EXPECT_TRUE(d.Open(*d.big[0]));
    EXPECT_EQ(animator.TriggerCount("Play"), 1u);
    EXPECT_EQ(d.big[0]->playerName->text, "a player 6");

    // Closed and opened again: it opens without the animation trigger.
    d.Tap("Detail/BigCard0/BigDisplay/BigCardClose");
    EXPECT_FALSE(d.Open(*d.big[0]));
    d.Tap("Detail/TeamA/PlayerCard2");
    EXPECT_TRUE(d.Open(*d.big[0]));
    EXPECT_EQ(animator.TriggerCount("Play"), 1u);
}

TEST(BigCardDisplay, LeavingTheDetailClosesTheCard) {
    DetailScene d;
    ShowMatch(d);
    d.Tap("Detail/TeamB/PlayerCard0");
    ASSERT_TRUE(d.Open(*d.big[1]));
    d.s.Publish(AppStates::MatchListing);
    // Switching the detail's root back on makes sure the card was really closed and does not
    // merely look so because its parent is hidden.
    d.s.engine.FindPath("Detail")->SetActive(true);
    EXPECT_FALSE(d.Open(*d.big[1]));
}

TEST(BigCardDisplay, ShowsTheTeamsBackgroundAndThePhotoOrTheDefaultAvatar) {
    DetailScene d;
    auto match = ShowMatch(d);
    // Only player 1 loses the photo. Player 0 is shown first, so the default avatar also has to
    // replace a photo that is already on the surface.
    match->team_b.players_statistics[1]->player_texture = nullptr;
    d.big[1]->Bckgrnd = match->team_b.bgflagtex;
    d.Tap("Detail/TeamB/PlayerCard0");
    // On both card sizes material 0 is the team's background and material 2 the player's photo or
    // the default avatar.
    EXPECT_EQ(DetailScene::Surface(*d.big[1], 0), match->team_b.bgflagtex);
    EXPECT_EQ(DetailScene::Surface(*d.big[1], 2),
              match->team_b.players_statistics[0]->player_texture);
    d.Tap("Detail/TeamB/PlayerCard1");
    EXPECT_EQ(DetailScene::Surface(*d.big[1], 2), d.avatar);
    // Material 1 is the card's frame: never touched.
    EXPECT_EQ(DetailScene::Surface(*d.big[1], 1), nullptr);
    EXPECT_EQ(DetailScene::Surface(d.Card("TeamB", 1), 1), nullptr);
}

TEST(BigCardsManager, TheBackgroundsAreTheSelectedMatchsEvenWhereItHasNone) {
    DetailScene d;
    auto first = MakeMatch("m1", "Running");
    first->team_a.bgflagtex = Solid({120, 0, 0, 255});
    first->team_b.bgflagtex = Solid({0, 0, 120, 255});
    d.Select(first);  // the tap hands the backgrounds to the enlarged cards
    d.s.Publish(AppStates::MatchStats);
    EXPECT_EQ(d.big[0]->Bckgrnd, first->team_a.bgflagtex);
    EXPECT_EQ(d.big[1]->Bckgrnd, first->team_b.bgflagtex);

    // Team A has no background in this match. The null has to be handed on like any texture, or
    // the card would keep the one from the first match.
    auto flagless = MakeMatch("m2", "Running");
    flagless->team_b.bgflagtex = Solid({0, 0, 60, 255});
    d.Select(flagless);
    d.s.Publish(AppStates::MatchStats);
    EXPECT_EQ(d.big[0]->Bckgrnd, nullptr);
    EXPECT_EQ(d.big[1]->Bckgrnd, flagless->team_b.bgflagtex);
    d.Tap("Detail/TeamA/PlayerCard0");
    EXPECT_EQ(DetailScene::Surface(*d.big[0], 0), nullptr) << "not the previous match's flag";
    // The small cards of a team without a background flag show none either.
    EXPECT_EQ(DetailScene::Surface(d.Card("TeamA", 0), 0), nullptr);
    EXPECT_EQ(DetailScene::Surface(d.Card("TeamB", 0), 0), flagless->team_b.bgflagtex);
}

TEST(PlayerCard, ASmallCardShowsNoBackgroundWhereItsTeamHasNone) {
    DetailScene d;
    auto match = ShowMatch(d);
    PlayerCard& card = d.Card("TeamA", 0);
    EXPECT_EQ(DetailScene::Surface(card, 0), match->team_a.bgflagtex);
    auto player = std::make_shared<PlayerStats>();
    player->player_name = "Substitute";
    // Fills a card that already shows a player and a background, so passing null checks that the
    // old background is removed.
    card.SetPlayerData(player, nullptr);
    EXPECT_EQ(DetailScene::Surface(card, 0), nullptr);
    EXPECT_EQ(DetailScene::Surface(card, 2), d.avatar);
    EXPECT_EQ(card.PlayerName->text, "Substitute");
}

TEST(BigCardDisplay, AnOpenEnlargedCardShowsALiveUpdatesValuesAtOnce) {
    DetailScene d;
    auto shown = ShowMatch(d);
    d.Tap("Detail/TeamB/PlayerCard4");
    ASSERT_TRUE(d.Open(*d.big[1]));
    const TexturePtr photo = shown->team_b.players_statistics[4]->player_texture;
    auto refreshed = MakeMatch("m1", "Running");
    // With 14 players, reversing moves index 4 to 13 - 4 = 9. The open card therefore has to find
    // its player by identity; going by position would show somebody else.
    std::reverse(refreshed->team_b.players_statistics.begin(),
                 refreshed->team_b.players_statistics.end());
    auto& player = *refreshed->team_b.players_statistics[9];  // the same player, listed elsewhere
    // Stops the test here if the reversal did not put the expected player at index 9, since the
    // checks below would then be about another one.
    ASSERT_EQ(player.player_name, "b player 4");
    player.total_shots = "9";
    player.no_of_yellow_cards = "";
    d.locator->OnMatchDataUpdated(refreshed);
    EXPECT_TRUE(d.Open(*d.big[1]));
    // The card has to point at the new record and not just copy its texts, so that later reads use
    // the refreshed player.
    EXPECT_EQ(d.big[1]->teamplayer, refreshed->team_b.players_statistics[9]);
    EXPECT_EQ(d.big[1]->playerName->text, "b player 4");
    EXPECT_EQ(d.big[1]->totalshots->text, "9");
    EXPECT_EQ(d.big[1]->YC->text, "0");
    EXPECT_EQ(DetailScene::Surface(*d.big[1], 2), photo);
    EXPECT_EQ(d.big[1]->BigCardAnimator->TriggerCount("Play"), 0u) << "refilled, not replayed";
    EXPECT_FALSE(d.Open(*d.big[0]));
}

TEST(PlayerCard, AfterALiveUpdateTheEnlargedCardShowsTheNewStatisticsAndTheOldPhoto) {
    DetailScene d;
    auto shown = ShowMatch(d);
    const TexturePtr photo = shown->team_b.players_statistics[4]->player_texture;
    auto refreshed = MakeMatch("m1", "Running");
    auto& player = *refreshed->team_b.players_statistics[4];
    player.total_shots = "9";
    player.all_shots_percentage = "78%";
    player.no_of_yellow_cards = "";
    // Here the update arrives while no enlarged card is open. The small card has to take over the
    // new record, because the tap that follows opens the enlarged card with that card's player.
    d.locator->OnMatchDataUpdated(refreshed);
    d.Tap("Detail/TeamB/PlayerCard4");
    EXPECT_EQ(d.big[1]->totalshots->text, "9");
    EXPECT_EQ(d.big[1]->effeciency->text, "78%");
    EXPECT_EQ(d.big[1]->YC->text, "0");
    EXPECT_EQ(DetailScene::Surface(*d.big[1], 2), photo);
    // Without this the comparison above would also hold if both textures were null.
    EXPECT_TRUE(photo);
}

TEST(PlayerCard, ATapOnACardWithoutAPlayerDoesNothing) {
    // One card more than there are players, so index 14 is the first without one. It has to stay
    // blank and its tap must not open or fill the enlarged card.
    DetailScene d({.cardsPerTeam = 15});
    ShowMatch(d);  // 14 players: the fifteenth card stays empty
    d.Tap("Detail/TeamA/PlayerCard14");
    EXPECT_FALSE(d.Open(*d.big[0]));
    EXPECT_EQ(d.big[0]->teamplayer, nullptr);
    EXPECT_EQ(d.Card("TeamA", 14).PlayerName->text, "");
}
