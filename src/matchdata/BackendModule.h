// The statistics scene's client of the backend. When created it takes the competition id, the
// optional match id and the base URL from the host and loads either today's matches with every
// match's details (list mode) or one match (single-match mode); it also serves live refreshes.
#pragma once

#include <cstdint>
#include <string>

#include "matchdata/MatchEvents.h"
#include "platform/engine/Event.h"
#include "platform/ui/Ui.h"
#include "shell/AppStateSetter.h"
#include "shell/LoadingScreenManager.h"
#include "shell/Singleton.h"

class HttpRequest;

class BackendModule final : public Singleton<BackendModule> {
public:
    bool InEditor = false;
    Ref<SceneObject> NoMatchesToDesplay;
    Ref<SceneObject> MatchNotStarted;
    Ref<ImageElement> Indecator;
    CallbackSlot<const KLOStatsData::MatchList&> MatchesListRecieved;
    KLOStatsData::MatchStatsEvent MatchDataUpdated;
    KLOStatsData::MatchStatsEvent MatchDetailsLoaded;
    Event<> NoInternetCOnnection;
    std::string BaseUrl;
    Ref<TextLabel> Logtext;  // written on the editor platform only
    std::string matchId;
    std::string compId;
    KLOStatsData::MatchList MatchList;
    Ref<AppStateSetter> stateSetter;
    CallbackSlot<std::int32_t> GetNextMatch;
    Ref<LoadingScreenManager> loadingManager;
    std::string todayDate;
    std::int32_t idx = 0;
    // Shown when a response cannot be read at all, so the loading screen does not stay up.
    Ref<SceneObject> UnreadableResponse;
    // Fired with the match id when a live refresh could not reach the backend: the detail keeps
    // its last record and says so, and the refresh is tried again later.
    KLOStatsData::MatchIdEvent MatchUpdateFailed;
    // A refresh of the day's list while it is shown (list mode only): the listing again, then
    // the details of every match that runs or has changed since, silently. Called once with the
    // day's new array of records; a match that stayed as it was keeps its record.
    CallbackSlot<const KLOStatsData::MatchList&> MatchListRefreshed;
    // The refresh brought nothing: true when the backend could not be reached, false when its
    // answer was of no use. The list shown stays as it was.
    Event<bool> MatchListUpdateFailed;

    BackendModule();

    void OnUpdateLiveMatchData(const std::string& matchid);
    void OnUpdateMatchList();
    // The list is no longer shown: a refresh on its way is abandoned.
    void CancelMatchListUpdate();
    void SetBaseUrl(const std::string& baseurl);
    void SetCompId(const std::string& compid);
    void SetMatchId(const std::string& matchid);
    void IOSNativesStartPoint(const std::string& empty);
    void CrossPlatformStart();
    std::string GenerateMatchListingUrl();
    std::string GenerateMatchDetailsUrl();
    static bool HasMatchesToDisplay(const std::vector<KLOStatsData::MatchStatsPtr>& matches);
    void GetTodayDate();
    void GetTodayMatchesData(std::int32_t i);
    void MatchlistRequestFaild();
    void DisplayNoMatchesMessage();

protected:
    void OnCreate() override;
    void OnFirstFrame() override;

private:
    Routine GetTodaysMatchesList(std::string requrl);
    Routine GetMatchData(std::string requtl);
    Routine UpdateMatchData(std::string requtl, std::string matchid);
    Routine UpdateMatchList(std::string requrl);
    void MatchListRequestSuccess(const std::string& url, const std::string& body);
    void StartListMode();
    void StartSingleMatchMode();
    std::shared_ptr<HttpRequest> Send(const std::string& url);
    // The match of a details response, its date read; null when the body holds no match.
    static KLOStatsData::MatchStatsPtr ReadDetails(const std::string& body);
    // One request of the first load, the listing or a match's details, sent and waited for: a
    // connection error (or no request at all) is logged as "<what> request failed" and takes
    // `unreachable`, a refused answer is reported, and any other answer's body goes to `read`.
    Routine Load(std::string url, const char* what, void (BackendModule::*unreachable)(),
                 void (BackendModule::*read)(const std::string& url, const std::string& body));
    void MatchDataReceived(const std::string& url, const std::string& body);
    // A match's details could not be fetched: NoInternetCOnnection, and the state None.
    void DetailsUnreachable();
    void Publish(KLOAppStates::AppStates state);
    void AppendLog(const std::string& text);
    void ReportUnreadable(const std::string& url, const char* what);
    // An answer the HTTP client would not take (too large, redirected too often or away from
    // the web, headers too long).
    void ReportRefused(const std::string& url, const char* what, const std::string& why);
    void ShowSomethingWentWrong();
    std::string DetailsUrl(const std::string& id) const;

    RoutineHandle listUpdate;
};
