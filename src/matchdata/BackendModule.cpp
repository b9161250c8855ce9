/*
 * Turns a competition id and an optional match id into backend requests and hands the parsed
 * records on through events. OnCreate readies the callbacks and today's date, then starts one of
 * two loads. List mode fetches the day's listing and then one match's details at a time, each
 * answer starting the next request through GetNextMatch; single-match mode fetches one record.
 * MatchList and idx carry the state between these steps. Later refreshes run in routines of their
 * own, which report a lost connection by events and leave the app state alone.
 */
#include "matchdata/BackendModule.h"

#include <cmath>

#include "matchdata/MatchUpdateCenter.h"
#include "platform/data/Dates.h"
#include "platform/devices/HostBridge.h"
#include "platform/engine/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Url.h"
#include "shell/DatatAcrossScenes.h"

using platform::HttpOutcome;

using KLOAppStates::AppStates;
using KLOStatsData::MatchStatsPtr;

namespace {
const char* kNoCompetition = " No competition Id Recived ";

// Parses match_date; a date the parser rejects only loses the date, not the match.
void ParseDate(KLOStatsData::MatchStats& match) {
    if (!KLOStatsData::ConvertMatchDate(match, ZonelessAs::Utc)) {
        Log::Info("match_date of match " + match.match_id +
                  " could not be read: " + match.match_date);
    }
}
}  // namespace

// The three setters only store their value, while IOSNativesStartPoint reads what they stored and
// starts loading, so it has to be called after them.
BackendModule::BackendModule() {
    Answers("SetBaseUrl", &BackendModule::SetBaseUrl);
    Answers("SetCompId", &BackendModule::SetCompId);
    Answers("SetMatchId", &BackendModule::SetMatchId);
    Answers("IOSNativesStartPoint", &BackendModule::IOSNativesStartPoint);
}

void BackendModule::OnCreate() {
    // Takes the place of the singleton base's creation step.
    if (NoMatchesToDesplay) {
        NoMatchesToDesplay->SetActive(false);
    }
    if (MatchNotStarted) {
        MatchNotStarted->SetActive(false);
    }
    // Set before a load can start, since MatchListRequestSuccess and MatchDataReceived move
    // through the list by invoking this slot. The date is needed as early, because the listing URL
    // contains it.
    GetNextMatch.Set(*this, &BackendModule::GetTodayMatchesData);
    GetTodayDate();
    auto& setter = Object().Add<AppStateSetter>();
    setter.StateToPublish = AppStates::LoadingScreen;
    stateSetter = setter;
    // Assigning fresh events drops subscribers added before this point; DataLocator adds its own
    // later, in OnFirstFrame.
    MatchDataUpdated = KLOStatsData::MatchStatsEvent{};
    MatchUpdateFailed = KLOStatsData::MatchIdEvent{};
    if (GetEngine().Platform() != RunPlatform::IOS) {
        CrossPlatformStart();
        return;
    }
    if (InEditor) {
        return;
    }
    BaseUrl = DatatAcrossScenes::BaseURL;
    SetCompId(DatatAcrossScenes::CompID);
    SetMatchId(DatatAcrossScenes::MatchID);
    IOSNativesStartPoint("");
}

void BackendModule::OnFirstFrame() {
    if (auto* center = GetEngine().FindFirst<MatchUpdateCenter>()) {
        center->UpdateLiveMatchData.Add(*this, &BackendModule::OnUpdateLiveMatchData);
    }
    loadingManager = GetEngine().FindFirst<LoadingScreenManager>();
}

void BackendModule::SetBaseUrl(const std::string& baseurl) {
    BaseUrl = baseurl;
}

void BackendModule::SetCompId(const std::string& compid) {
    Log::Info(compid);
    compId = compid;
}

void BackendModule::SetMatchId(const std::string& matchid) {
    Log::Info(matchid);
    matchId = matchid;
}

// The stored date is reused by every listing URL, refreshes included, until this runs again. A
// list loaded before midnight therefore goes on refreshing the same day.
void BackendModule::GetTodayDate() {
    todayDate = TodayLocal();
    Log::Info(todayDate);
}

// Stops a running refresh first, so that its result cannot arrive on top of the new load. The
// reset drops only this object's reference: DataLocator keeps the previous array until a new one
// is delivered.
void BackendModule::StartListMode() {
    CancelMatchListUpdate();
    MatchList.reset();
    StartRoutine(GetTodaysMatchesList(GenerateMatchListingUrl()));
}

void BackendModule::StartSingleMatchMode() {
    // A single match never continues an earlier list's chain.
    CancelMatchListUpdate();
    // MatchDataReceived tells the modes apart by this pointer: with a list still held, it would
    // store the single match at idx and request the next entry.
    MatchList.reset();
    StartRoutine(GetMatchData(GenerateMatchDetailsUrl()));
}

void BackendModule::CrossPlatformStart() {
    // Here the ids are whatever the fields already hold, and an empty compId ends quietly with no
    // event. On an Android device they come from the launch intent, and a missing CompId fires
    // NoInternetCOnnection.
    if (InEditor || GetEngine().Platform() != RunPlatform::Android) {
        if (compId.empty()) {
            return;
        }
        if (matchId.empty()) {
            StartListMode();
        } else {
            StartSingleMatchMode();
        }
        Publish(AppStates::LoadingScreen);
        return;
    }
    AndroidIntent* found = LaunchIntent(GetEngine());
    if (!found) {
        return;
    }
    AndroidIntent& intent = *found;
    const bool a = intent.hasExtra("CompId");
    const bool b = intent.hasExtra("MatchId");
    if (intent.hasExtra("BaseUrl")) {
        BaseUrl = intent.getStringExtra("BaseUrl");
    }
    if (!a) {
        Log::Info(kNoCompetition);
        AppendLog(kNoCompetition);
        compId.clear();
        NoInternetCOnnection.Invoke();
        return;
    }
    if (b) {
        matchId = intent.getStringExtra("MatchId");
        compId = intent.getStringExtra("CompId");
        Log::Info("Match Id is : " + matchId);
        AppendLog("Match Id is : " + matchId);
        StartSingleMatchMode();
    } else {
        compId = intent.getStringExtra("CompId");
        Log::Info("competition Id is : " + compId);
        AppendLog("competition Id is : " + compId);
        StartListMode();
    }
    Publish(AppStates::LoadingScreen);
}

void BackendModule::IOSNativesStartPoint(const std::string&) {
    if (compId.empty()) {
        Log::Info(kNoCompetition);
        AppendLog(kNoCompetition);
        compId.clear();
        NoInternetCOnnection.Invoke();
        return;
    }
    if (matchId.empty()) {
        StartListMode();
    } else {
        StartSingleMatchMode();
    }
    Publish(AppStates::LoadingScreen);
}

// BaseUrl is joined without a separator, so it has to end in a slash itself: with compId 12 the
// result is BaseUrl followed by 12/matches?date= and todayDate.
std::string BackendModule::GenerateMatchListingUrl() {
    std::string url = BaseUrl + PercentEncodePathSegment(compId) + "/matches?date=" + todayDate;
    Log::Info("Match Listing url:" + url);
    return url;
}

std::string BackendModule::DetailsUrl(const std::string& id) const {
    return BaseUrl + PercentEncodePathSegment(compId) + "/matches/" + PercentEncodePathSegment(id);
}

std::string BackendModule::GenerateMatchDetailsUrl() {
    std::string url = DetailsUrl(matchId);
    Log::Info("MatchDetails Url " + url);
    return url;
}

// Decides for the day as a whole: one running or finished match is enough to load all its matches,
// those not started included. Null entries do not count.
bool BackendModule::HasMatchesToDisplay(const std::vector<MatchStatsPtr>& matches) {
    for (auto& m : matches) {
        if (m && (m->match_status == "Running" || m->match_status == "Finished")) {
            return true;
        }
    }
    return false;
}

Routine BackendModule::GetTodaysMatchesList(std::string requrl) {
    return Load(std::move(requrl), "listing", &BackendModule::MatchlistRequestFaild,
                &BackendModule::MatchListRequestSuccess);
}

// The URL is taken by value because the coroutine needs it after the caller's string is gone. Only
// the pointer of `what` is kept, so it must point to text that outlives the request, as the
// callers' literals do.
Routine BackendModule::Load(std::string url, const char* what, void (BackendModule::*unreachable)(),
                            void (BackendModule::*read)(const std::string&, const std::string&)) {
    auto request = Send(url);
    if (request) {
        co_await request;
    }
    // The null test has to come first: Send returns null when there is no HTTP client, and the URL
    // is then logged in place of an error text.
    if (!request || request->Outcome() == HttpOutcome::ConnectionError) {
        Log::Info(std::string(what) + " request failed: " + (request ? request->Error() : url));
        (this->*unreachable)();
        co_return;
    }
    if (request->Outcome() == HttpOutcome::Refused) {
        ReportRefused(url, what, request->Error());
        co_return;
    }
    (this->*read)(url, request->Text());
}

void BackendModule::MatchlistRequestFaild() {
    NoInternetCOnnection.Invoke();
    if (Indecator) {
        Indecator->colour = Colour{1, 0, 0, 1};
    }
    Publish(AppStates::None);
}

void BackendModule::MatchListRequestSuccess(const std::string& url, const std::string& body) {
    auto listing = KLOStatsData::MatchListingRoot::CreateFromJSON(body);
    if (!listing) {
        ReportUnreadable(url, "listing");
        return;
    }
    if (listing->result.empty() || listing->result.front().matches.empty() ||
        !HasMatchesToDisplay(listing->result.front().matches)) {
        DisplayNoMatchesMessage();
        return;
    }
    // A new array holding the listing's own records. They supply the match ids for the details
    // requests, and MatchDataReceived replaces them one by one with the detailed records.
    MatchList = std::make_shared<std::vector<MatchStatsPtr>>(listing->result.front().matches);
    GetNextMatch.Invoke(0);
}

void BackendModule::DisplayNoMatchesMessage() {
    Publish(AppStates::None);
    if (NoMatchesToDesplay) {
        NoMatchesToDesplay->SetActive(true);
    }
}

// One step of the list chain. idx is stored before the range check because the last call, with i
// equal to the list size, is what marks the list as complete for OnUpdateMatchList. With three
// matches the calls run 0, 1, 2, 3, and the fourth delivers the list instead of sending a request.
void BackendModule::GetTodayMatchesData(std::int32_t i) {
    idx = i;
    if (!MatchList) {
        return;
    }
    if (i < 0 || static_cast<std::size_t>(i) >= MatchList->size()) {
        MatchesListRecieved.Invoke(MatchList);
        return;
    }
    const MatchStatsPtr& entry = (*MatchList)[static_cast<std::size_t>(i)];
    StartRoutine(GetMatchData(DetailsUrl(entry ? entry->match_id : std::string())));
}

std::shared_ptr<HttpRequest> BackendModule::Send(const std::string& url) {
    auto* http = GetEngine().Get<HttpClient>();
    if (!http) {
        Log::Error("no HTTP client: " + url);
        return nullptr;
    }
    return http->Get(url);
}

void BackendModule::DetailsUnreachable() {
    NoInternetCOnnection.Invoke();
    Publish(AppStates::None);
}

// The returned pointer keeps the match alive after the root it was parsed into is gone.
MatchStatsPtr BackendModule::ReadDetails(const std::string& body) {
    auto details = KLOStatsData::MatchStatsRoot::CreateFromJSON(body);
    if (!details || !details->result) {
        return nullptr;
    }
    ParseDate(*details->result);
    return details->result;
}

Routine BackendModule::GetMatchData(std::string requtl) {
    return Load(std::move(requtl), "details", &BackendModule::DetailsUnreachable,
                &BackendModule::MatchDataReceived);
}

// An unreadable answer in list mode ends the chain: idx stays below the list size, so
// MatchesListRecieved is not fired and the list does not qualify for refreshes.
void BackendModule::MatchDataReceived(const std::string& url, const std::string& body) {
    const MatchStatsPtr result = ReadDetails(body);
    if (!result) {
        ReportUnreadable(url, "details");
        return;
    }
    if (MatchList && !MatchList->empty()) {
        if (idx >= 0 && static_cast<std::size_t>(idx) < MatchList->size()) {
            (*MatchList)[static_cast<std::size_t>(idx)] = result;
        }
        // idx + 1 counts the match just received, so the last one gives 100. With three matches
        // the values are 33, 66 and 100.
        const float share = static_cast<float>(idx + 1) / static_cast<float>(MatchList->size());
        const auto progress = static_cast<std::int32_t>(std::floor(share * 100.0f));
        if (loadingManager) {
            loadingManager->UpdateProgress(progress, "Loading matches");
        }
        GetNextMatch.Invoke(idx + 1);
        return;
    }
    if (result->match_status == "Not started") {
        Publish(AppStates::None);
        if (MatchNotStarted) {
            MatchNotStarted->SetActive(true);
        }
        return;
    }
    MatchDetailsLoaded.Invoke(result);
}

void BackendModule::OnUpdateLiveMatchData(const std::string& matchid) {
    StartRoutine(UpdateMatchData(DetailsUrl(matchid), matchid));
}

// Load is not used here because its failure paths change the app state and would take the shown
// detail away.
Routine BackendModule::UpdateMatchData(std::string requtl, std::string matchid) {
    auto request = Send(requtl);
    if (request) {
        co_await request;
    }
    if (!request || request->Outcome() == HttpOutcome::ConnectionError) {
        // The detail on screen is still right, only not fresh: it stays, and so does the way
        // back to the list, which the no-connection state would take away.
        Log::Info("live refresh failed: " + (request ? request->Error() : requtl));
        MatchUpdateFailed.Invoke(matchid);
        co_return;
    }
    if (request->Outcome() == HttpOutcome::Refused) {
        // Lost like an unreadable one: the detail keeps showing the last record.
        Log::Info("live refresh answer was refused: " + request->Error() + ": " + requtl);
        co_return;
    }
    const MatchStatsPtr result = ReadDetails(request->Text());
    if (!result) {
        // A lost refresh: the detail keeps showing the last record.
        Log::Info("live refresh response could not be read: " + requtl);
        co_return;
    }
    MatchDataUpdated.Invoke(result);
}

void BackendModule::OnUpdateMatchList() {
    // Only a list that was loaded whole is refreshed, and one refresh at a time.
    if (!MatchList || MatchList->empty() || idx < static_cast<std::int32_t>(MatchList->size()) ||
        listUpdate.Running()) {
        return;
    }
    listUpdate = StartRoutine(UpdateMatchList(GenerateMatchListingUrl()));
}

void BackendModule::CancelMatchListUpdate() {
    StopRoutine(listUpdate);
    listUpdate.Reset();
}

namespace {
bool SameTotals(const KLOStatsData::TeamStats& a, const KLOStatsData::TeamStats& b) {
    return a.score == b.score && a.no_of_yellow_cards == b.no_of_yellow_cards &&
           a.no_of_2mins_elimimnations == b.no_of_2mins_elimimnations &&
           a.no_of_red_cards == b.no_of_red_cards && a.no_of_exclusions == b.no_of_exclusions &&
           a.no_of_7m_total_shots == b.no_of_7m_total_shots &&
           a.no_of_total_shots == b.no_of_total_shots;
}

// A listed match needs its details again unless the record held is still what the listing
// says: a running match's players move on even where its totals happen not to.
bool NeedsDetails(const MatchStatsPtr& held, const KLOStatsData::MatchStats& listed) {
    // The null test comes first because the other tests read held. A match held as running and now
    // listed as finished is fetched once more for its final figures; after that, an equal status,
    // date and totals let the held record be reused.
    return !held || listed.match_status == "Running" || held->match_status != listed.match_status ||
           held->match_date != listed.match_date || !SameTotals(held->team_a, listed.team_a) ||
           !SameTotals(held->team_b, listed.team_b);
}
}  // namespace

// Builds the new list aside, in the listing's order, and hands it over only at the end, so a
// refresh that is cancelled or loses the connection midway changes nothing on display.
Routine BackendModule::UpdateMatchList(std::string requrl) {
    auto request = Send(requrl);
    if (request) {
        co_await request;
    }
    if (!request || request->Outcome() == HttpOutcome::ConnectionError) {
        Log::Info("list refresh failed: " + (request ? request->Error() : requrl));
        MatchListUpdateFailed.Invoke(true);
        co_return;
    }
    std::shared_ptr<KLOStatsData::MatchListingRoot> listing;
    if (request->Outcome() != HttpOutcome::Refused) {
        listing = KLOStatsData::MatchListingRoot::CreateFromJSON(request->Text());
    }
    if (!listing || listing->result.empty() || listing->result.front().matches.empty()) {
        // An error answer or one without the day's matches: the list shown stays.
        Log::Info("list refresh brought no matches: " + requrl);
        MatchListUpdateFailed.Invoke(false);
        co_return;
    }
    // This reference keeps the array alive across the waits below, even if MatchList is reset
    // meanwhile. The array itself is shared, so a record that a live refresh replaces in it is
    // seen here too.
    const KLOStatsData::MatchList held = MatchList;
    auto fresh = std::make_shared<std::vector<MatchStatsPtr>>();
    for (const MatchStatsPtr& listed : listing->result.front().matches) {
        if (!listed) {
            continue;
        }
        MatchStatsPtr before;
        for (const MatchStatsPtr& m : *held) {
            if (m && m->match_id == listed->match_id) {
                before = m;
                break;
            }
        }
        if (!NeedsDetails(before, *listed)) {
            fresh->push_back(before);
            continue;
        }
        const std::string url = DetailsUrl(listed->match_id);
        auto details = Send(url);
        if (details) {
            co_await details;
        }
        // A connection error discards what has been gathered so far, whereas a refused or
        // unreadable answer affects only its own match, further down.
        if (!details || details->Outcome() == HttpOutcome::ConnectionError) {
            Log::Info("list refresh failed: " + (details ? details->Error() : url));
            MatchListUpdateFailed.Invoke(true);
            co_return;
        }
        MatchStatsPtr result;
        if (details->Outcome() != HttpOutcome::Refused) {
            result = ReadDetails(details->Text());
        }
        if (result) {
            fresh->push_back(result);
        } else if (before) {
            // Its details could not be read this time: the match stays as it was shown.
            Log::Info("list refresh kept match " + listed->match_id + ": " + url);
            fresh->push_back(before);
        } else {
            Log::Info("list refresh left out new match " + listed->match_id + ": " + url);
        }
    }
    // MatchList is not assigned here. DataLocator copies the records into the array it got from
    // MatchesListRecieved, the same one MatchList points to, so the next refresh compares against
    // the new records.
    MatchListRefreshed.Invoke(fresh);
}

void BackendModule::Publish(AppStates state) {
    if (stateSetter) {
        stateSetter->StateToPublish = state;
        stateSetter->SetAppState();
    }
}

void BackendModule::AppendLog(const std::string& text) {
    // A diagnostic for the developer: on a phone it stays in the log, out of the users' sight.
    if (Logtext && GetEngine().Platform() == RunPlatform::Editor) {
        Logtext->text += text + "\n";
    }
}

void BackendModule::ReportUnreadable(const std::string& url, const char* what) {
    Log::Info(std::string("the ") + what + " response could not be read: " + url);
    ShowSomethingWentWrong();
}

void BackendModule::ReportRefused(const std::string& url, const char* what,
                                  const std::string& why) {
    // The backend was reached and answered: saying there is no connection would not be so.
    Log::Info(std::string("the ") + what + " answer was refused: " + why + ": " + url);
    ShowSomethingWentWrong();
}

// Reached from the first load only; the refresh routines log a bad answer and keep what is shown.
void BackendModule::ShowSomethingWentWrong() {
    Publish(AppStates::None);
    if (UnreadableResponse) {
        UnreadableResponse->SetActive(true);
    }
}
