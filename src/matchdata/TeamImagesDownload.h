// Fetches the pictures the match records name by URL: the listed matches' flags behind the
// loading screen before the list shows, and a selected match's missing flags and player photos
// before its detail opens. A picture already present is never fetched again.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "matchdata/MatchEvents.h"
#include "shell/AppStateSetter.h"
#include "shell/LoadingScreenManager.h"

class MatchMenuItem;
class BigCardsManager;
class MatchDataDisplay;

class TeamImagesDownload final : public Component {
public:
    Ref<SceneObject> MatchDisplay;
    Ref<SceneObject> SomethingWentwrong;
    Event<> loadingPlayersData;
    Event<> doneLoadingPlayersData;
    KLOStatsData::MatchStatsPtr matchStats;
    RefList<MatchMenuItem> menuitems;
    std::array<KLOStatsData::TeamStatsPtr, 2> teams;
    Ref<LoadingScreenManager> loadingScreen;
    Ref<AppStateSetter> stateSetter;
    Ref<BigCardsManager> bigCardManager;
    Ref<MatchDataDisplay> matchDataDisplay;
    Ref<LoadingScreenManager> loadingManager;
    bool downloadAll = false;
    bool flagsLoaded = false;
    bool playersLoaded = false;

    static constexpr std::size_t kMinimumPlayers = 14;

    void OnBroadcastMatchListData();
    // After a refresh of the day's list: the flags still missing are fetched in the background
    // and each list entry that shows their match draws them when they are in.
    void OnMatchListRefreshed();
    void OnSetMatchData(const KLOStatsData::MatchStatsPtr& match);
    void onLoadingPlayersData();
    void onDoneLoadingPlayersData();
    void MatchImagesLoaded();

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnDeactivate() override;
    void OnDestroy() override;

private:
    Routine LoadTeamsFlags(KLOStatsData::MatchList list);
    Routine LoadMissingFlags(KLOStatsData::MatchList list);
    Routine LoadMatchImages(KLOStatsData::MatchStatsPtr match);
    // The photos only (the flags are in): loading shows from the start.
    void LoadPlayersImages(const KLOStatsData::MatchStatsPtr& match);
    // Every player's photo the records do not hold yet, team A's first, each followed by the
    // progress (its place + `ahead`, counting `playersA` a team, of `total`) and, with
    // `pauseEach`, half a second; without, half a second after the last.
    Routine LoadPlayerPhotos(std::int64_t playersA, std::int64_t ahead, std::int64_t total,
                             bool pauseEach);
    // Fetches url into `field` unless it already holds a picture or the URL is empty. Returns
    // the request to wait for, or null when there is nothing to fetch.
    std::shared_ptr<class HttpRequest> Fetch(const TexturePtr& field, const std::string& url);
    void Store(const std::shared_ptr<class HttpRequest>& request, TexturePtr& field);
    void Progress(std::int32_t progress, const char* text);
    void Publish(KLOAppStates::AppStates state);
    void SetTeams(const KLOStatsData::MatchStatsPtr& match);

    RoutineHandle missingFlags;
    std::unordered_set<std::string> requested;  // every picture URL asked for
};
