/*
 * Downloads flags and player photos into the match records themselves, one request at a time
 * within a routine, and publishes the app states that move the user between loading screen, list
 * and detail. A new day's list runs LoadTeamsFlags, and a refreshed one fills gaps quietly through
 * LoadMissingFlags. A selected match goes through OnSetMatchData to the flags and photos, or to
 * the photos alone. The loadingPlayersData and doneLoadingPlayersData events bracket that work,
 * and the downloadAll, flagsLoaded and playersLoaded fields decide when the detail may open.
 */
#include "matchdata/TeamImagesDownload.h"

#include "matchdata/BackendModule.h"
#include "matchdata/DataLocator.h"
#include "matchui/BigCardsManager.h"
#include "matchui/MatchDataDisplay.h"
#include "matchui/MatchMenuItem.h"
#include "platform/engine/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/render/DownloadedPicture.h"

using platform::HttpOutcome;
using platform::Result;

using KLOAppStates::AppStates;
using KLOStatsData::MatchStatsPtr;

namespace {
// Flags and photos are never shown larger than this: a larger picture is kept at this size.
constexpr int kPictureSide = 512;

// floor(part / total * 100) in whole numbers: floating point lands just below some whole
// percentages (29 / 100 * 100 is 28.999...) and would show one less.
std::int32_t Percent(std::int64_t part, std::int64_t total) {
    // Multiplying before dividing keeps the fraction that whole-number division would lose: 3 *
    // 100 / 32 is 9, while 3 / 32 * 100 would be 0. A total of zero, as with an empty list, gives
    // 0 instead of a division by zero.
    return total > 0 ? static_cast<std::int32_t>(part * 100 / total) : 0;
}
}  // namespace

void TeamImagesDownload::OnCreate() {
    auto& setter = Object().Add<AppStateSetter>();
    stateSetter = setter;
    if (SomethingWentwrong) {
        SomethingWentwrong->SetActive(false);
    }
}

void TeamImagesDownload::OnFirstFrame() {
    loadingPlayersData = Event<>{};
    loadingPlayersData.Add(*this, &TeamImagesDownload::onLoadingPlayersData);
    doneLoadingPlayersData = Event<>{};
    doneLoadingPlayersData.Add(*this, &TeamImagesDownload::onDoneLoadingPlayersData);
    menuitems.clear();
    for (auto* item : GetEngine().FindAll<MatchMenuItem>()) {
        menuitems.emplace_back(item);
        item->SetMatchData.Add(*this, &TeamImagesDownload::OnSetMatchData);
    }
    if (MatchDisplay) {
        MatchDisplay->SetActive(false);
    }
    if (auto* backend = BackendModule::Instance()) {
        backend->MatchDetailsLoaded.Add(*this, &TeamImagesDownload::OnSetMatchData);
    }
    bigCardManager = GetEngine().FindFirst<BigCardsManager>();
    matchDataDisplay = GetEngine().FindFirst<MatchDataDisplay>();
    if (auto* locator = GetEngine().FindFirst<DataLocator>()) {
        locator->BroadcastMatchListData.Add(*this, &TeamImagesDownload::OnBroadcastMatchListData);
        locator->BroadcastMatchListRefreshed.Add(*this, &TeamImagesDownload::OnMatchListRefreshed);
    }
    loadingManager = GetEngine().FindFirst<LoadingScreenManager>();
}

void TeamImagesDownload::OnDeactivate() {
    if (auto* backend = BackendModule::Instance()) {
        backend->MatchDetailsLoaded.Remove(*this, &TeamImagesDownload::OnSetMatchData);
    }
}

void TeamImagesDownload::OnDestroy() {
    if (auto* backend = BackendModule::Instance()) {
        backend->MatchDetailsLoaded.Remove(*this, &TeamImagesDownload::OnSetMatchData);
    }
}

// The team pointers share ownership with the match, so holding one keeps the whole record alive.
// The match must not be null, as it is dereferenced here.
void TeamImagesDownload::SetTeams(const MatchStatsPtr& match) {
    teams[0] = KLOStatsData::TeamStatsPtr(match, &match->team_a);
    teams[1] = KLOStatsData::TeamStatsPtr(match, &match->team_b);
}

// Null also stands for a missing HTTP client, so callers test the result before waiting on it.
std::shared_ptr<HttpRequest> TeamImagesDownload::Fetch(const TexturePtr& field,
                                                       const std::string& url) {
    if (field || url.empty()) {
        return nullptr;
    }
    auto* http = GetEngine().Get<HttpClient>();
    if (!http) {
        Log::Info("no HTTP client for " + url);
        return nullptr;
    }
    // Noted before the outcome is known, so a failed URL counts as asked for too. LoadMissingFlags
    // relies on this to leave failures alone; Fetch itself does not look at the set, so opening a
    // match tries a failed picture again.
    requested.insert(url);
    return http->Get(url);
}

// The field changes only when a picture was received and decoded. After a failure it stays empty,
// and a later Fetch for it can ask again.
void TeamImagesDownload::Store(const std::shared_ptr<HttpRequest>& request, TexturePtr& field) {
    if (!request) {
        return;
    }
    if (request->Outcome() != HttpOutcome::Success) {
        Log::Info(request->Error());
        return;
    }
    Result<TexturePtr> picture =
        DecodeDownloadedPicture(request->Url(), request->Text(), kPictureSide, kPictureSide);
    if (picture.Ok()) {
        field = std::move(picture).Value();
    } else {
        Log::Info("picture not usable: " + picture.Error());
    }
}

void TeamImagesDownload::Progress(std::int32_t progress, const char* text) {
    if (loadingManager) {
        loadingManager->UpdateProgress(progress, text);
    }
}

void TeamImagesDownload::Publish(AppStates state) {
    if (stateSetter) {
        // SetAppState takes no argument, so the state has to be in the setter before the call.
        stateSetter->StateToPublish = state;
        stateSetter->SetAppState();
    }
}

void TeamImagesDownload::OnBroadcastMatchListData() {
    StartRoutine(LoadTeamsFlags(DataLocator::GetMatchListData()));
}

Routine TeamImagesDownload::LoadTeamsFlags(KLOStatsData::MatchList list) {
    Publish(AppStates::LoadingScreen);
    const std::size_t n = list ? list->size() : 0;
    for (std::size_t j = 0; j < n; ++j) {
        const MatchStatsPtr match = (*list)[j];
        if (!match) {
            continue;
        }
        SetTeams(match);
        for (std::size_t i = 0; i < 2; ++i) {
            KLOStatsData::TeamStatsPtr team = teams[i];
            // A match that has not started gets no flags at this point, but its two steps still
            // count below, so the bar moves on evenly.
            if (match->match_status != "Not started") {
                if (auto request = Fetch(team->flagtex, team->rounded_flag)) {
                    co_await request;
                    Store(request, team->flagtex);
                }
                if (auto request = Fetch(team->bgflagtex, team->background_flag)) {
                    co_await request;
                    Store(request, team->bgflagtex);
                }
            }
            // Progress comes from the place in the list, not from the number of downloads. With 3
            // matches the total is 6; team A of the second match (j = 1, i = 0) is step 3, which
            // shows 50, and the last team is step 6, which shows 100. A null record is passed
            // over, and the next one's place makes up for it.
            Progress(
                Percent(static_cast<std::int64_t>(2 * j + i + 1), static_cast<std::int64_t>(2 * n)),
                "preparing match list");
        }
    }
    co_await WaitSeconds{0.5};
    Publish(AppStates::MatchListing);
}

void TeamImagesDownload::OnMatchListRefreshed() {
    // A run still working on the previous list is stopped first, so two background runs never
    // compete.
    StopRoutine(missingFlags);
    missingFlags = StartRoutine(LoadMissingFlags(DataLocator::GetMatchListData()));
}

Routine TeamImagesDownload::LoadMissingFlags(KLOStatsData::MatchList list) {
    // A copy: a later refresh replaces the list's records while this waits.
    const std::vector<MatchStatsPtr> matches = list ? *list : std::vector<MatchStatsPtr>{};
    for (const MatchStatsPtr& match : matches) {
        if (!match || match->match_status == "Not started") {
            continue;
        }
        // Plain pointers are enough here: the copied vector holds each record, and with it both
        // teams, across the waits.
        for (KLOStatsData::TeamStats* team : {&match->team_a, &match->team_b}) {
            // Only flags never asked for: one that failed before is not tried again.
            bool fetched = false;
            if (!requested.contains(team->rounded_flag)) {
                if (auto request = Fetch(team->flagtex, team->rounded_flag)) {
                    co_await request;
                    Store(request, team->flagtex);
                    fetched = true;
                }
            }
            if (!requested.contains(team->background_flag)) {
                if (auto request = Fetch(team->bgflagtex, team->background_flag)) {
                    co_await request;
                    Store(request, team->bgflagtex);
                }
            }
            // Only the rounded flag's request leads to a redraw; a background flag is stored
            // without touching the list entries.
            if (!fetched) {
                continue;
            }
            for (auto& item : menuitems) {
                // The comparison is by record, not by match id, so an entry that has meanwhile
                // been given a newer record is left alone. Hidden entries are skipped as well.
                if (item && item->match == match && item->Object().ActiveInHierarchy()) {
                    item->DisplayData();
                }
            }
        }
    }
}

void TeamImagesDownload::OnSetMatchData(const MatchStatsPtr& match) {
    if (!match) {
        return;
    }
    // One picture at a time: the selected match's own go first.
    StopRoutine(missingFlags);
    matchStats = match;
    SetTeams(match);
    // Both teams need at least 14 players. With 14 against 13 nothing is downloaded: the None
    // state is published, the error panel shows and the detail stays closed.
    if (teams[0]->players_statistics.size() < kMinimumPlayers ||
        teams[1]->players_statistics.size() < kMinimumPlayers) {
        Publish(AppStates::None);
        if (SomethingWentwrong) {
            SomethingWentwrong->SetActive(true);
        }
        return;
    }
    // Team A's background flag stands for the flags being in: with it present, just the photos are
    // fetched. downloadAll is set on the other path because that one reports completion twice,
    // once for the flags and once for the photos.
    if (teams[0]->bgflagtex) {
        LoadPlayersImages(match);
    } else {
        downloadAll = true;
        StartRoutine(LoadMatchImages(match));
    }
}

Routine TeamImagesDownload::LoadMatchImages(MatchStatsPtr match) {
    SetTeams(match);
    loadingPlayersData.Invoke();
    const auto playersA = static_cast<std::int64_t>(teams[0]->players_statistics.size());
    // Two flags for each of two teams, plus the photos, counting team A's number of players for
    // both sides. With 14 a side the total is 32, and the four flag steps show 3, 6, 9 and 12.
    const std::int64_t total = 2 * 2 + 2 * playersA;
    int c = 0;
    auto step = [&]() {
        ++c;
        Log::Info("flag counter : " + std::to_string(c));
        const std::int32_t p = Percent(c, total);
        Log::Info("temp: " + std::to_string(p));
        Progress(p, "preparing playground");
    };
    for (std::size_t i = 0; i < 2; ++i) {
        KLOStatsData::TeamStatsPtr team = teams[i];
        if (auto request = Fetch(team->flagtex, team->rounded_flag)) {
            co_await request;
            Store(request, team->flagtex);
        }
        // The step counts whether or not something was fetched, so flags already present do not
        // hold the bar back.
        step();
        co_await WaitSeconds{1};
        if (auto request = Fetch(team->bgflagtex, team->background_flag)) {
            co_await request;
            Store(request, team->bgflagtex);
        }
        step();
        co_await WaitSeconds{1};
    }
    MatchImagesLoaded();
    // Its first step at once: the photos follow the flags in the same frame.
    StartRoutine(LoadPlayerPhotos(playersA, 5, total, true));
}

// Runs once the flag requests are finished, successful or not. The display may have drawn this
// match before its flags arrived, so it is told to assign them again. flagsLoaded has to be set
// before the event, because the handler reads it.
void TeamImagesDownload::MatchImagesLoaded() {
    if (bigCardManager) {
        bigCardManager->AssignBCardsBG.Invoke(teams[0]->bgflagtex, teams[1]->bgflagtex);
    }
    if (matchDataDisplay) {
        matchDataDisplay->AssignTeamsFlags();
    }
    flagsLoaded = true;
    doneLoadingPlayersData.Invoke();
}

void TeamImagesDownload::LoadPlayersImages(const MatchStatsPtr& match) {
    SetTeams(match);
    loadingPlayersData.Invoke();
    const auto playersA = static_cast<std::int64_t>(teams[0]->players_statistics.size());
    // With no flag steps ahead the first photo is number 1. For 14 a side the total is 28, so the
    // bar runs from 3 to 100.
    StartRoutine(LoadPlayerPhotos(playersA, 1, 2 * playersA, false));
}

Routine TeamImagesDownload::LoadPlayerPhotos(std::int64_t playersA, std::int64_t ahead,
                                             std::int64_t total, bool pauseEach) {
    for (std::size_t k = 0; k < 2; ++k) {
        // A copy: the list may be replaced while the routine waits.
        const auto players = teams[k]->players_statistics;
        for (std::size_t n = 0; n < players.size(); ++n) {
            const auto& player = players[n];
            // A null player is not fetched but still moves the progress on.
            if (player) {
                if (auto request = Fetch(player->player_texture, player->player_img_hq)) {
                    co_await request;
                    Store(request, player->player_texture);
                }
            }
            Progress(Percent(static_cast<std::int64_t>(k) * playersA +
                                 static_cast<std::int64_t>(n) + ahead,
                             total),
                     "getting players ready");
            if (pauseEach) {
                co_await WaitSeconds{0.5};
            }
        }
    }
    if (!pauseEach) {
        co_await WaitSeconds{0.5};
    }
    playersLoaded = true;
    doneLoadingPlayersData.Invoke();
}

// Clearing both flags here keeps a previous match's completion from opening the detail early, so
// this event has to come before any download of the new match.
void TeamImagesDownload::onLoadingPlayersData() {
    flagsLoaded = false;
    playersLoaded = false;
    Publish(AppStates::LoadingScreen);
}

void TeamImagesDownload::onDoneLoadingPlayersData() {
    // In a full download the first call, after the flags, returns here because playersLoaded is
    // still false; the call after the photos passes. A photos-only load leaves flagsLoaded false,
    // and passes because downloadAll is not set.
    if (downloadAll && !(playersLoaded && flagsLoaded)) {
        return;
    }
    downloadAll = false;
    if (MatchDisplay) {
        MatchDisplay->SetActive(true);
    }
    Publish(AppStates::MatchStats);
}
