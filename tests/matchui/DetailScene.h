// The match detail as the statistics scene lays it out, small: the totals with their flags, a
// team display with its player cards per team, the enlarged cards with their close controls,
// the backend client (for the host's match) and a list entry to select matches with.
#pragma once

#include <string>
#include <vector>

#include "matchdata/BackendModule.h"
#include "matchdata/DataLocator.h"
#include "matchdata/StatsUnitScene.h"
#include "matchui/BigCardClose.h"
#include "matchui/BigCardDisplay.h"
#include "matchui/BigCardsManager.h"
#include "matchui/ListNavigationButton.h"
#include "matchui/MatchDataDisplay.h"
#include "matchui/MatchMenuItem.h"
#include "matchui/PlayerCard.h"
#include "matchui/TeamDataDisplay.h"
#include "platform/input/Input.h"

namespace statstest {

// Shape of the scene to build. The defaults give the fourteen card slots per team that the tests
// count on, and one enlarged card for each team.
struct DetailOptions {
    // The page size of a team display as well: sixteen players on fourteen cards make two pages.
    // Card() throws for a slot at or past this number.
    int cardsPerTeam = 14;
    // Teams of the enlarged cards, in the manager's order.
    std::vector<KLOStatsData::Teams> bigCards = {KLOStatsData::Teams::TA, KLOStatsData::Teams::TB};
};

// Owns a running scene and keeps plain pointers to the components a test drives or reads. The
// engine's scene owns those components, so the pointers are valid only while that scene stays
// loaded.
class DetailScene {
public:
    // The builder runs inside the constructor of `s`. It captures `this`, so the object must stay
    // where it was built, and copies the options, because the engine's scene registry keeps the
    // builder after this argument is gone.
    explicit DetailScene(DetailOptions options = {})
        : s([this, options](SceneBuilder& scene) { BuildScene(scene, options); }) {}

    // Selects a match as a tap on a list entry does.
    void Select(const MatchStatsPtr& match) {
        // The entry must hold the match before the tap, since the tap itself carries no match. No
        // frame is stepped here, unlike in Tap(), so whatever a test reads next happened during
        // the call.
        entry->match = match;
        entry->OnTap(PointerEvent{});
    }
    void Tap(const std::string& path) {
        // A mistyped path throws and fails the test with the path in the message, where going on
        // would dereference null. The frame stepped after the tap lets its effects settle before
        // the test reads them.
        SceneObject* object = s.engine.FindPath(path);
        if (!object) {
            throw std::runtime_error("no object " + path);
        }
        input.Tap(*object);
        s.Step();
    }
    // `i` is the card's slot in the display, not a player's index: on the second page slot 1 holds
    // player 15. A missing card throws in Get().
    PlayerCard& Card(const char* team, int i) {
        return s.Get<PlayerCard>(
            (std::string("Detail/") + team + "/PlayerCard" + std::to_string(i)).c_str());
    }
    // Slot 0 carries the team's background and slot 2 the player's photo or the default avatar.
    // Tests compare the returned pointers, so equal means the same texture object, not the same
    // colour. The slot must be 0 to 2.
    static TexturePtr Surface(const PlayerCard& card, std::size_t material) {
        return card.playercard->materials[material]->MainTexture();
    }
    static TexturePtr Surface(const BigCardDisplay& card, std::size_t material) {
        return card.CardMeshRendrer->materials[material]->MainTexture();
    }
    // Reads the display's own flag, so an enlarged card still counts as open while a parent object
    // is switched off.
    bool Open(const BigCardDisplay& card) const { return card.BigDisplay->ActiveSelf(); }

    MatchDataDisplay* detail = nullptr;
    // In the order of DetailOptions::bigCards: by default big[0] is team A's and big[1] team B's.
    std::vector<BigCardDisplay*> big;
    MatchMenuItem* entry = nullptr;
    DataLocator* locator = nullptr;
    BackendModule* backend = nullptr;
    // One texture shared by every card, so a test recognises a card without a photo by comparing
    // pointers.
    TexturePtr avatar = Solid({128, 128, 128, 255});
    // Has to come after the members above: its constructor runs BuildScene(), which fills them and
    // reads `avatar`. Declared earlier, it would use an avatar not yet constructed, and the null
    // initialisers would then wipe the pointers.
    StatsUnitScene s;
    Input input{s.engine};

private:
    // Makes new materials on each call. Shared ones would let a texture set on one card appear on
    // the others.
    static RenderedSurface& ThreeMaterials(SceneObject& object) {
        auto& surface = object.Add<RenderedSurface>();
        for (int i = 0; i < 3; ++i) {
            surface.materials.push_back(std::make_shared<Material>(std::to_string(i)));
        }
        return surface;
    }

    // Runs while `s` is still under construction, so it may touch only the scene builder and the
    // members declared before `s`.
    void BuildScene(SceneBuilder& scene, const DetailOptions& options) {
        locator = &scene.Object("DataLocator").Add<DataLocator>();
        backend = &scene.Object("BackendModule").Add<BackendModule>();
        entry = &scene.Object("Entry").Add<MatchMenuItem>();
        SceneObject& root = scene.Object("Detail");
        detail = &root.Add<MatchDataDisplay>();
        detail->MatchDiplay = root;
        // Stands beside Detail and not below it, so hiding the detail does not hide this panel; it
        // has a flag of its own.
        detail->SomeThingWentWrong = scene.Object("SomethingWentwrong");
        detail->FlagA = std::make_shared<Material>("FlagA");
        detail->FlagB = std::make_shared<Material>("FlagB");
        struct Label {
            const char* name;
            Ref<TextLabel>* field;
        };
        // Each row ties a child's name, the last part of the path a test reads, to the field that
        // must refer to it. A field without a row stays unset.
        const Label labels[] = {
            {"TAScore", &detail->TAScore},
            {"TAYC", &detail->TAYC},
            {"TARC", &detail->TARC},
            {"TABC", &detail->TABC},
            {"TATotalShots", &detail->TATotalShots},
            {"TA2MinEllim", &detail->TA2MinEllim},
            {"TA7MTotalShots", &detail->TA7MTotalShots},
            {"TBScore", &detail->TBScore},
            {"TBYC", &detail->TBYC},
            {"TBRC", &detail->TBRC},
            {"TBBC", &detail->TBBC},
            {"TBTotalShots", &detail->TBTotalShots},
            {"TB2MinEllim", &detail->TB2MinEllim},
            {"TB7MTotalShots", &detail->TB7MTotalShots},
            {"TeamAName", &detail->TeamAName},
            {"TeamBName", &detail->TeamBName},
            {"MatchStatus", &detail->MatchStatus},
            {"MatchVenue", &detail->MatchVenue},
        };
        for (const Label& l : labels) {
            *l.field = root.Child(l.name).Add<TextLabel>();
        }
        for (auto [name, team] : {std::pair{"TeamA", KLOStatsData::Teams::TA},
                                  std::pair{"TeamB", KLOStatsData::Teams::TB}}) {
            SceneObject& holder = root.Child(name);
            auto& display = holder.Add<TeamDataDisplay>();
            display.ThisTeam = team;
            for (int i = 0; i < options.cardsPerTeam; ++i) {
                SceneObject& cardObject = holder.Child("PlayerCard" + std::to_string(i));
                ThreeMaterials(cardObject);
                auto& card = cardObject.Add<PlayerCard>();
                card.PlayerTeam = team;
                card.DefaultAvatar = avatar;
                card.PlayerName = cardObject.Child("PlayerName").Add<TextLabel>();
                card.PlayerNumber = cardObject.Child("PlayerNumber").Add<TextLabel>();
                // Slots follow creation order, so PlayerCard0 is the first entry and shows the
                // first player of a page.
                display.MainPlayers.emplace_back(card);
            }
            SceneObject& next = holder.Child("Next");
            next.Add<ListNavigationButton>().OnClickEvent.Add(display, &TeamDataDisplay::NextPage);
            SceneObject& previous = holder.Child("Previous");
            previous.Add<ListNavigationButton>().OnClickEvent.Add(display,
                                                                  &TeamDataDisplay::PreviousPage);
            display.PagingControls = {next, previous};
            display.PageIndicator = holder.Child("PlayersPage").Add<TextLabel>();
        }
        auto& manager = scene.Object("BigCardsManager").Add<BigCardsManager>();
        for (std::size_t i = 0; i < options.bigCards.size(); ++i) {
            SceneObject& holder = root.Child("BigCard" + std::to_string(i));
            auto& card = holder.Add<BigCardDisplay>();
            card.Teamdisplayed = options.bigCards[i];
            card.DefaultAvatar = avatar;
            SceneObject& display = holder.Child("BigDisplay");
            card.BigDisplay = display;
            card.CardMeshRendrer = ThreeMaterials(display.Child("CardMeshRendrer"));
            card.BigCardAnimator = display.Add<Animator>();
            for (auto [name, field] :
                 {std::pair{"RC", &card.RC}, std::pair{"YC", &card.YC}, std::pair{"BC", &card.BC},
                  std::pair{"ellim2min", &card.ellim2min},
                  std::pair{"totalshots", &card.totalshots},
                  std::pair{"effeciency", &card.effeciency},
                  std::pair{"playerPosition", &card.playerPosition},
                  std::pair{"playerName", &card.playerName},
                  std::pair{"playerNumber", &card.playerNumber}}) {
                *field = display.Child(name).Add<TextLabel>();
            }
            display.Child("BigCardClose")
                .Add<BigCardClose>()
                .CloseBigCard.Add(card, &BigCardDisplay::OnCloseClicked);
            manager.DisplayCards.emplace_back(card);
            big.push_back(&card);
        }
    }
};

}  // namespace statstest
