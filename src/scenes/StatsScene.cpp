// Match statistics: the loading screen, the messages, the back controls and the backend client.
// The backend client's object starts inactive and is switched on by an early component once the
// app-state publisher has collected its subscribers, so that its first publish reaches them.
#include <algorithm>

#include "matchdata/BackendModule.h"
#include "matchdata/DataLocator.h"
#include "matchdata/MatchUpdateCenter.h"
#include "matchdata/TeamImagesDownload.h"
#include "matchui/BackToMatchList.h"
#include "matchui/BigCardClose.h"
#include "matchui/BigCardDisplay.h"
#include "matchui/BigCardsManager.h"
#include "matchui/ListNavigationButton.h"
#include "matchui/MatchDataDisplay.h"
#include "matchui/MatchListingMenu.h"
#include "matchui/MatchMenuItem.h"
#include "matchui/PlayerCard.h"
#include "matchui/TeamDataDisplay.h"
#include "platform/data/RunSettings.h"
#include "platform/engine/ActivateObjects.h"
#include "platform/render/Material.h"
#include "platform/ui/Ui.h"
#include "scenes/Scenes.h"
#include "shell/AppStatesPublisher.h"
#include "shell/BackButtonManager.h"
#include "shell/DataVisualizerManager.h"
#include "shell/IosBackTest.h"
#include "shell/LoadingScreenManager.h"
#include "shell/SceneConfig.h"

namespace {

const Colour kWhite{1, 1, 1, 1};
const Colour kNavy{0.06f, 0.16f, 0.38f, 1};
// Dark enough behind white text on any flag, white included.
const Colour kTextBacking{0, 0, 0, 0.8f};
constexpr float kHeaderHeight = 160;
// A list, from the top: its header's centre, entries every kEntryPitch from kListTitleToEntry
// below it, the next and previous controls 20 units into the place of one more entry; the next
// list's header kListGap below the place of its last entry.
constexpr float kListTop = 220;
constexpr float kListTitleToEntry = 110;
constexpr float kEntryPitch = 140;
constexpr float kListGap = 170;
// What the two lists need beyond their entries: from the first header's centre to the bottom of
// the second list's controls, with both lists' entries left out.
constexpr float kListsFixedHeight = kListTop + kListTitleToEntry + kListGap - 20 + 35 + 5;
// The detail's card rows: every kCardPitch (more on a taller screen), the first 660 units below
// the top.
constexpr float kCardPitch = 170;

// Names of any length: smaller type, down to `minFontSize`, then an ellipsis.
TextLabel& FittedLabel(TextLabel& label, float minFontSize) {
    // Changes the label it was given and returns it, so the call can wrap MakeLabel or WhiteLabel
    // inside an assignment.
    label.shrinkToFit = true;
    label.minFontSize = minFontSize;
    return label;
}

// A message over the data area below the header: opaque and a touch target, so that nothing
// behind it shows through or can be tapped; its text sits centred in a white box.
SceneObject& Message(SceneObject& parent, const char* name, const char* text) {
    SceneObject& panel = MakeRect(parent, name, 0, -kHeaderHeight / 2, 0, -kHeaderHeight);
    panel.Get<UiRect>()->Stretch();
    InSafeArea(panel);
    panel.Add<ImageElement>().colour = kNavy;
    MakeRect(panel, "Box", 0, 0, 900, 300).Add<ImageElement>().colour = kWhite;
    FittedLabel(MakeLabel(panel, "Text", text, 0, 0, 860, 260, 48), 32);
    panel.SetActive(false);
    return panel;
}

// A surface drawn inside its rectangle with `count` fresh materials, each filling it.
RenderedSurface& Surface(SceneObject& object, int count) {
    auto& surface = object.Add<RenderedSurface>();
    for (int i = 0; i < count; ++i) {
        // Each surface gets materials of its own, so changing one flag or card leaves the others
        // alone. The names are the object's name plus the slot, such as FlagA0. They repeat
        // between list entries and between teams, so a name does not identify one material.
        surface.materials.push_back(std::make_shared<Material>(object.Name() + std::to_string(i)));
    }
    return surface;
}

// A player card's surface, small or enlarged: the team's flag fills it and the player's photo
// (materials 1 and 2), a portrait 4 wide to 5 high, is 0.62 of its smaller side high, centred,
// its top 8 % below the card's top edge, clear of the name below it.
RenderedSurface& CardSurface(SceneObject& object) {
    auto& surface = Surface(object, 3);
    const SurfaceArea photo{.side = 0.62f, .top = 0.92f, .aspect = 0.8f};
    surface.areas = {SurfaceArea{}, photo, photo};
    return surface;
}

TextLabel& WhiteLabel(SceneObject& parent, const char* name, const char* text, float x, float y,
                      float w, float h, float size) {
    auto& label = MakeLabel(parent, name, text, x, y, w, h, size);
    label.colour = kWhite;
    return label;
}

// One list: a header, `entries` entries and the next and previous controls, hung from the top
// of the safe area `top` units down (its header's centre).
MatchListingMenu& MatchList(SceneObject& parent, const char* name, const char* status,
                            const char* title, float top, int entries, bool live) {
    SceneObject& root = parent.Child(name);
    auto& menu = root.Add<MatchListingMenu>();
    menu.RetrievededMatchesStatus = status;
    const float y0 = kDesignHalfHeight - top;
    SceneObject& header = MakeRect(root, "Header", 0, y0, 1000, 70);
    ToTop(header);
    WhiteLabel(header, "Title", title, 0, 0, 1000, 70, 44).bold = true;
    auto& headers = root.Add<ActivateObjects>();
    headers.OnStart = false;
    headers.Targets.emplace_back(header);
    menu.EnableHeaders.Add(headers, &ActivateObjects::ActivateAll);
    menu.DisableHeaders.Add(headers, &ActivateObjects::DeactivateAll);
    for (int i = 0; i < entries; ++i) {
        const std::string entryName = "MatchMenuItem" + std::to_string(i);
        SceneObject& entry = MakeRect(root, entryName.c_str(), 0,
                                      y0 - kListTitleToEntry - kEntryPitch * i, 1000, 130);
        ToTop(entry);
        entry.Add<ImageElement>().colour = Colour{1, 1, 1, 0.92f};
        auto& item = entry.Add<MatchMenuItem>();
        item.LiveMatch = live;
        item.Status = FittedLabel(MakeLabel(entry, "Status", "", -190, 40, 360, 44, 28), 20);
        item.Venue = FittedLabel(MakeLabel(entry, "Venue", "", 0, -45, 900, 36, 26), 18);
        item.TeamAname = FittedLabel(MakeLabel(entry, "TeamAname", "", -250, 0, 300, 50, 34), 20);
        item.TeamAScore = FittedLabel(MakeLabel(entry, "TeamAScore", "", -60, 0, 80, 50, 40), 24);
        item.TeamBname = FittedLabel(MakeLabel(entry, "TeamBname", "", 250, 0, 300, 50, 34), 20);
        item.TeamBScore = FittedLabel(MakeLabel(entry, "TeamBScore", "", 60, 0, 80, 50, 40), 24);
        item.FlagA = Surface(MakeRect(entry, "FlagA", -440, 0, 90, 90), 1);
        item.FlagB = Surface(MakeRect(entry, "FlagB", 440, 0, 90, 90), 1);
        menu.MenuItems.emplace_back(item);
    }
    const float navY = y0 - kListTitleToEntry - kEntryPitch * static_cast<float>(entries) + 20;
    SceneObject& previous = MakeRect(root, "PreviousPage", -300, navY, 240, 70);
    ToTop(previous);
    previous.Add<ImageElement>().colour = Colour{0.95f, 0.6f, 0.1f, 1};
    previous.Add<ListNavigationButton>().OnClickEvent.Add(menu, &MatchListingMenu::PreviousPage);
    MakeLabel(previous, "Label", "Previous", 0, 0, 240, 70, 32);
    SceneObject& next = MakeRect(root, "NextPage", 300, navY, 240, 70);
    ToTop(next);
    next.Add<ImageElement>().colour = Colour{0.95f, 0.6f, 0.1f, 1};
    next.Add<ListNavigationButton>().OnClickEvent.Add(menu, &MatchListingMenu::NextPage);
    MakeLabel(next, "Label", "Next", 0, 0, 240, 70, 32);
    menu.PagingControls = {previous, next};
    auto& indicator = WhiteLabel(root, "PageIndicator", "", 0, navY, 240, 70, 36);
    ToTop(indicator.Object());
    indicator.Object().SetActive(false);
    menu.PageIndicator = indicator;
    return menu;
}

// A team block of the detail: flag, score and name, and the seven totals, in the order of the
// detail's labels. The two scores face each other between the flags, as on a scoreboard.
struct TeamTotals {
    MaterialPtr flag;
    Ref<TextLabel> name, score, yellow, red, blue, totalShots, twoMinutes, sevenMetres;
};

TeamTotals Totals(SceneObject& detail, const char* prefix, float x) {
    TeamTotals t;
    const std::string p = prefix;
    const float inward = x < 0 ? 1.0f : -1.0f;
    SceneObject& block = MakeRect(detail, (p + "Totals").c_str(), x, 620, 520, 420);
    ToTop(block);
    auto& flag =
        Surface(MakeRect(block, ("Flag" + p.substr(1)).c_str(), -140 * inward, 140, 130, 130), 1);
    t.flag = flag.materials.front();
    t.name = FittedLabel(WhiteLabel(block, (p + "Name").c_str(), "", 0, 50, 500, 50, 34), 22);
    t.name->bold = true;
    auto row = [&](const char* field, const char* caption, float y) -> Ref<TextLabel> {
        SceneObject& line = MakeRect(block, (std::string(caption) + "Row").c_str(), 0, y, 500, 40);
        WhiteLabel(line, "Caption", caption, -80, 0, 300, 40, 28);
        return WhiteLabel(line, (p + field).c_str(), "0", 180, 0, 120, 40, 30);
    };
    t.score = FittedLabel(
        WhiteLabel(block, (p + "Score").c_str(), "", 120 * inward, 140, 200, 110, 88), 48);
    t.totalShots = row("TotalShots", "Shots", -40);
    t.twoMinutes = row("2MinEllim", "2 min", -75);
    t.sevenMetres = row("7MTotalShots", "7 m shots", -110);
    t.yellow = row("YC", "Yellow", -145);
    t.red = row("RC", "Red", -180);
    t.blue = row("BC", "Blue", -215);
    return t;
}

// Painted once per scene build and then shared by every player card and both big cards, so a
// change to its pixels would show on all of them.
std::shared_ptr<Texture> DefaultAvatar() {
    // A plain silhouette for players without a photo.
    auto avatar = std::make_shared<Texture>(64, 64, Rgba{200, 205, 215, 255});
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const int dx = x - 32;
            // Squared distances avoid a square root: the head is a circle of radius 12 around (32,
            // 22), the body one of radius 30 around (32, 64), of which the texture holds only the
            // upper half.
            const int head = (y - 22) * (y - 22) + dx * dx;
            const int body = (y - 64) * (y - 64) + dx * dx;
            // The row limit cuts the top off the body. The head ends at row 33 and the body begins
            // at row 39, where it spans x 16 to 48, so five background rows separate the two.
            if (head < 144 || (body < 900 && y > 38)) {
                avatar->SetPixel(x, y, Rgba{120, 128, 140, 255});
            }
        }
    }
    return avatar;
}

TeamDataDisplay& TeamCards(SceneObject& detail, const char* name, KLOStatsData::Teams team,
                           float x0, float pitch, const TexturePtr& avatar) {
    SceneObject& root = MakeRect(detail, name, 0, 0, 0, 0);
    root.Get<UiRect>()->Stretch();
    auto& display = root.Add<TeamDataDisplay>();
    display.ThisTeam = team;
    for (int i = 0; i < 14; ++i) {
        const std::string cardName = "PlayerCard" + std::to_string(i);
        const float x = x0 + (i % 2) * 265.0f;
        const float y = 300 - static_cast<float>(i / 2) * pitch;
        SceneObject& cardObject = MakeRect(root, cardName.c_str(), x, y, 250, 160);
        ToTop(cardObject);
        cardObject.Add<ImageElement>().colour = Colour{1, 1, 1, 0};
        CardSurface(cardObject);
        auto& card = cardObject.Add<PlayerCard>();
        card.PlayerTeam = team;
        card.DefaultAvatar = avatar;
        // A dark bar keeps the name readable on light flags.
        SceneObject& nameBar = MakeRect(cardObject, "NameBar", 0, -55, 250, 44);
        nameBar.Add<ImageElement>().colour = Colour{0, 0, 0, 0.55f};
        nameBar.Get<ImageElement>()->raycastTarget = false;
        card.PlayerName =
            FittedLabel(WhiteLabel(cardObject, "PlayerName", "", 0, -55, 240, 44, 24), 16);
        SceneObject& numberBacking = MakeRect(cardObject, "NumberBacking", -95, 50, 64, 50);
        numberBacking.Add<ImageElement>().colour = kTextBacking;
        numberBacking.Get<ImageElement>()->raycastTarget = false;
        card.PlayerNumber = WhiteLabel(cardObject, "PlayerNumber", "", -95, 50, 60, 50, 36);
        display.MainPlayers.emplace_back(card);
    }
    // Under the team's cards, for a team with more players than cards.
    const float middle = x0 + 132.5f;
    auto pageControl = [&](const char* controlName, const char* text, float x,
                           void (TeamDataDisplay::*action)()) -> SceneObject& {
        SceneObject& control = MakeRect(root, controlName, x, -880, 150, 70);
        ToBottom(control);
        control.Add<ImageElement>().colour = Colour{0.95f, 0.6f, 0.1f, 1};
        control.Add<ListNavigationButton>().OnClickEvent.Add(display, action);
        FittedLabel(MakeLabel(control, "Label", text, 0, 0, 150, 70, 30), 20);
        return control;
    };
    display.PagingControls = {
        pageControl("PreviousPlayers", "Previous", middle - 175, &TeamDataDisplay::PreviousPage),
        pageControl("NextPlayers", "Next", middle + 175, &TeamDataDisplay::NextPage)};
    auto& indicator = WhiteLabel(root, "PlayersPage", "", middle, -880, 150, 70, 34);
    ToBottom(indicator.Object());
    display.PageIndicator = indicator;
    for (auto& control : display.PagingControls) {
        control->SetActive(false);
    }
    indicator.Object().SetActive(false);
    return display;
}

BigCardDisplay& BigCard(SceneObject& detail, const char* name, KLOStatsData::Teams team,
                        const TexturePtr& avatar) {
    SceneObject& holder = MakeRect(detail, name, 0, 0, 0, 0);
    holder.Get<UiRect>()->Stretch();
    auto& big = holder.Add<BigCardDisplay>();
    big.Teamdisplayed = team;
    big.DefaultAvatar = avatar;
    // The whole screen: the detail behind neither shows through nor takes touches.
    SceneObject& root = MakeRect(holder, "BigDisplay", 0, 0, 0, 0);
    root.Get<UiRect>()->Stretch();
    root.Add<ImageElement>().colour = Colour{0.03f, 0.05f, 0.1f, 1};
    MakeRect(root, "Card", 0, 0, 900, 1300).Add<ImageElement>().colour =
        Colour{0.1f, 0.1f, 0.15f, 1};
    big.BigDisplay = root;
    SceneObject& surfaceObject = MakeRect(root, "CardMeshRendrer", 0, 260, 820, 700);
    big.CardMeshRendrer = CardSurface(surfaceObject);
    big.BigCardAnimator = root.Add<Animator>();
    big.playerName = FittedLabel(WhiteLabel(root, "playerName", "", 0, -150, 800, 70, 56), 32);
    SceneObject& numberBacking = MakeRect(root, "NumberBacking", -330, 560, 150, 96);
    numberBacking.Add<ImageElement>().colour = kTextBacking;
    numberBacking.Get<ImageElement>()->raycastTarget = false;
    big.playerNumber = WhiteLabel(root, "playerNumber", "", -330, 560, 140, 90, 72);
    big.playerPosition =
        FittedLabel(WhiteLabel(root, "playerPosition", "", 0, -220, 800, 50, 36), 24);
    struct Stat {
        const char* object;
        const char* caption;
        Ref<TextLabel>* field;
    };
    const Stat stats[] = {{"YC", "Yellow cards", &big.YC},
                          {"RC", "Red cards", &big.RC},
                          {"BC", "Blue cards", &big.BC},
                          {"ellim2min", "2 min", &big.ellim2min},
                          {"totalshots", "Shots", &big.totalshots},
                          {"effeciency", "Efficiency", &big.effeciency}};
    for (int i = 0; i < 6; ++i) {
        SceneObject& line =
            MakeRect(root, (std::string(stats[i].object) + "Row").c_str(),
                     i % 2 == 0 ? -210.0f : 210.0f, -300 - (i / 2) * 70.0f, 400, 60);
        FittedLabel(WhiteLabel(line, "Caption", stats[i].caption, -70, 0, 240, 60, 30), 22);
        *stats[i].field =
            FittedLabel(WhiteLabel(line, stats[i].object, "0", 125, 0, 130, 60, 36), 24);
    }
    SceneObject& close = MakeRect(root, "BigCardClose", 380, 590, 100, 100);
    close.Add<ImageElement>().colour = kWhite;
    close.Add<BigCardClose>().CloseBigCard.Add(big, &BigCardDisplay::OnCloseClicked);
    MakeLabel(close, "Label", "X", 0, 0, 100, 100, 56);
    // The card stays whole in the safe area; its backdrop fills the screen.
    for (auto& child : root.Children()) {
        InSafeArea(*child);
    }
    return big;
}

// "Not updated: no connection" with a red mark, on an opaque strip of the background.
SceneObject& NotUpdatedLine(SceneObject& parent, const char* name, float x, float y) {
    SceneObject& line = MakeRect(parent, name, x, y, 800, 44);
    ToTop(line);
    auto& backing = line.Add<ImageElement>();
    backing.colour = kNavy;
    backing.raycastTarget = false;
    SceneObject& mark = MakeRect(line, "Mark", -240, 0, 30, 30);
    mark.Add<ImageElement>().colour = Colour{1, 0, 0, 1};
    mark.Get<ImageElement>()->raycastTarget = false;
    FittedLabel(WhiteLabel(line, "Text", "Not updated: no connection", 30, 0, 480, 44, 32), 22);
    line.SetActive(false);
    return line;
}

SceneObject& Control(SceneObject& parent, const char* name, const char* text, float x, float y) {
    SceneObject& control = MakeRect(parent, name, x, y, 220, 110);
    control.Add<ImageElement>().colour = kWhite;
    // The button is created without a click handler. The caller adds it afterwards, because the
    // component that handles the click sits on the object returned here.
    control.Add<Button>();
    MakeLabel(control, "Label", text, 0, 0, 220, 110, 40);
    return control;
}

}  // namespace

void BuildStatsScene(SceneBuilder& scene) {
    scene.Object("SceneConfig").Add<SceneConfig>().PortraitMode = true;
    scene.Object("AppStatesPublisher").Add<AppStatesPublisher>();

    SceneObject& canvas = MakeCanvas(scene);
    SceneObject& background = MakeRect(canvas, "Background", 0, 0, 0, 0);
    background.Get<UiRect>()->Stretch();
    background.Add<ImageElement>().colour = kNavy;

    SceneObject& header = MakeRect(canvas, "Header", 0, 880, 1080, 160);
    ToTop(header);
    // Clear of the back controls at either side.
    auto& title =
        FittedLabel(MakeLabel(header, "Title", "Today's matches", 0, 0, 560, 120, 60), 40);
    title.colour = kWhite;
    title.bold = true;
    SceneObject& indicator = MakeRect(header, "Indecator", 480, 0, 40, 40);
    auto& indicatorImage = indicator.Add<ImageElement>();
    indicatorImage.colour = Colour{0.2f, 0.8f, 0.3f, 1};

    // The data screens, swapped for the no-connection message on a connection error.
    SceneObject& dataMenus = MakeRect(canvas, "DataMenues", 0, 0, 0, 0);
    dataMenus.Get<UiRect>()->Stretch();
    // As many entries a page as both lists can show on this screen (a tablet fewer, a tall phone
    // more): the number of a list's entries is its page size.
    const CanvasUnits units = SafeCanvasUnits(scene);
    const int entries =
        std::max(1, static_cast<int>((units.height - kListsFixedHeight) / (2 * kEntryPitch)));
    MatchList(dataMenus, "RunningMatches", "Running", "Live matches", kListTop, entries, false);
    MatchList(dataMenus, "FinishedMatches", "Finished", "Finished matches",
              kListTop + kEntryPitch * static_cast<float>(entries) + kListGap, entries, false);

    // The match detail: both teams' totals and flags, and their player cards.
    const TexturePtr avatar = DefaultAvatar();
    SceneObject& detail = MakeRect(dataMenus, "MatchDisplay", 0, 0, 0, 0);
    detail.Get<UiRect>()->Stretch();
    detail.Add<ImageElement>().colour = kNavy;
    // Outside the detail root: the first LoadingScreen publish hides that root through this
    // display's own undo action before its first frame, and the download looks it up among the
    // active components after hiding the root.
    auto& matchData = scene.Object("MatchDataDisplay").Add<MatchDataDisplay>();
    matchData.MatchDiplay = detail;
    const TeamTotals a = Totals(detail, "TA", -270);
    const TeamTotals b = Totals(detail, "TB", 270);
    // Which match this is, beside the Back control.
    matchData.MatchStatus =
        FittedLabel(WhiteLabel(detail, "MatchStatus", "", 130, 905, 800, 50, 40), 28);
    matchData.MatchStatus->bold = true;
    ToTop(matchData.MatchStatus->Object());
    matchData.MatchVenue =
        FittedLabel(WhiteLabel(detail, "MatchVenue", "", 130, 855, 800, 44, 30), 20);
    ToTop(matchData.MatchVenue->Object());
    matchData.TeamAName = a.name;
    matchData.TeamBName = b.name;
    matchData.FlagA = a.flag;
    matchData.TAScore = a.score;
    matchData.TAYC = a.yellow;
    matchData.TARC = a.red;
    matchData.TABC = a.blue;
    matchData.TATotalShots = a.totalShots;
    matchData.TA2MinEllim = a.twoMinutes;
    matchData.TA7MTotalShots = a.sevenMetres;
    matchData.FlagB = b.flag;
    matchData.TBScore = b.score;
    matchData.TBYC = b.yellow;
    matchData.TBRC = b.red;
    matchData.TBBC = b.blue;
    matchData.TBTotalShots = b.totalShots;
    matchData.TB2MinEllim = b.twoMinutes;
    matchData.TB7MTotalShots = b.sevenMetres;
    // The seven rows of cards share out a taller screen's extra height.
    const float pitch = kCardPitch + std::max(0.0f, units.height - 2 * kDesignHalfHeight) / 7;
    TeamCards(detail, "TeamADisplay", KLOStatsData::Teams::TA, -400, pitch, avatar);
    TeamCards(detail, "TeamBDisplay", KLOStatsData::Teams::TB, 135, pitch, avatar);
    auto& bigCards = scene.Object("BigCardsManager").Add<BigCardsManager>();
    bigCards.DisplayCards.emplace_back(
        BigCard(detail, "BigCardA", KLOStatsData::Teams::TA, avatar));
    bigCards.DisplayCards.emplace_back(
        BigCard(detail, "BigCardB", KLOStatsData::Teams::TB, avatar));

    SceneObject& noMatches =
        Message(dataMenus, "NoMatchesToDesplay", "No matches to display today");
    SceneObject& notStarted =
        Message(dataMenus, "MatchNotStarted", "The match has not started yet");
    SceneObject& unreadable =
        Message(dataMenus, "ErrorMessage", "Something went wrong. Please try again later.");
    SceneObject& rejected =
        Message(dataMenus, "SomethingWentwrong", "The statistics of this match are not complete");
    matchData.SomeThingWentWrong = rejected;
    // Over the detail's venue line, beside its Back control, while the detail's last live
    // refresh could not reach the backend: the detail covers the header and its indicator, so
    // the line carries a red mark of its own.
    SceneObject& notUpdated = NotUpdatedLine(canvas, "NotUpdated", 130, 855);
    // Between the list's title and its first header, while the list's last refresh could not
    // reach the backend.
    SceneObject& listNotUpdated = NotUpdatedLine(dataMenus, "ListNotUpdated", 0, 797);
    SceneObject& noInternet = Message(canvas, "NoIntrnetMaessage", "No internet connection");

    // Back controls: from the detail to the list, and on iOS back to the host app.
    SceneObject& backControls = canvas.Child("BackControls");
    SceneObject& back = Control(backControls, "Backbutton", "Back", -400, 880);
    SceneObject& iosBack = Control(backControls, "IOSBAck", "Close", -400, 880);
    ToTop(back);
    ToTop(iosBack);
    auto& backManager = backControls.Add<BackButtonManager>();
    backManager.Backbutton = back;
    backManager.IOSBAck = iosBack;
    auto& backToList = back.Add<BackToMatchList>();
    back.Get<Button>()->onClick.Add(backToList, &BackToMatchList::GoBack);
    auto& iosBackTest = iosBack.Add<IosBackTest>();
    iosBack.Get<Button>()->onClick.Add(iosBackTest, &IosBackTest::OnBackClicked);

    // The loading screen, shown while the app state is LoadingScreen.
    SceneObject& loading = MakeRect(canvas, "LoadingScreen", 0, 0, 0, 0);
    loading.Get<UiRect>()->Stretch();
    loading.Add<ImageElement>().colour = kNavy;
    auto& progress = MakeLabel(loading, "ProgressText", "0", 0, 60, 600, 200, 140);
    progress.colour = kWhite;
    progress.bold = true;
    // Captioned from the start: the first progress comes only after the listing has arrived.
    auto& caption = MakeLabel(loading, "LoadingText", "Loading matches", 0, -120, 900, 100, 48);
    caption.colour = kWhite;
    auto& loadingManager = scene.Object("LoadingScreenManager").Add<LoadingScreenManager>();
    loadingManager.LoadingScreen = loading;
    loadingManager.ProgressText = progress;
    loadingManager.LoadingText = caption;
    loading.SetActive(false);

    auto& visualizer = scene.Object("DataVisualizerManager").Add<DataVisualizerManager>();
    visualizer.DataMenues = dataMenus;
    visualizer.NoIntrnetMaessage = noInternet;

    auto& updateCenter = scene.Object("MatchUpdateCenter").Add<MatchUpdateCenter>();
    updateCenter.NotUpdated = notUpdated;
    updateCenter.ListNotUpdated = listNotUpdated;
    updateCenter.Indicator = indicatorImage;
    auto& images = scene.Object("TeamImagesDownload").Add<TeamImagesDownload>();
    images.MatchDisplay = detail;
    images.SomethingWentwrong = rejected;
    scene.Object("DataLocator").Add<DataLocator>();

    // The backend client: its object is switched on after the publisher has initialised.
    SceneObject& backendObject = scene.Object("BackendModule");
    auto& backend = backendObject.Add<BackendModule>();
    backend.NoMatchesToDesplay = noMatches;
    backend.MatchNotStarted = notStarted;
    backend.UnreadableResponse = unreadable;
    backend.Indecator = indicatorImage;
    backend.BaseUrl = RunSettings::BackendBaseUrl();
    auto& logText = FittedLabel(MakeLabel(canvas, "Logtext", "", 0, -920, 300, 60, 20), 12);
    ToBottom(logText.Object());
    backend.Logtext = logText;
    backend.NoInternetCOnnection.Add(visualizer, &DataVisualizerManager::OnNoInternetConnection);
    backendObject.SetActive(false);

    auto& startup = scene.Object("Startup").Add<ActivateObjects>();
    startup.Targets.emplace_back(backendObject);
}
