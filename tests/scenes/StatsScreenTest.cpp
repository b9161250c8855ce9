// The statistics screen end to end: the real "StatsScene" against the sample backend over HTTP on
// 127.0.0.1, in virtual time, checked by what a user sees (labels, shown objects, pictures on
// the surfaces) and by what the backend was asked (its access log).
#include <gtest/gtest.h>

#include "support/Touching.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>

#include "SampleBackend.h"
#include "host/DesktopSystem.h"
#include "matchdata/BackendModule.h"
#include "matchdata/DataLocator.h"
#include "matchui/PlayerCard.h"
#include "platform/data/Dates.h"
#include "platform/render/Material.h"
#include "platform/ui/Ui.h"
#include "shell/AppStatesPublisher.h"
#include "shell/DatatAcrossScenes.h"
#include "shell/LoadingScreenManager.h"
#include "support/ScreenProbe.h"
#include "support/StatsScreen.h"

using KLOAppStates::AppStates;

namespace {

// Object paths run from the scene's root canvas downwards, separated by slashes. They have to
// match the scene's object names letter for letter, odd spellings included, because the tests look
// objects up by these strings and extend them with Join.
constexpr const char* kRunning = "Canvas/DataMenues/RunningMatches";
constexpr const char* kFinished = "Canvas/DataMenues/FinishedMatches";
constexpr const char* kDetail = "Canvas/DataMenues/MatchDisplay";
constexpr const char* kBack = "Canvas/BackControls/Backbutton";
constexpr const char* kIosBack = "Canvas/BackControls/IOSBAck";

std::string Join(const std::string& a, const std::string& b) {
    return a + "/" + b;
}

// Compares the colour channels within an inclusive tolerance but wants the alpha equal. With the
// default of 8, (8, 77, 170, 255) passes for the jersey (0, 85, 164, 255), while (9, 85, 164, 255)
// or a half-transparent pixel does not. It serves the photos and the background flags; the round
// flags are PNG files, which lose nothing, and are compared exactly.
bool Near(Rgba a, Rgba b, int tolerance = 8) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && a.a == b.a;
}

std::string Describe(Rgba c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
           ", " + std::to_string(c.a) + ")";
}

// The display culture and time zone the expected dates are written in.
StatsSetup Pinned(RunPlatform platform = RunPlatform::Android) {
    // Sao Paulo is three hours behind UTC on the demo day, so a 15:30 UTC kick-off has to read
    // 12:30:00, and pt-BR puts the day before the month. Without both settings the expected dates
    // would depend on the machine that runs the test.
    StatsSetup setup;
    setup.platform = platform;
    setup.culture = "pt-BR";
    setup.timeZone = "America/Sao_Paulo";
    return setup;
}

// Builds entries in the form the screen's recorded progress has, text and whole percentage joined
// by a colon: Progress("preparing playground", {2, 5}) gives "preparing playground:2" and
// "preparing playground:5".
std::vector<std::string> Progress(const std::string& text, std::vector<int> values) {
    std::vector<std::string> out;
    for (int v : values) {
        out.push_back(text + ":" + std::to_string(v));
    }
    return out;
}

// One step for each of the 13 details, as a percentage with the fraction cut off: the first is 100
// / 13 = 7.69, shown as 7, and the fourth is 400 / 13 = 30.77, shown as 30.
const std::vector<std::string> kDemoDetails = {
    "Loading matches:7",  "Loading matches:15", "Loading matches:23", "Loading matches:30",
    "Loading matches:38", "Loading matches:46", "Loading matches:53", "Loading matches:61",
    "Loading matches:69", "Loading matches:76", "Loading matches:84", "Loading matches:92",
    "Loading matches:100"};

// Twenty-six steps, again cut to whole percent: 1 of 26 is 3.8 and gives 3, 7 of 26 is 26.9 and
// gives 26. That is twice the 13 matches and not the 44 flag requests, so progress steps and
// requests must not be equated here.
const std::vector<int> kDemoListFlags = {3,  7,  11, 15, 19, 23, 26, 30, 34, 38, 42, 46, 50,
                                         53, 57, 61, 65, 69, 73, 76, 80, 84, 88, 92, 96, 100};

// Requests of the demo day's list: the listing, 13 details, both flags of both teams of the 11
// matches that have started. Opening a match adds its 32 photos.
constexpr std::size_t kDemoList = 1 + 13 + 44;
// Sixteen players in each of the two teams, one photo each.
constexpr std::size_t kPhotos = 32;

// The player photos are head and shoulders on a jersey (at 64, 150).
constexpr Rgba kFranceJersey{0, 85, 164, 255};
// Opaque black. Since Near wants the same alpha, a picture left transparent black does not pass
// for this jersey.
constexpr Rgba kGermanyJersey{0, 0, 0, 255};

// Loads the demo day and opens France against Germany, the first live match.
void OpenFranceGermany(StatsScreen& screen) {
    // A failing ASSERT in here returns from this helper alone, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop their own test as well. On success the detail is open, with
    // 13 + 26 + 32 progress steps recorded and the list's requests plus 32 photo requests made.
    screen.Launch({{"CompId", "demo"}});
    ASSERT_TRUE(screen.WaitFor(AppStates::MatchListing));
    screen.Touch(Join(kRunning, "MatchMenuItem0"));
    ASSERT_TRUE(screen.WaitFor(AppStates::MatchStats, 60));
}

}  // namespace

// Follows one launch in the order a user meets it: the loading screen, the progress texts, the two
// lists, and last the requests behind them. Later tests rely on the totals established here.
TEST(StatsScreen, AListModeDayFromLaunchToTheList) {
    StatsScreen screen(Pinned());
    ASSERT_TRUE(screen.started) << screen.error;
    screen.Launch({{"CompId", "demo"}});
    ASSERT_TRUE(screen.WaitForScene());
    EXPECT_TRUE(screen.Active("Canvas/LoadingScreen"));
    // These starting texts can be read only between the scene's arrival and the first progress
    // step, which is why the test waits for the scene before it waits for the list.
    EXPECT_EQ(screen.Text("Canvas/LoadingScreen/ProgressText"), "0");
    EXPECT_EQ(screen.Text("Canvas/LoadingScreen/LoadingText"), "Loading matches");
    ASSERT_TRUE(screen.WaitFor(AppStates::MatchListing));

    // The whole sequence is compared, 13 detail steps and then 26 flag steps, so a missing,
    // repeated or reordered step fails, not just a wrong final percentage.
    auto expected = kDemoDetails;
    for (auto& p : Progress("preparing match list", kDemoListFlags)) {
        expected.push_back(p);
    }
    EXPECT_EQ(screen.progress, expected);
    EXPECT_FALSE(screen.Active("Canvas/LoadingScreen"));
    // On Android the list shows neither back control. The iOS control appears on the list when the
    // platform is iOS, and the other one appears once a match has been opened from the list.
    EXPECT_FALSE(screen.Active(kBack));
    EXPECT_FALSE(screen.Active(kIosBack));

    // The live matches, five to a page, in the backend's order.
    struct Entry {
        const char* teamA;
        const char* teamB;
        // Both score labels joined with a hyphen: "27-25" stands for 27 in team A's label and 25
        // in team B's.
        const char* score;
        const char* venue;
        Rgba flagA, flagB;  // the middle of each rounded flag
    };
    const Entry live[] = {
        {"France",
         "Germany",
         "27-25",
         "Ginásio do Ibirapuera",
         {255, 255, 255, 255},
         {221, 0, 0, 255}},
        {"Denmark", "Sweden", "24-21", "Arena Carioca 1", {255, 255, 255, 255}, {254, 204, 0, 255}},
        {"Norway", "Spain", "19-19", "Ginásio Nilson Nelson", {0, 32, 91, 255}, {241, 191, 0, 255}},
        {"Croatia",
         "Iceland",
         "18-20",
         "Ginásio Mineirinho",
         {255, 255, 255, 255},
         {220, 30, 53, 255}},
        {"Hungary",
         "Portugal",
         "14-15",
         "Ginásio Gigantinho",
         {255, 255, 255, 255},
         {255, 0, 0, 255}},
    };
    EXPECT_TRUE(screen.Active(Join(kRunning, "Header")));
    // Entries are numbered from 0 within the page, so these five indices cover the first page and
    // say nothing about the matches behind it.
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(live[i].teamA);
        const std::string entry = Join(kRunning, "MatchMenuItem" + std::to_string(i));
        ASSERT_TRUE(screen.Active(entry));
        EXPECT_EQ(screen.Text(entry + "/Status"), "Live");
        EXPECT_EQ(screen.Text(entry + "/TeamAname"), live[i].teamA);
        EXPECT_EQ(screen.Text(entry + "/TeamBname"), live[i].teamB);
        EXPECT_EQ(screen.Text(entry + "/TeamAScore") + "-" + screen.Text(entry + "/TeamBScore"),
                  live[i].score);
        // Searching backwards from position 0 can match at the start of the text alone, so this
        // checks that the label begins with the venue and leaves whatever follows it open.
        EXPECT_EQ(screen.Text(entry + "/Venue").rfind(live[i].venue, 0), 0u)
            << screen.Text(entry + "/Venue");
        for (auto [flag, colour] :
             {std::pair{"/FlagA", live[i].flagA}, std::pair{"/FlagB", live[i].flagB}}) {
            const TexturePtr picture = screen.Picture(entry + flag);
            // An ASSERT and not an EXPECT, because the following lines dereference the picture.
            ASSERT_TRUE(picture) << flag;
            EXPECT_EQ(picture->Width(), 128);
            // With a width of 128, column 64 is the middle, well inside the rounded shape, whereas
            // (1, 1) lies in the corner that rounding cuts away.
            EXPECT_EQ(picture->GetPixel(64, 64), colour)
                << flag << " " << Describe(picture->GetPixel(64, 64));
            EXPECT_EQ(picture->GetPixel(1, 1).a, 0);  // rounded: transparent corners
        }
    }
    // The second page holds the other two.
    EXPECT_EQ(screen.Text(Join(kRunning, "PageIndicator")), "1 / 2");
    screen.Touch(Join(kRunning, "NextPage"));
    EXPECT_EQ(screen.Text(Join(kRunning, "PageIndicator")), "2 / 2");
    // Paging refills the same five entry objects: MatchMenuItem0 held France and now holds the
    // sixth live match. Seven live matches leave two on this page, so entries 2 to 4 have to be
    // hidden instead of keeping the first page's texts.
    EXPECT_EQ(screen.Text(Join(kRunning, "MatchMenuItem0/TeamAname")), "Brazil");
    EXPECT_EQ(screen.Text(Join(kRunning, "MatchMenuItem1/TeamAname")), "Egypt");
    for (int i = 2; i < 5; ++i) {
        EXPECT_FALSE(screen.Active(Join(kRunning, "MatchMenuItem" + std::to_string(i))));
    }
    // Going back must fill the entries again, not merely change the page number.
    screen.Touch(Join(kRunning, "PreviousPage"));
    EXPECT_EQ(screen.Text(Join(kRunning, "MatchMenuItem0/TeamAname")), "France");

    // The finished matches show their kick-off (15:30 and 18:00 UTC) in local time, as the
    // venues' clocks showed it.
    const char* finished[][2] = {{"Netherlands", "23/12/2026, 12:30:00"},
                                 {"Slovenia", "23/12/2026, 12:30:00"},
                                 {"Qatar", "23/12/2026, 15:00:00"},
                                 {"Tunisia", "23/12/2026, 15:00:00"}};
    for (int i = 0; i < 4; ++i) {
        const std::string entry = Join(kFinished, "MatchMenuItem" + std::to_string(i));
        ASSERT_TRUE(screen.Active(entry)) << i;
        EXPECT_EQ(screen.Text(entry + "/TeamAname"), finished[i][0]);
        EXPECT_EQ(screen.Text(entry + "/Status"), finished[i][1]);
    }
    // Seven live and four finished matches make the 11 that have started. The other two of the
    // day's 13 appear in neither list.
    EXPECT_FALSE(screen.Active(Join(kFinished, "MatchMenuItem4")));
    // They fit one page: nowhere to page to, nothing to count.
    for (const char* control : {"PreviousPage", "NextPage", "PageIndicator"}) {
        EXPECT_FALSE(screen.Active(Join(kFinished, control))) << control;
    }

    // One listing, thirteen details in order, then the flags of every match that has started.
    auto log = screen.AccessLog(kDemoList);
    // Entries 0 to 13 are indexed below, so a shorter log has to end the test here instead of
    // being read past its end.
    ASSERT_GE(log.size(), 14u);
    EXPECT_EQ(log[0], "GET /demo/matches?date=" + TodayLocal() + " 200");
    for (int i = 0; i < 13; ++i) {
        // The details are requested in ascending order of match number, 1001 to 1013, including
        // the matches that turn out not to have started.
        EXPECT_EQ(log[1 + i], "GET /demo/matches/" + std::to_string(1001 + i) + " 200");
    }
    // The exact total, 1 + 13 + 44 = 58, also rules out requests that none of the single checks
    // looks for.
    EXPECT_EQ(log.size(), kDemoList);
    // A team has two flag files, a round one for the list and the detail's header and a background
    // one for its player cards. Both come with the list, so opening a match later needs no flag
    // request.
    EXPECT_EQ(screen.Count("GET /flags/fra_round.png 200"), 1u);
    EXPECT_EQ(screen.Count("GET /flags/ger_bg.jpg 200"), 1u);
    // The prefix covers both flag files of the team at once.
    EXPECT_EQ(screen.CountStarting("GET /flags/sui_"), 0u);  // not started: nothing fetched
    EXPECT_EQ(screen.CountStarting("GET /flags/bel_"), 0u);
    // Photos are left until a match is opened, which keeps the list's load independent of the
    // number of players.
    EXPECT_EQ(screen.CountStarting("GET /photos/"), 0u);
}

TEST(StatsScreen, ADayWithoutMatchesToDisplayShowsTheMessage) {
    // Two competitions that have to end in the same message. Each gets a screen of its own, so the
    // single log line at the end belongs to that launch alone.
    for (const char* comp : {"upcoming", "empty"}) {
        SCOPED_TRACE(comp);
        StatsScreen screen(Pinned());
        ASSERT_TRUE(screen.started) << screen.error;
        screen.Launch({{"CompId", comp}});
        // None is the state behind the message screens. Two more frames run before the objects are
        // checked.
        ASSERT_TRUE(screen.WaitFor(AppStates::None, 10));
        screen.system.StepFrames(2);
        EXPECT_TRUE(screen.Active("Canvas/DataMenues/NoMatchesToDesplay"));
        EXPECT_FALSE(screen.Active("Canvas/LoadingScreen"));
        EXPECT_FALSE(screen.Active(Join(kRunning, "MatchMenuItem0")));
        EXPECT_EQ(screen.AccessLog(1).size(), 1u);  // the listing only
    }
}

// Moves through the detail in an order that matters: first page of cards, second page, an enlarged
// card from there, back to the first page, then an enlarged card from the first page. Card numbers
// are positions on the current page, so each lookup depends on the page left by the step before.
TEST(StatsScreen, ATapOnALiveMatchOpensItsDetailWithTotalsCardsAndPhotos) {
    StatsScreen screen(Pinned());
    ASSERT_TRUE(screen.started) << screen.error;
    ASSERT_NO_FATAL_FAILURE(OpenFranceGermany(screen));
    screen.system.StepFrames(2);

    // The flags came with the list: only the photos were fetched, then the detail opened.
    ASSERT_EQ(screen.progress.size(), 13u + 26u + kPhotos);
    const std::vector<std::string> players(screen.progress.end() - kPhotos, screen.progress.end());
    // The count starts afresh for the photos: 1 of 32 is 3.1 percent and shows as 3, 32 of 32 as
    // 100.
    EXPECT_EQ(players.front(), "getting players ready:3");
    EXPECT_EQ(players.back(), "getting players ready:100");
    EXPECT_TRUE(screen.Active(kDetail));
    EXPECT_FALSE(screen.Active("Canvas/LoadingScreen"));
    EXPECT_FALSE(screen.Active(Join(kRunning, "MatchMenuItem0")));
    // Opened from the list, the detail has somewhere to go back to, so the in-app control appears
    // here after being hidden on the list.
    EXPECT_TRUE(screen.Active(kBack));

    // Which match this is.
    EXPECT_EQ(screen.TextNamed(kDetail, "TAName"), "France");
    EXPECT_EQ(screen.TextNamed(kDetail, "TBName"), "Germany");
    EXPECT_EQ(screen.TextNamed(kDetail, "MatchStatus"), "Live");
    EXPECT_EQ(screen.TextNamed(kDetail, "MatchVenue"), "Ginásio do Ibirapuera, São Paulo");

    // The totals as the backend sent them.
    const std::pair<const char*, const char*> totals[] = {
        {"TAScore", "27"},       {"TATotalShots", "47"},
        {"TA2MinEllim", "3"},    {"TA7MTotalShots", "3"},
        {"TAYC", "2"},           {"TARC", "0"},
        {"TABC", "0"},           {"TBScore", "25"},
        {"TBTotalShots", "39"},  {"TB2MinEllim", "1"},
        {"TB7MTotalShots", "2"}, {"TBYC", "2"},
        {"TBRC", "0"},           {"TBBC", "0"}};
    for (auto [label, value] : totals) {
        EXPECT_EQ(screen.TextNamed(kDetail, label), value) << label;
    }
    const TexturePtr flagA = screen.Picture(screen.Named(kDetail, "FlagA"));
    const TexturePtr flagB = screen.Picture(screen.Named(kDetail, "FlagB"));
    ASSERT_TRUE(flagA && flagB);
    EXPECT_EQ(flagA->GetPixel(64, 64), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(flagB->GetPixel(64, 64), (Rgba{221, 0, 0, 255}));

    // Fourteen cards a team, each with its player, photo and the team's background flag.
    struct Team {
        const char* display;
        Rgba jersey;
        Rgba background;  // the middle of the background flag
        std::vector<std::pair<int, std::string>> someNames;
    };
    const Team teams[] = {
        {"TeamADisplay",
         kFranceJersey,
         {255, 255, 255, 255},
         {{0, "Lucas Martin"}, {3, "Nathan Lefèvre"}, {13, "Hugo Lefèvre"}}},
        {"TeamBDisplay",
         kGermanyJersey,
         {221, 0, 0, 255},
         {{0, "Jonas Müller"}, {5, "Florian Becker"}, {13, "Lukas Fischer"}}},
    };
    // Gathers the names from both pages and both teams, 2 x 14 + 2 x 2 = 32, so that one check
    // afterwards can show that no player is missing or appears twice.
    std::vector<std::string> seenNames;
    for (const Team& team : teams) {
        SCOPED_TRACE(team.display);
        const std::string root = Join(kDetail, team.display);
        // A few fixed positions, with the first and last card of the page among them, pin the
        // order of the players; the collected names cover the rest.
        for (auto& [i, name] : team.someNames) {
            EXPECT_EQ(screen.Text(root + "/PlayerCard" + std::to_string(i) + "/PlayerName"), name);
        }
        for (int i = 0; i < 14; ++i) {
            SCOPED_TRACE(i);
            const std::string card = root + "/PlayerCard" + std::to_string(i);
            ASSERT_TRUE(screen.Active(card));
            seenNames.push_back(screen.Text(card + "/PlayerName"));
            EXPECT_FALSE(screen.Text(card + "/PlayerNumber").empty());
            // The second argument chooses one of the card's pictures: 2 is the player's photo and
            // 0 the background flag.
            const TexturePtr photo = screen.Picture(card, 2);
            ASSERT_TRUE(photo);
            EXPECT_EQ(photo->Width(), 128);
            EXPECT_EQ(photo->Height(), 160);
            // Row 150 of 160 falls on the jersey, whose colour tells the teams apart. A photo
            // placed on the other team's card would fail here even though its size is right.
            EXPECT_TRUE(Near(photo->GetPixel(64, 150), team.jersey))
                << Describe(photo->GetPixel(64, 150));
            const TexturePtr background = screen.Picture(card, 0);
            ASSERT_TRUE(background);
            EXPECT_EQ(background->Width(), 512);
            EXPECT_TRUE(Near(background->GetPixel(256, 128), team.background))
                << Describe(background->GetPixel(256, 128));
        }
    }
    // Sixteen players a team: the last two on the second page of its cards, with their photos.
    for (const char* display : {"TeamADisplay", "TeamBDisplay"}) {
        SCOPED_TRACE(display);
        const std::string root = Join(kDetail, display);
        EXPECT_EQ(screen.Text(root + "/PlayersPage"), "1 / 2");
        screen.Touch(root + "/NextPlayers");
        EXPECT_EQ(screen.Text(root + "/PlayersPage"), "2 / 2");
        for (int i = 0; i < 14; ++i) {
            const std::string card = root + "/PlayerCard" + std::to_string(i);
            // Exactly the first two cards may be shown: 16 players less the 14 of the first page.
            // The other twelve would otherwise still show first-page players.
            ASSERT_EQ(screen.Active(card), i < 2) << i;
            if (i < 2) {
                seenNames.push_back(screen.Text(card + "/PlayerName"));
                ASSERT_TRUE(screen.Picture(card, 2));
                // The width tells them apart: a photo is 128 wide, the avatar 64.
                EXPECT_NE(screen.Picture(card, 2)->Width(), 64) << "a photo, not the avatar";
            }
        }
    }
    EXPECT_EQ(screen.Text(Join(kDetail, "TeamBDisplay/PlayerCard1/PlayerName")), "Tobias Becker");
    // This card position also exists on the first page with another player. The enlarged card must
    // follow the player now shown, the sixteenth, and not the position.
    screen.Touch(Join(kDetail, "TeamBDisplay/PlayerCard1"));
    EXPECT_EQ(screen.Text(Join(kDetail, "BigCardB/BigDisplay/playerName")), "Tobias Becker");
    EXPECT_EQ(screen.Text(Join(kDetail, "BigCardB/BigDisplay/playerNumber")), "33");
    // Closed before anything else is touched, because an open enlarged card takes the taps meant
    // for what lies under it.
    screen.Touch(Join(kDetail, "BigCardB/BigDisplay/BigCardClose"));
    for (const char* display : {"TeamADisplay", "TeamBDisplay"}) {
        // Both teams return to their first page; PlayerCard5, touched further down, is hidden on
        // the second.
        screen.Touch(Join(kDetail, display) + "/PreviousPlayers");
    }
    EXPECT_EQ(seenNames.size(), 32u);
    // std::unique compares neighbours only, so the names are sorted first. Getting the end back
    // means it dropped nothing, hence no duplicates. A single empty name would slip through that,
    // so empty names are counted separately.
    std::sort(seenNames.begin(), seenNames.end());
    EXPECT_EQ(std::unique(seenNames.begin(), seenNames.end()), seenNames.end());
    EXPECT_EQ(std::count(seenNames.begin(), seenNames.end(), ""), 0);

    // 32 distinct photos, each fetched once; no flag again.
    screen.AccessLog(kDemoList + kPhotos);
    EXPECT_EQ(screen.CountStarting("GET /photos/fra_"), 16u);
    EXPECT_EQ(screen.CountStarting("GET /photos/ger_"), 16u);
    // Still the 44 requests of the list's load, so neither opening the match nor paging fetched a
    // flag again.
    EXPECT_EQ(screen.CountStarting("GET /flags/"), 44u);

    // A tapped German player opens the German enlarged card only.
    const std::string bigA = Join(kDetail, "BigCardA/BigDisplay");
    const std::string bigB = Join(kDetail, "BigCardB/BigDisplay");
    // Both are checked closed first, so that what is seen after the touch is the touch's doing.
    EXPECT_FALSE(screen.Active(bigA));
    EXPECT_FALSE(screen.Active(bigB));
    screen.Touch(Join(kDetail, "TeamBDisplay/PlayerCard5"));
    ASSERT_TRUE(screen.Active(bigB));
    EXPECT_FALSE(screen.Active(bigA));
    EXPECT_EQ(screen.Text(bigB + "/playerName"), "Florian Becker");
    EXPECT_EQ(screen.Text(bigB + "/playerNumber"), "6");
    EXPECT_EQ(screen.Text(bigB + "/playerPosition"), "Right Back");
    EXPECT_EQ(screen.TextNamed(bigB, "totalshots"), "5");
    EXPECT_EQ(screen.TextNamed(bigB, "effeciency"), "100%");
    EXPECT_EQ(screen.TextNamed(bigB, "YC"), "0");
    // The enlarged card must show the very pictures of the tapped card, both photo and background,
    // and not reload them or keep those of the player enlarged before.
    EXPECT_EQ(screen.Picture(bigB + "/CardMeshRendrer", 2),
              screen.Picture(Join(kDetail, "TeamBDisplay/PlayerCard5"), 2));
    EXPECT_EQ(screen.Picture(bigB + "/CardMeshRendrer", 0),
              screen.Picture(Join(kDetail, "TeamBDisplay/PlayerCard5"), 0));

    // Another German player's card lies under the open enlarged card: a finger reaches the
    // enlarged card, which stays as it is.
    EXPECT_FALSE(
        TapOn(screen.system.input, *screen.Object(Join(kDetail, "TeamBDisplay/PlayerCard4"))));
    // Gives a tap that did get through time to act, so that the unchanged card below means
    // something.
    screen.system.StepFrames(2);
    EXPECT_TRUE(screen.Active(bigB));
    EXPECT_EQ(screen.Text(bigB + "/playerName"), "Florian Becker");
    // A second opening of the same card would leave the text and the visibility as they are; the
    // trigger count shows that its animation was not set off again either.
    EXPECT_EQ(screen.Object(bigB)->Get<Animator>()->TriggerCount("Play"), 0u);

    // Closing goes back to the detail, not to the list.
    screen.Touch(bigB + "/BigCardClose");
    EXPECT_FALSE(screen.Active(bigB));
    EXPECT_TRUE(screen.Active(kDetail));
}

TEST(StatsScreen, ALiveMatchIsRefreshedEveryThirtySecondsUntilTheUserGoesBack) {
    StatsScreen screen(Pinned());
    ASSERT_TRUE(screen.started) << screen.error;
    ASSERT_NO_FATAL_FAILURE(OpenFranceGermany(screen));
    const std::string details = "GET /demo/matches/1005 200";
    screen.AccessLog(kDemoList + kPhotos);
    ASSERT_EQ(screen.Count(details), 1u);  // from the list's load

    screen.system.StepSeconds(29.5);
    EXPECT_EQ(screen.Count(details), 1u);
    screen.system.StepSeconds(1);
    // The number passed is the running total expected so far: the list's 58, the 32 photos and one
    // refresh.
    screen.AccessLog(kDemoList + kPhotos + 1);
    EXPECT_EQ(screen.Count(details), 2u);
    screen.system.StepSeconds(29);
    EXPECT_EQ(screen.Count(details), 2u);
    screen.system.StepSeconds(1.5);
    screen.AccessLog(kDemoList + kPhotos + 2);
    EXPECT_EQ(screen.Count(details), 3u);

    // The refreshed records still show the same totals and keep the photos.
    EXPECT_EQ(screen.TextNamed(kDetail, "TAScore"), "27");
    EXPECT_TRUE(screen.Active(kDetail));
    auto* card = screen.Object(Join(kDetail, "TeamADisplay/PlayerCard2"))->Get<PlayerCard>();
    ASSERT_TRUE(card->thisplayer);
    // A refresh brings new player records. The card has to point into the match now selected,
    // since one still holding an earlier record would show figures that no longer change.
    EXPECT_EQ(card->thisplayer, DataLocator::GetSelectedMatchData()->team_a.players_statistics[2]);
    // The new record carries the photo already loaded for the player. The count of 32 photo
    // requests below shows that it was handed over and not fetched again.
    EXPECT_TRUE(card->thisplayer->player_texture);
    screen.Tap(Join(kDetail, "TeamADisplay/PlayerCard2"));
    EXPECT_EQ(screen.Picture(Join(kDetail, "BigCardA/BigDisplay/CardMeshRendrer"), 2),
              card->thisplayer->player_texture);
    EXPECT_EQ(screen.CountStarting("GET /photos/"), 32u);

    // Back to the list: the detail's refreshes end; the match comes again only with the list's.
    const std::string listing = "GET /demo/matches?date=" + TodayLocal() + " 200";
    // Taken before going back, so that the comparison at the end sees just the listings made while
    // the list is shown.
    const std::size_t listings = screen.Count(listing);
    screen.Touch(kBack);
    EXPECT_EQ(screen.State(), AppStates::MatchListing);
    EXPECT_TRUE(screen.Active(Join(kRunning, "MatchMenuItem0")));
    EXPECT_FALSE(screen.Active(kDetail));
    EXPECT_FALSE(screen.Active(kBack));
    screen.system.StepSeconds(90);
    screen.AccessLog(kDemoList + kPhotos + 3);
    EXPECT_GE(screen.Count(listing), listings + 1);
    // Three requests for the match were made before going back. Each list refresh may add one
    // more, so the growth may not exceed that of the listings; a detail timer still running would
    // push it above.
    EXPECT_LE(screen.Count(details) - 3, screen.Count(listing) - listings);
}

// The single details request comes from the list's load. Seventy seconds span two intervals of 30,
// enough for a refresh to show if a finished match had one.
TEST(StatsScreen, AFinishedMatchIsNeverRefreshed) {
    StatsScreen screen(Pinned());
    ASSERT_TRUE(screen.started) << screen.error;
    screen.Launch({{"CompId", "demo"}});
    ASSERT_TRUE(screen.WaitFor(AppStates::MatchListing));
    screen.Tap(Join(kFinished, "MatchMenuItem0"));
    ASSERT_TRUE(screen.WaitFor(AppStates::MatchStats, 60));
    EXPECT_EQ(screen.TextNamed(kDetail, "TAScore"), "31");
    EXPECT_EQ(screen.TextNamed(kDetail, "TAName"), "Netherlands");
    EXPECT_EQ(screen.TextNamed(kDetail, "MatchStatus"), "Finished");
    screen.system.StepSeconds(70);
    EXPECT_EQ(screen.Count("GET /demo/matches/1001 200"), 1u);
}

TEST(StatsScreen, AMatchWithThirteenPlayersIsRejectedAndBackReturnsToTheList) {
    StatsScreen screen(Pinned());
    ASSERT_TRUE(screen.started) << screen.error;
    screen.Launch({{"CompId", "demo"}});
    ASSERT_TRUE(screen.WaitFor(AppStates::MatchListing));
    const std::string japan = Join(kFinished, "MatchMenuItem3");
    // Makes sure the entry is the intended match before it is touched; otherwise a changed order
    // in the sample data would test a different match.
    ASSERT_EQ(screen.Text(japan + "/TeamBname"), "Japan");
    screen.Touch(japan);
    screen.system.StepFrames(30);

    // The rejection comes before any photo is requested, and it replaces the list with the message
    // while leaving Back available as the way out.
    EXPECT_EQ(screen.State(), AppStates::None);
    EXPECT_TRUE(screen.Active("Canvas/DataMenues/SomethingWentwrong"));
    EXPECT_FALSE(screen.Active(kDetail));
    EXPECT_FALSE(screen.Active("Canvas/LoadingScreen"));
    EXPECT_FALSE(screen.Active(japan));
    EXPECT_TRUE(screen.Active(kBack));
    EXPECT_EQ(screen.CountStarting("GET /photos/"), 0u);

    screen.Tap(kBack);
    EXPECT_EQ(screen.State(), AppStates::MatchListing);
    EXPECT_FALSE(screen.Active("Canvas/DataMenues/SomethingWentwrong"));
    EXPECT_TRUE(screen.Active(japan));
    EXPECT_FALSE(screen.Active(kBack));

    // Another match still opens after the rejected one.
    screen.Tap(Join(kRunning, "MatchMenuItem1"));
    ASSERT_TRUE(screen.WaitFor(AppStates::MatchStats, 60));
    EXPECT_EQ(screen.TextNamed(kDetail, "TAScore"), "24");
}

// With a match number in the launch parameters the list is skipped, so the flags the list would
// have brought must be fetched with the match: 1 details request, 4 flags and 32 photos.
TEST(StatsScreen, SingleMatchModeOpensTheHostsMatchDirectly) {
    StatsScreen screen(Pinned());
    ASSERT_TRUE(screen.started) << screen.error;
    screen.Launch({{"CompId", "demo"}, {"MatchId", "1006"}});
    ASSERT_TRUE(screen.WaitFor(AppStates::MatchStats, 60));
    screen.system.StepFrames(2);

    // Nothing was there: four flag steps, then both teams' players.
    ASSERT_EQ(screen.progress.size(), 4u + kPhotos);
    // Flags and photos share one scale of 36 steps: 1 to 4 of 36 are 2.8, 5.6, 8.3 and 11.1
    // percent, cut to 2, 5, 8 and 11. After a list load the photos have the scale to themselves
    // and begin at 3.
    EXPECT_EQ(std::vector<std::string>(screen.progress.begin(), screen.progress.begin() + 4),
              Progress("preparing playground", {2, 5, 8, 11}));
    EXPECT_EQ(screen.progress.back(), "getting players ready:100");
    EXPECT_TRUE(screen.Active(kDetail));
    EXPECT_EQ(screen.TextNamed(kDetail, "TAScore"), "24");
    EXPECT_EQ(screen.TextNamed(kDetail, "TBScore"), "21");
    EXPECT_EQ(screen.TextNamed(kDetail, "TBBC"), "1");
    EXPECT_EQ(screen.TextNamed(kDetail, "TB2MinEllim"), "3");
    // The flags were downloaded after the detail took the match, and still reach it.
    const TexturePtr flagA = screen.Picture(screen.Named(kDetail, "FlagA"));
    const TexturePtr flagB = screen.Picture(screen.Named(kDetail, "FlagB"));
    ASSERT_TRUE(flagA && flagB);
    EXPECT_EQ(flagA->GetPixel(64, 64), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(flagB->GetPixel(64, 64), (Rgba{254, 204, 0, 255}));
    EXPECT_EQ(screen.Text(Join(kDetail, "TeamBDisplay/PlayerCard0/PlayerName")), "Oscar Andersson");
    // The last card of the first page, so the photos reached the whole page and not just its
    // start.
    EXPECT_TRUE(screen.Picture(Join(kDetail, "TeamBDisplay/PlayerCard13"), 2));
    // The tapped player's enlarged card has its team's background.
    screen.Tap(Join(kDetail, "TeamADisplay/PlayerCard3"));
    const TexturePtr background =
        screen.Picture(Join(kDetail, "BigCardA/BigDisplay/CardMeshRendrer"), 0);
    ASSERT_TRUE(background);
    // The background flag arrived after the detail had taken the match, so this also shows that
    // the enlarged card uses the flag as it is when the card is tapped.
    EXPECT_TRUE(Near(background->GetPixel(256, 128), {255, 255, 255, 255}));
    EXPECT_EQ(screen.Text(Join(kDetail, "BigCardA/BigDisplay/playerName")), "Magnus Pedersen");

    // The list never showed: neither did the in-app back control.
    EXPECT_FALSE(screen.Active(kBack));
    EXPECT_FALSE(screen.Active(Join(kRunning, "MatchMenuItem0")));
    auto log = screen.AccessLog(1 + 4 + kPhotos);
    ASSERT_FALSE(log.empty());
    // The match itself is the first request: no listing was asked for.
    EXPECT_EQ(log[0], "GET /demo/matches/1006 200");
    EXPECT_EQ(log.size(), 1 + 4 + kPhotos);

    // A live match: refreshed 30 seconds after it opened.
    screen.system.StepSeconds(30.5);
    screen.AccessLog(1 + 4 + kPhotos + 1);
    EXPECT_EQ(screen.Count("GET /demo/matches/1006 200"), 2u);
}

TEST(StatsScreen, SingleMatchModeWithAMatchThatHasNotStarted) {
    StatsScreen screen(Pinned());
    ASSERT_TRUE(screen.started) << screen.error;
    screen.Launch({{"CompId", "demo"}, {"MatchId", "1012"}});
    ASSERT_TRUE(screen.WaitFor(AppStates::None, 10));
    // Time for anything that might still follow the message, such as a flag download or the detail
    // opening, before the checks that nothing did.
    screen.system.StepSeconds(2);
    EXPECT_TRUE(screen.Active("Canvas/DataMenues/MatchNotStarted"));
    EXPECT_FALSE(screen.Active("Canvas/LoadingScreen"));
    EXPECT_FALSE(screen.Active(kDetail));
    // The match is turned away after its details, before the first loading step, so no progress
    // text was recorded.
    EXPECT_TRUE(screen.progress.empty());
    EXPECT_EQ(screen.AccessLog(1), (std::vector<std::string>{"GET /demo/matches/1012 200"}));
}

TEST(StatsScreen, AConnectionErrorShowsTheNoConnectionMessage) {
    struct Case {
        const char* name;
        bool stopBackend;
        const char* baseUrl;  // empty: the sample backend's
    };
    for (const Case& c : {Case{"the backend stopped", true, ""},
                          Case{"a port that refuses", false, "http://127.0.0.1:1/"}}) {
        SCOPED_TRACE(c.name);
        StatsScreen screen(Pinned());
        ASSERT_TRUE(screen.started) << screen.error;
        std::map<std::string, std::string> extras = {{"CompId", "demo"}};
        // The address is taken before the backend is stopped, so in the first case the screen is
        // given one that worked until then.
        extras["BaseUrl"] = *c.baseUrl ? c.baseUrl : screen.backend->BaseUrl();
        if (c.stopBackend) {
            screen.backend->Stop();
        }
        screen.Launch(extras);
        ASSERT_TRUE(screen.WaitFor(AppStates::None, 10));
        screen.system.StepFrames(2);
        EXPECT_TRUE(screen.Active("Canvas/NoIntrnetMaessage"));
        // With nothing loaded yet the message replaces the whole data area. A connection lost
        // later, during a refresh, leaves that area in place.
        EXPECT_FALSE(screen.Active("Canvas/DataMenues"));
        EXPECT_FALSE(screen.Active("Canvas/LoadingScreen"));
        auto* indicator = screen.Object("Canvas/Header/Indecator")->Get<ImageElement>();
        // Interface colours run from 0 to 1, unlike the pixels' 0 to 255; this is opaque red.
        EXPECT_EQ(indicator->colour, (Colour{1, 0, 0, 1}));
    }
}

// The detail of a live match whose refresh loses the connection stays with its last totals and
// says so under the title; the refresh is tried again 30 seconds later, and Back still leads to
// the list.
TEST(StatsScreen, ALostConnectionDuringALiveRefreshKeepsTheDetailAndBackReturnsToTheList) {
    StatsScreen screen(Pinned());
    ASSERT_TRUE(screen.started) << screen.error;
    ASSERT_NO_FATAL_FAILURE(OpenFranceGermany(screen));
    constexpr const char* kNotUpdated = "Canvas/NotUpdated";
    constexpr const char* kIndicator = "Canvas/Header/Indecator";
    // The normal colour is remembered instead of written out, so the later checks show that the
    // indicator really returns to what it was.
    const Colour shown = screen.Object(kIndicator)->Get<ImageElement>()->colour;
    EXPECT_FALSE(screen.Active(kNotUpdated));
    // A fault is a pattern for the request, an equals sign and what to do with it. The dollar sign
    // ends the pattern at the match number, so the rest of the backend goes on answering.
    ASSERT_TRUE(screen.backend->SetFaults({"matches/1005$=drop"}));
    // One second past the refresh interval, so the refresh has been tried and has failed by the
    // time of the checks.
    screen.system.StepSeconds(31);

    EXPECT_EQ(screen.State(), AppStates::MatchStats);
    EXPECT_TRUE(screen.Active(kDetail));
    EXPECT_EQ(screen.TextNamed(kDetail, "TAScore"), "27") << "the last totals stay";
    EXPECT_TRUE(screen.Active(kNotUpdated));
    EXPECT_EQ(screen.Text("Canvas/NotUpdated/Text"), "Not updated: no connection");
    {
        // Drawn over the detail: its red mark is on the screen.
        ScreenProbe probe(screen.engine());
        ASSERT_TRUE(probe.Ready());
        // An active object can still be hidden behind another, so the pure red pixels inside the
        // mark's rectangle are counted on the rendered screen.
        EXPECT_GT(probe.Count(Rgba{255, 0, 0, 255},
                              screen.Object("Canvas/NotUpdated/Mark")->Get<UiRect>()->WorldRect()),
                  200);
    }
    EXPECT_EQ(screen.Object(kIndicator)->Get<ImageElement>()->colour, (Colour{1, 0, 0, 1}));
    EXPECT_FALSE(screen.Active("Canvas/NoIntrnetMaessage"));
    EXPECT_TRUE(screen.Active(kBack));

    // The connection is back by the next refresh: the line goes, the indicator is as before.
    ASSERT_TRUE(screen.backend->SetFaults({}));
    // Only answered requests end in 200, so the dropped ones stay out of this count.
    const std::size_t before = screen.Count("GET /demo/matches/1005 200");
    // A dropped request is logged too and may be sent twice, so the length of the log cannot be
    // worked out from the constants and is read here.
    const std::size_t lines = screen.backend->AccessLog().size();
    // The detail has been open for 61 seconds after this step, just past the second refresh. The
    // failure at 30 seconds neither stopped the timer nor changed its interval.
    screen.system.StepSeconds(30);
    screen.AccessLog(lines + 1);
    EXPECT_EQ(screen.Count("GET /demo/matches/1005 200"), before + 1);
    EXPECT_FALSE(screen.Active(kNotUpdated));
    EXPECT_EQ(screen.Object(kIndicator)->Get<ImageElement>()->colour, shown);

    // Failing once more, then Back: the list, without the line.
    ASSERT_TRUE(screen.backend->SetFaults({"matches/1005$=drop"}));
    screen.system.StepSeconds(31);
    ASSERT_TRUE(screen.Active(kNotUpdated));
    screen.Touch(kBack);
    EXPECT_EQ(screen.State(), AppStates::MatchListing);
    EXPECT_TRUE(screen.Active(Join(kRunning, "MatchMenuItem0")));
    EXPECT_FALSE(screen.Active(kDetail));
    EXPECT_FALSE(screen.Active(kNotUpdated));
    EXPECT_FALSE(screen.Active("Canvas/NoIntrnetMaessage"));
    // Leaving the detail also clears its failure from the indicator, although no refresh has
    // succeeded since.
    EXPECT_EQ(screen.Object(kIndicator)->Get<ImageElement>()->colour, shown);
}

// The list refreshes every 30 seconds while it is shown; one that cannot reach the backend keeps
// the list as it was and says so between the title and the lists, until a refresh gets through.
TEST(StatsScreen, AListRefreshThatCannotReachTheBackendKeepsTheListAndSaysSo) {
    // No displayed date is compared here, so culture and time zone are left at their defaults.
    StatsScreen screen;
    ASSERT_TRUE(screen.started) << screen.error;
    screen.Launch({{"CompId", "demo"}});
    ASSERT_TRUE(screen.WaitFor(AppStates::MatchListing));
    constexpr const char* kListNotUpdated = "Canvas/DataMenues/ListNotUpdated";
    constexpr const char* kIndicator = "Canvas/Header/Indecator";
    const Colour shown = screen.Object(kIndicator)->Get<ImageElement>()->colour;
    // The status is left off on purpose: dropped and useless answers have to count as attempts
    // too.
    const std::string listing = "GET /demo/matches?date=" + TodayLocal();
    screen.AccessLog(kDemoList);
    // The second page is chosen because a refresh that rebuilt the list from the start would jump
    // back to the first page and show France instead of Brazil.
    screen.Touch(Join(kRunning, "NextPage"));
    EXPECT_FALSE(screen.Active(kListNotUpdated));

    // The steps run in order on one screen, each starting from what the previous one left. The
    // useless answer thus has to take away the line that the dropped details put up, and the next
    // drop has to bring it back.
    struct Step {
        const char* name;
        std::vector<std::string> faults;
        bool notUpdated;
    };
    // In the listing's patterns the first equals sign belongs to the address and the second
    // separates the action, and the question mark is escaped because it has a meaning of its own
    // in a pattern. The second step shows that one live match's lost details are enough to mark
    // the list, though the listing itself arrived.
    for (const Step& step : {Step{"the listing dropped", {"matches\\?date==drop"}, true},
                             Step{"a live match's details dropped", {"matches/1008$=drop"}, true},
                             // The backend was reached: no "no connection" then.
                             Step{"an answer of no use", {"matches\\?date==garbage"}, false},
                             Step{"the listing dropped again", {"matches\\?date==drop"}, true},
                             Step{"through again", {}, false}}) {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(screen.backend->SetFaults(step.faults));
        const std::size_t before = screen.CountStarting(listing);
        // Half a second beyond the interval, so each round contains a refresh and its outcome.
        screen.system.StepSeconds(30.5);
        // (A dropped connection that was kept alive is tried once more by the HTTP client.)
        EXPECT_GT(screen.CountStarting(listing), before);
        EXPECT_EQ(screen.State(), AppStates::MatchListing);
        EXPECT_FALSE(screen.Active("Canvas/NoIntrnetMaessage"));
        EXPECT_FALSE(screen.Active("Canvas/LoadingScreen"));
        EXPECT_TRUE(screen.Active("Canvas/DataMenues"));
        // The list as it was, on the page it was on.
        EXPECT_EQ(screen.Text(Join(kRunning, "MatchMenuItem0/TeamAname")), "Brazil");
        EXPECT_EQ(screen.Text(Join(kRunning, "PageIndicator")), "2 / 2");
        EXPECT_EQ(screen.Text(Join(kFinished, "MatchMenuItem0/TeamAname")), "Netherlands");
        // The line stands for a lost connection, not for every failed refresh, hence the separate
        // expectation in each step.
        EXPECT_EQ(screen.Active(kListNotUpdated), step.notUpdated);
        if (step.notUpdated) {
            EXPECT_EQ(screen.Text(Join(kListNotUpdated, "Text")), "Not updated: no connection");
            EXPECT_EQ(screen.Object(kIndicator)->Get<ImageElement>()->colour, (Colour{1, 0, 0, 1}));
        } else {
            EXPECT_EQ(screen.Object(kIndicator)->Get<ImageElement>()->colour, shown);
        }
    }

    // Leaving the list takes the line with it, and nothing is asked for while the detail is up.
    ASSERT_TRUE(screen.backend->SetFaults({"matches\\?date==drop"}));
    // The line is made to appear once more; otherwise its absence after leaving the list would
    // show nothing.
    screen.system.StepSeconds(30.5);
    ASSERT_TRUE(screen.Active(kListNotUpdated));
    // A finished match, whose detail does not refresh itself, so it cannot lose the connection
    // while the listings are counted.
    screen.Touch(Join(kFinished, "MatchMenuItem0"));
    ASSERT_TRUE(screen.WaitFor(AppStates::MatchStats, 60));
    EXPECT_FALSE(screen.Active(kListNotUpdated));
    const std::size_t listings = screen.CountStarting(listing);
    // More than two intervals. The fault is still set, but dropped requests are logged as well, so
    // an attempt to refresh the list would raise the count.
    screen.system.StepSeconds(65);
    EXPECT_EQ(screen.CountStarting(listing), listings);
}

// One screen object serves both rounds, so whatever the first launch leaves in shared data is
// there when the second begins.
TEST(StatsScreen, ASecondLaunchInTheSameProcessLoadsAndShowsTheListAgain) {
    StatsScreen screen(Pinned(RunPlatform::IOS));
    ASSERT_TRUE(screen.started) << screen.error;
    KLOStatsData::MatchList firstList;
    for (int launch = 1; launch <= 2; ++launch) {
        SCOPED_TRACE(launch);
        // Progress is recorded across launches. Without clearing it the second round would find 78
        // steps instead of 39.
        screen.progress.clear();
        screen.LaunchOnIos("demo");
        ASSERT_TRUE(screen.WaitFor(AppStates::MatchListing));
        EXPECT_EQ(screen.engine().CurrentSceneName(), "StatsScene");
        EXPECT_EQ(screen.progress.size(), 13u + 26u);
        const std::string entry = Join(kRunning, "MatchMenuItem0");
        ASSERT_TRUE(screen.Active(entry));
        EXPECT_EQ(screen.Text(entry + "/Status"), "Live");
        EXPECT_EQ(screen.Text(entry + "/TeamAname"), "France");
        ASSERT_TRUE(screen.Picture(entry + "/FlagA"));
        EXPECT_TRUE(screen.Active(kIosBack));
        EXPECT_FALSE(screen.Active(kBack));
        if (launch == 1) {
            firstList = DataLocator::GetMatchListData();
        } else {
            EXPECT_NE(DataLocator::GetMatchListData(), firstList);  // a new list replaced it
        }
        // The backend's log is not cleared between the rounds, so the expected count is the number
        // of launches so far: 1, then 2.
        EXPECT_EQ(screen.Count("GET /demo/matches?date=" + TodayLocal() + " 200"),
                  static_cast<std::size_t>(launch));

        // The detail opens in either launch; its back control takes the iOS one's place.
        screen.Tap(entry);
        ASSERT_TRUE(screen.WaitFor(AppStates::MatchStats, 60));
        EXPECT_EQ(screen.TextNamed(kDetail, "TAScore"), "27");
        EXPECT_TRUE(screen.Active(kBack));
        EXPECT_FALSE(screen.Active(kIosBack));
        // The iOS control is hidden while the detail is up, so the list has to be shown again
        // before it can be tapped.
        screen.Tap(kBack);
        ASSERT_TRUE(screen.Active(kIosBack));

        // The iOS back control hands control back to the host and clears the parameters.
        screen.Tap(kIosBack);
        EXPECT_TRUE(screen.engine().Unloaded());
        // With the parameters empty the second round has to work from what its own launch
        // supplies, not from leftovers.
        EXPECT_EQ(DatatAcrossScenes::CompID, "");
        EXPECT_EQ(DatatAcrossScenes::BaseURL, "");
    }
}

TEST(StatsScreen, TheHostStartingTheLoadAgainShowsEachMatchOnce) {
    StatsScreen screen(Pinned(RunPlatform::IOS));
    ASSERT_TRUE(screen.started) << screen.error;
    screen.LaunchOnIos("demo");
    ASSERT_TRUE(screen.WaitFor(AppStates::MatchListing));
    // Starts the load again by message while the list is up, without leaving the scene, so the
    // existing list objects have to take the new data.
    screen.engine().SendMessage("BackendModule", "IOSNativesStartPoint", "");
    // The state is still MatchListing at this moment. Waiting for that straight away could be
    // satisfied by the old list, so the loading screen has to be seen first.
    ASSERT_TRUE(screen.WaitFor(AppStates::LoadingScreen, 5));
    ASSERT_TRUE(screen.WaitFor(AppStates::MatchListing));
    // Two listings in all confirm that the message really caused a second load.
    EXPECT_EQ(screen.Count("GET /demo/matches?date=" + TodayLocal() + " 200"), 2u);

    // Seven live matches: five, then two; four finished ones on a single page.
    EXPECT_EQ(screen.Text(Join(kRunning, "MatchMenuItem0/TeamAname")), "France");
    screen.Touch(Join(kRunning, "NextPage"));
    EXPECT_EQ(screen.Text(Join(kRunning, "MatchMenuItem0/TeamAname")), "Brazil");
    EXPECT_EQ(screen.Text(Join(kRunning, "MatchMenuItem1/TeamAname")), "Egypt");
    // If the second load had added to the first, 14 live matches would fill this page. Likewise
    // the finished list would hold eight, and its fifth entry, checked below, would be shown.
    for (int i = 2; i < 5; ++i) {
        EXPECT_FALSE(screen.Active(Join(kRunning, "MatchMenuItem" + std::to_string(i)))) << i;
    }
    EXPECT_FALSE(screen.Active(Join(kFinished, "MatchMenuItem4")));
}
