// The match list: paging over fixed entry slots, the headers, what an entry writes, the tap that
// selects a match, and the controls around the list.
#include <gtest/gtest.h>

#include "matchdata/DataLocator.h"
#include "matchdata/StatsUnitScene.h"
#include "matchui/BackToMatchList.h"
#include "matchui/BigCardDisplay.h"
#include "matchui/BigCardsManager.h"
#include "matchui/ListNavigationButton.h"
#include "matchui/MatchListingMenu.h"
#include "matchui/MatchMenuItem.h"
#include "platform/data/Dates.h"
#include "platform/input/Input.h"
#include "support/FreshRunContext.h"

using namespace statstest;

namespace {

// The defaults give a list of running matches over three slots, so seven matches fill three pages
// (3 + 3 + 1). Tests override single fields with designated initialisers, which have to follow the
// order of declaration here.
struct ListOptions {
    std::string status = "Running";
    int slots = 3;
    bool liveMatch = false;
};

// One list with its slots, next and previous controls, the back control of the detail and the
// enlarged cards that a tap hands the background flags to.
struct ListScene {
    // The builder lambda runs while s is being constructed and writes the pointers declared before
    // it. The body then hooks the counters up to the finished menu, so whatever the menu fires
    // during building is not counted.
    explicit ListScene(ListOptions options = {})
        : s([this, options](SceneBuilder& scene) {
              locator = &scene.Object("DataLocator").Add<DataLocator>();
              auto& manager = scene.Object("BigCardsManager").Add<BigCardsManager>();
              bigA = &scene.Object("BigCardA").Add<BigCardDisplay>();
              bigB = &scene.Object("BigCardB").Add<BigCardDisplay>();
              // Only the second card is given a team. The first keeps the one it starts with, and
              // the tap test relies on that being team A.
              bigB->Teamdisplayed = KLOStatsData::Teams::TB;
              manager.DisplayCards = {*bigA, *bigB};
              SceneObject& root = scene.Object("List");
              menu = &root.Add<MatchListingMenu>();
              // The menu compares this text with each record's match_status, and the comparison is
              // case-sensitive: "running" does not belong to a "Running" list.
              menu->RetrievededMatchesStatus = options.status;
              for (int i = 0; i < options.slots; ++i) {
                  // The child names are the paths that tests tap, such as "List/Slot0", so
                  // renaming a slot breaks those taps.
                  SceneObject& slot = root.Child("Slot" + std::to_string(i));
                  auto& item = slot.Add<MatchMenuItem>();
                  item.LiveMatch = options.liveMatch;
                  item.Status = slot.Child("Status").Add<TextLabel>();
                  item.Venue = slot.Child("Venue").Add<TextLabel>();
                  item.TeamAname = slot.Child("TeamAname").Add<TextLabel>();
                  item.TeamAScore = slot.Child("TeamAScore").Add<TextLabel>();
                  item.TeamBname = slot.Child("TeamBname").Add<TextLabel>();
                  item.TeamBScore = slot.Child("TeamBScore").Add<TextLabel>();
                  // Each surface name is paired with the address of the entry's field, so both
                  // flags are built by the same code. Every surface gets a material of its own;
                  // with a shared one, writing one flag would show on the other or in another
                  // slot.
                  for (auto [name, field] :
                       {std::pair{"FlagA", &item.FlagA}, std::pair{"FlagB", &item.FlagB}}) {
                      auto& surface = slot.Child(name).Add<RenderedSurface>();
                      surface.materials.push_back(std::make_shared<Material>(name));
                      *field = surface;
                  }
                  // The order of MenuItems is the order of the slots, which Item() and Shown()
                  // both index by.
                  menu->MenuItems.emplace_back(item);
              }
              SceneObject& next = root.Child("Next");
              // The button's click event calls the menu, so a tap on "List/Next" exercises the
              // whole way from input to page change, while a direct call of NextPage() goes past
              // the button.
              next.Add<ListNavigationButton>().OnClickEvent.Add(*menu, &MatchListingMenu::NextPage);
              SceneObject& previous = root.Child("Previous");
              previous.Add<ListNavigationButton>().OnClickEvent.Add(
                  *menu, &MatchListingMenu::PreviousPage);
              // The menu shows and hides these objects itself. The page indicator is a separate
              // field, yet the tests expect it to appear and vanish together with them.
              menu->PagingControls = {next, previous};
              menu->PageIndicator = root.Child("PageIndicator").Add<TextLabel>();
              // The back control sits outside "List" and gets no click wiring here, which is why
              // its test calls GoBack() directly.
              back = &scene.Object("Backbutton").Add<BackToMatchList>();
          }) {
        menu->EnableHeaders.Add([this] { ++enabled; });
        menu->DisableHeaders.Add([this] { ++disabled; });
    }

    // Hands a list over through the locator's event. This does not change the app state, so the
    // entries stay hidden until MatchListing is published.
    void Receive(std::vector<MatchStatsPtr> matches) {
        locator->OnMatchListRecived(ListOf(std::move(matches)));
    }
    // Taps go through the input, at the start of the next frame.
    void Tap(const std::string& path) {
        // The path has to exist, because the result is dereferenced. Hidden objects are found as
        // well, so a test can aim at a control that is not on screen. The step that follows runs
        // the frame, so the effects of the tap are in place on return.
        input.Tap(*s.engine.FindPath(path));
        s.Step();
    }
    MatchMenuItem& Item(int i) { return *menu->MenuItems[static_cast<std::size_t>(i)]; }
    // The match id each slot shows, "-" for a hidden slot.
    std::vector<std::string> Shown() {
        std::vector<std::string> out;
        for (auto& item : menu->MenuItems) {
            // Both conditions matter: a slot can still hold the match of an earlier page while it
            // is hidden, and an active slot without a match has no id to read.
            out.push_back(item->Object().ActiveSelf() && item->match ? item->match->match_id : "-");
        }
        return out;
    }

    DataLocator* locator = nullptr;
    MatchListingMenu* menu = nullptr;
    BigCardDisplay* bigA = nullptr;
    BigCardDisplay* bigB = nullptr;
    BackToMatchList* back = nullptr;
    // The order of these members matters. Members are initialised in the order of declaration, so
    // the pointers above are set to null before the scene's builder fills them; declared below s,
    // their initialisers would wipe what it stored. The input needs the engine, so it comes after
    // s.
    StatsUnitScene s;
    Input input{s.engine};
    int enabled = 0;
    int disabled = 0;
};

// The ids run from m0 to m(count - 1). Each call makes new records under the same ids, which lets
// the refresh tests tell a new record from the one it replaces by comparing pointers.
std::vector<MatchStatsPtr> Matches(int count, const std::string& status = "Running") {
    std::vector<MatchStatsPtr> out;
    for (int i = 0; i < count; ++i) {
        out.push_back(MakeMatch("m" + std::to_string(i), status));
    }
    return out;
}

// Pins the display culture and time zone in a run context of the test's own.
struct PinnedDates : FreshRunContext {
    // The base class is constructed first, so both settings land in the fresh context. A failure
    // is reported with EXPECT because the ASSERT macros return from the function, which a
    // constructor does not allow.
    PinnedDates(const char* culture, const char* zone) {
        EXPECT_TRUE(SetCurrentCulture(culture));
        EXPECT_TRUE(SetTimeZone(zone));
    }
};

}  // namespace

TEST(MatchListingMenu, StartsHiddenAndShowsOnlyItsStatusInTheReceivedOrder) {
    ListScene list;
    EXPECT_EQ(list.Shown(), (std::vector<std::string>{"-", "-", "-"}));
    auto m = Matches(5);
    // Two of the five drop out, one by letter case and one by a different status. The other three
    // have to move up without leaving gaps.
    m[1]->match_status = "running";
    m[3]->match_status = "Finished";
    list.Receive(m);
    EXPECT_EQ(list.Shown(), (std::vector<std::string>{"-", "-", "-"}));  // not before the state
    list.s.Publish(AppStates::MatchListing);
    EXPECT_EQ(list.Shown(), (std::vector<std::string>{"m0", "m2", "m4"}));
    // maxPage is the index of the last page, not the number of pages: three matches on three slots
    // give 0.
    EXPECT_EQ(list.menu->maxPage, 0);
}

TEST(MatchListingMenu, PagesOverItsSlots) {
    // One action and what has to be visible after it. The steps of a case run on the same scene,
    // so each starts from the page the previous one left.
    struct Step {
        const char* control;  // "Next", "Previous" or "" for showing the list
        std::vector<std::string> shown;
        int enabledHeaders;  // EnableHeaders fired by this step
    };
    struct Case {
        const char* name;
        int matches;
        std::vector<Step> steps;
    };
    using V = std::vector<std::string>;
    // With four matches on three slots the last page is index 1. A further Next stays there and a
    // further Previous stays on page 0, yet both write the page again and fire EnableHeaders once
    // more, hence the count of 1 on steps that do not move.
    const std::vector<Case> cases = {
        // One page has no controls to tap.
        {"as many matches as slots: one page", 3, {{"", V{"m0", "m1", "m2"}, 1}}},
        {"one match more than slots",
         4,
         {{"", V{"m0", "m1", "m2"}, 1},
          {"Next", V{"m3", "-", "-"}, 1},
          {"Next", V{"m3", "-", "-"}, 1},
          {"Previous", V{"m0", "m1", "m2"}, 1},
          {"Previous", V{"m0", "m1", "m2"}, 1}}},
        {"three pages",
         7,
         {{"Next", V{"m3", "m4", "m5"}, 1},
          {"Next", V{"m6", "-", "-"}, 1},
          {"Previous", V{"m3", "m4", "m5"}, 1},
          {"", V{"m0", "m1", "m2"}, 1},        // showing the list again starts at page 0
          {"Next", V{"m3", "m4", "m5"}, 1}}},  // and next goes on from there
        {"no match of the list's status", 0, {{"", V{"-", "-", "-"}, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListScene list;
        list.Receive(Matches(c.matches));
        // The list is already on page 0 before the first step, so a case may begin with "Next". A
        // step with an empty control publishes the same state again, which has to show the list
        // anew and not be ignored as a repeat.
        list.s.Publish(AppStates::MatchListing);
        list.enabled = 0;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            SCOPED_TRACE(i);
            list.enabled = 0;
            // Tests the first character: for an empty string that is the terminator, so the step
            // publishes the state and taps nothing.
            if (*step.control) {
                list.Tap(std::string("List/") + step.control);
            } else {
                list.s.Publish(AppStates::MatchListing);
            }
            EXPECT_EQ(list.Shown(), step.shown);
            EXPECT_EQ(list.enabled, step.enabledHeaders);
        }
    }
}

TEST(MatchListingMenu, PagingControlsAndTheirPageIndicatorOnlyWhereThereIsMoreThanOnePage) {
    // The first text belongs to showing the list, each later one to a further tap on Next. The
    // number shown is the page index plus one, so seven matches start at "1 / 3", and the fourth
    // entry checks that a tap on the last page leaves "3 / 3".
    struct Case {
        int matches;
        std::vector<std::string> indicator;  // after showing, then after each Next; "" hidden
    };
    for (const Case& c : {Case{0, {""}}, Case{1, {""}}, Case{3, {""}}, Case{4, {"1 / 2", "2 / 2"}},
                          Case{7, {"1 / 3", "2 / 3", "3 / 3", "3 / 3"}}}) {
        SCOPED_TRACE(c.matches);
        ListScene list;
        list.Receive(Matches(c.matches));
        // A hidden label reads as an empty string, so one table of texts covers both what the
        // indicator says and whether it is there.
        auto shownIndicator = [&] {
            auto& o = list.s.engine.FindPath("List/PageIndicator")->Get<TextLabel>()->Object();
            return o.ActiveSelf() ? o.Get<TextLabel>()->text : std::string();
        };
        for (std::size_t i = 0; i < c.indicator.size(); ++i) {
            SCOPED_TRACE(i);
            if (i == 0) {
                list.s.Publish(AppStates::MatchListing);
            } else {
                list.Tap("List/Next");
            }
            EXPECT_EQ(shownIndicator(), c.indicator[i]);
            for (const char* control : {"List/Next", "List/Previous"}) {
                // The controls have to be visible exactly when the indicator is, on the first and
                // last page too: Next is not hidden at the end, nor Previous at the start.
                EXPECT_EQ(list.s.engine.FindPath(control)->ActiveSelf(), !c.indicator[i].empty())
                    << control;
            }
        }
        // Hidden with the list.
        list.s.Publish(AppStates::LoadingScreen);
        EXPECT_EQ(shownIndicator(), "");
        EXPECT_FALSE(list.s.engine.FindPath("List/Next")->ActiveSelf());
    }
}

TEST(MatchListingMenu, ARefreshShowsTheNewRecordsInPlaceOnThePageShownUnlessItEmptied) {
    ListScene list;
    list.Receive(Matches(7));
    list.s.Publish(AppStates::MatchListing);
    list.Tap("List/Next");
    ASSERT_EQ(list.Shown(), (std::vector<std::string>{"m3", "m4", "m5"}));

    auto fresh = Matches(7);
    fresh[4]->team_a.score = "21";
    // Unlike a received list, a refreshed one is drawn at once, with no state published, and it
    // keeps the page. Page 1 starts at match 3, so the second slot holds record 3 + 1 = 4, the one
    // whose score was changed.
    list.locator->OnMatchListRefreshed(ListOf(fresh));
    EXPECT_EQ(list.Shown(), (std::vector<std::string>{"m3", "m4", "m5"}));
    EXPECT_EQ(list.Item(1).match, fresh[4]);
    EXPECT_EQ(list.Item(1).TeamAScore->text, "21");
    EXPECT_EQ(list.menu->PageIndicator->text, "2 / 3");

    // Four of them finished: the page shown has gone, the last one left shows.
    auto later = Matches(7);
    // Three of seven matches remain and fit on one page, so page index 1 no longer exists and the
    // menu falls back to index 0. With a single page the indicator goes as well.
    for (int i : {0, 1, 2, 6}) {
        later[static_cast<std::size_t>(i)]->match_status = "Finished";
    }
    list.locator->OnMatchListRefreshed(ListOf(later));
    EXPECT_EQ(list.Shown(), (std::vector<std::string>{"m3", "m4", "m5"}));
    EXPECT_FALSE(list.menu->PageIndicator->Object().ActiveSelf());
    // The same records are sent again with one more finished. Two are left for three slots, so the
    // third slot has to be hidden and must not keep m5 from the draw before.
    later[3]->match_status = "Finished";
    list.locator->OnMatchListRefreshed(ListOf(later));
    EXPECT_EQ(list.Shown(), (std::vector<std::string>{"m4", "m5", "-"}));

    // All of them: nothing left under this list, not even its headers.
    list.disabled = 0;
    list.locator->OnMatchListRefreshed(ListOf(Matches(7, "Finished")));
    EXPECT_EQ(list.Shown(), (std::vector<std::string>{"-", "-", "-"}));
    EXPECT_EQ(list.disabled, 1);
}

TEST(MatchListingMenu, EveryOtherStateHidesTheEntriesAndTheHeaders) {
    for (AppStates state : {AppStates::LoadingScreen, AppStates::MatchStats, AppStates::None}) {
        SCOPED_TRACE(static_cast<int>(state));
        // A new scene for every state keeps the headers and the page of one round from affecting
        // the next.
        ListScene list;
        list.Receive(Matches(2));
        list.s.Publish(AppStates::MatchListing);
        list.disabled = 0;
        list.s.Publish(state);
        EXPECT_EQ(list.Shown(), (std::vector<std::string>{"-", "-", "-"}));
        EXPECT_EQ(list.disabled, 1);
    }
    // With no match at all the headers never come, and hiding still sends them away once.
    ListScene empty;
    empty.Receive({});
    empty.s.Publish(AppStates::MatchListing);
    empty.disabled = 0;
    empty.s.Publish(AppStates::LoadingScreen);
    // This counter is never reset in the scene, so zero covers everything from the moment the list
    // was built.
    EXPECT_EQ(empty.enabled, 0);
    EXPECT_EQ(empty.disabled, 1);
}

TEST(MatchListingMenu, EachListReplacesTheLastOne) {
    ListScene list;
    list.Receive(Matches(2));
    // Had the second list been appended, four records would make two pages: maxPage would be 1 and
    // the third slot would show m0 again.
    list.Receive(Matches(2));  // the host started the load again
    list.s.Publish(AppStates::MatchListing);
    EXPECT_EQ(list.Shown(), (std::vector<std::string>{"m0", "m1", "-"}));
    EXPECT_EQ(list.menu->maxPage, 0);
    list.Tap("List/Next");
    EXPECT_EQ(list.Shown(), (std::vector<std::string>{"m0", "m1", "-"}));

    // The shorter list has to clear the second slot, which showed m1 until now.
    list.Receive(Matches(1));
    list.s.Publish(AppStates::MatchListing);
    EXPECT_EQ(list.Shown(), (std::vector<std::string>{"m0", "-", "-"}));
}

TEST(MatchListingMenu, PagingControlsShowAndWorkOnlyWhileTheListIsShown) {
    auto controls = [](ListScene& list) {
        return std::pair{list.s.Active("List/Previous"), list.s.Active("List/Next")};
    };
    const std::pair hidden{false, false};
    const std::pair shown{true, true};
    for (AppStates state : {AppStates::LoadingScreen, AppStates::MatchStats, AppStates::None}) {
        SCOPED_TRACE(static_cast<int>(state));
        ListScene list;
        list.Receive(Matches(7));
        EXPECT_EQ(controls(list), hidden);  // before the list first shows
        // The direct call goes past the hidden button, so this checks that the menu itself refuses
        // to page before it is shown, even though the matches have arrived.
        list.menu->NextPage();
        EXPECT_EQ(list.Shown(), (std::vector<std::string>{"-", "-", "-"}));

        list.s.Publish(AppStates::MatchListing);
        EXPECT_EQ(controls(list), shown);
        list.Tap("List/Next");
        EXPECT_EQ(list.Shown(), (std::vector<std::string>{"m3", "m4", "m5"}));

        // Behind another screen (an error panel, the detail, the loading screen) paging neither
        // shows entries nor moves the page.
        list.s.Publish(state);
        EXPECT_EQ(controls(list), hidden);
        list.menu->NextPage();
        list.menu->PreviousPage();
        EXPECT_EQ(list.Shown(), (std::vector<std::string>{"-", "-", "-"}));
        // The index counts from 0, so 1 is the second page, reached by the single tap on Next
        // above.
        EXPECT_EQ(list.menu->curntPage, 1);
    }
    // A list without a match of its status has nothing to page through.
    ListScene empty;
    // Matches did arrive, but none has the list's status "Running". The controls depend on the
    // matches left after filtering, not on the size of the received list.
    empty.Receive(Matches(2, "Finished"));
    empty.s.Publish(AppStates::MatchListing);
    EXPECT_EQ(controls(empty), hidden);
}

TEST(MatchListingMenu, ShowsTheNewestRecordOfEachMatchUnderItsNewestStatus) {
    struct Case {
        const char* name;
        const char* listStatus;
        const char* refreshedStatus;  // of m1, listed as "Running"
        bool whileShown;              // the refresh arrives while the list is on screen
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases = {
        {"still running", "Running", "Running", false, {"m0", "m1", "m2"}},
        {"finished: gone from the live list", "Running", "Finished", false, {"m0", "m2", "-"}},
        {"finished: in the finished list", "Finished", "Finished", false, {"m1", "-", "-"}},
        {"a late refresh while the list shows", "Running", "Running", true, {"m0", "m1", "m2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListScene list({.status = c.listStatus});
        auto listed = Matches(3);
        // Only the listed record gets a flag; the refreshed one is made without. A flag seen on
        // the entry at the end can therefore only come from the listed record.
        listed[1]->team_a.flagtex = Solid({200, 0, 0, 255});
        list.Receive(listed);
        // Either the list is on screen when the update arrives, and has to redraw by itself, or
        // the detail is, and the list picks the new record up when it is published below.
        list.s.Publish(c.whileShown ? AppStates::MatchListing : AppStates::MatchStats);
        auto refreshed = MakeMatch("m1", c.refreshedStatus);
        refreshed->team_a.score = "99";
        list.locator->OnMatchDataUpdated(refreshed);
        if (!c.whileShown) {
            list.s.Publish(AppStates::MatchListing);
        }
        EXPECT_EQ(list.Shown(), c.shown);
        // The new record takes the old one's position, whatever its status, so the order of the
        // list survives an update.
        EXPECT_EQ((*DataLocator::GetMatchListData())[1], refreshed);
        for (auto& item : list.menu->MenuItems) {
            // When m1 has left the list, no slot passes this condition and the comparison of ids
            // above is the whole check.
            if (item->Object().ActiveSelf() && item->match->match_id == "m1") {
                EXPECT_EQ(item->match, refreshed);
                EXPECT_EQ(item->TeamAScore->text, "99");
                // The flag downloaded for the listed record stays on the entry.
                EXPECT_EQ(item->FlagA->FirstMaterial()->MainTexture(), listed[1]->team_a.flagtex);
            }
        }
    }
}

TEST(MatchMenuItem, WritesTeamsVenueScoresAndFlags) {
    ListScene list;
    auto match = MakeMatch("m0", "Running");
    match->team_a.flagtex = Solid({200, 0, 0, 255});
    match->team_b.flagtex = Solid({0, 0, 200, 255});
    auto flagless = MakeMatch("m1", "Running");
    list.Receive({match, flagless});
    list.s.Publish(AppStates::MatchListing);
    MatchMenuItem& item = list.Item(0);
    // The entry writes "Live" for a match whose status is "Running"; the raw status is not shown.
    EXPECT_EQ(item.Status->text, "Live");
    EXPECT_EQ(item.TeamAname->text, "Team a of m0");
    EXPECT_EQ(item.TeamBname->text, "Team b of m0");
    EXPECT_EQ(item.Venue->text, "Arena m0");
    EXPECT_EQ(item.TeamAScore->text, "20");
    EXPECT_EQ(item.TeamBScore->text, "30");
    EXPECT_EQ(item.FlagA->FirstMaterial()->MainTexture(), match->team_a.flagtex);
    EXPECT_EQ(item.FlagB->FirstMaterial()->MainTexture(), match->team_b.flagtex);

    // A team without a flag leaves its surface without one, whatever it showed before.
    MatchMenuItem& second = list.Item(1);
    // The surface is given a texture that belongs to no match, and publishing again makes the
    // entry write itself once more. Skipping the write for a missing flag would leave this texture
    // in place.
    second.FlagA->FirstMaterial()->SetMainTexture(Solid({9, 9, 9, 255}));
    list.s.Publish(AppStates::MatchListing);
    EXPECT_EQ(second.FlagA->FirstMaterial()->MainTexture(), nullptr);
}

TEST(MatchMenuItem, AFinishedMatchShowsItsKickOffInLocalTimeAndTheCurrentCulture) {
    struct Case {
        const char* culture;
        const char* zone;
        const char* shown;
    };
    // The backend's date has no zone: it counts as UTC.
    for (const Case& c : {Case{"pt-BR", "America/Sao_Paulo", "23/12/2026, 15:30:00"},
                          Case{"pt-BR", "UTC", "23/12/2026, 18:30:00"},
                          Case{"en-US", "Asia/Tokyo", "12/24/26, 3:30:00\u202fAM"}}) {
        SCOPED_TRACE(std::string(c.culture) + " " + c.zone);
        // Declared before the scene, so culture and zone are set before any entry is written and
        // stay until the scene is gone.
        PinnedDates pinned(c.culture, c.zone);
        ListScene list({.status = "Finished"});
        auto match = MakeMatch("m0", "Finished");
        // The day comes first. 18:30 UTC is 15:30 in São Paulo, three hours behind, and 3:30 on
        // the 24th in Tokyo, nine hours ahead, so the date has to move along with the hour.
        match->match_date = "23/12/2026 18:30:00";
        ASSERT_TRUE(KLOStatsData::ConvertMatchDate(*match, ZonelessAs::Utc));
        list.Receive({match});
        list.s.Publish(AppStates::MatchListing);
        // The American text has a narrow no-break space, U+202F, before AM; an ordinary space
        // there would not compare equal.
        EXPECT_EQ(list.Item(0).Status->text, c.shown);
    }
}

TEST(MatchMenuItem, AnotherStatusLeavesTheStatusCellAndLiveEntriesLeaveTheScores) {
    // Two separate rules are at work: a status that is neither running nor finished leaves the
    // status cell alone, and LiveMatch keeps the scores from being written. The team names are
    // written regardless.
    ListScene list({.status = "Not started", .liveMatch = true});
    for (int i = 0; i < 3; ++i) {
        // These texts differ from what a record would bring, a score of 20 for example, so any
        // write to the cells would be noticed.
        list.Item(i).Status->text = "earlier";
        list.Item(i).TeamAScore->text = "7";
        list.Item(i).TeamBScore->text = "8";
    }
    list.Receive({MakeMatch("m0", "Not started")});
    list.s.Publish(AppStates::MatchListing);
    EXPECT_EQ(list.Item(0).Status->text, "earlier");
    EXPECT_EQ(list.Item(0).TeamAScore->text, "7");
    EXPECT_EQ(list.Item(0).TeamBScore->text, "8");
    EXPECT_EQ(list.Item(0).TeamAname->text, "Team a of m0");
}

TEST(MatchMenuItem, ATapSelectsTheMatchBeforeTheBigCardsGetItsBackgrounds) {
    ListScene list;
    auto match = MakeMatch("m0", "Running");
    match->team_a.bgflagtex = Solid({1, 1, 1, 255});
    match->team_b.bgflagtex = Solid({2, 2, 2, 255});
    list.Receive({match});
    list.s.Publish(AppStates::MatchListing);
    MatchStatsPtr selected;
    // Starts as a real texture, so finding null afterwards proves that the listener ran and that
    // the card had no background yet at that moment.
    TexturePtr backgroundWhenSelected = Solid({0, 0, 0, 255});
    list.Item(0).SetMatchData.Add([&](const MatchStatsPtr& m) {
        selected = m;
        backgroundWhenSelected = list.bigA->Bckgrnd;
    });
    list.Tap("List/Slot0");      // in the first frame after the list showed
    EXPECT_EQ(selected, match);  // the record itself, not a copy
    EXPECT_EQ(backgroundWhenSelected, nullptr);
    EXPECT_EQ(list.bigA->Bckgrnd, match->team_a.bgflagtex);
    EXPECT_EQ(list.bigB->Bckgrnd, match->team_b.bgflagtex);
}

TEST(BackToMatchList, GoesBackThroughItsControlAndItsOwnTapOnlyWhenTesting) {
    ListScene list;
    list.Receive(Matches(1));
    list.s.Publish(AppStates::MatchStats);
    list.Tap("Backbutton");  // the tap alone does nothing: the control's wiring calls GoBack
    EXPECT_EQ(list.s.State(), AppStates::MatchStats);
    // Stands in for the click wiring. GoBack() publishes MatchListing, and the list then shows its
    // entries without being received again.
    list.back->GoBack();
    EXPECT_EQ(list.s.State(), AppStates::MatchListing);
    EXPECT_EQ(list.Shown(), (std::vector<std::string>{"m0", "-", "-"}));

    list.s.Publish(AppStates::MatchStats);
    // With this flag set the control reacts to its own tap, so the same tap that did nothing above
    // now changes the state.
    list.back->IneditorTest = true;
    list.Tap("Backbutton");
    EXPECT_EQ(list.s.State(), AppStates::MatchListing);
}
