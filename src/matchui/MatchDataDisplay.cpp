/*
 * Writes the match detail: names, status, venue, score, team statistics and flags. A selected
 * match arrives through OnSetMatchData, which draws labels and flags; a record broadcast by
 * DataLocator arrives through UpdateDisplayData, which rewrites the labels and carries the flags
 * over. Both replace curntMatch, which WriteLabels and AssignTeamsFlags read. Leaving the
 * MatchStats state hides the detail and its error panel.
 */
#include "matchui/MatchDataDisplay.h"

#include "matchdata/BackendModule.h"
#include "matchdata/DataLocator.h"
#include "matchui/MatchMenuItem.h"
#include "platform/data/Dates.h"

using KLOAppStates::AppStates;

namespace {
// For statistics: a count the backend left empty reads as "0".
void Write(const Ref<TextLabel>& label, const std::string& text) {
    if (label) {
        label->text = text.empty() ? "0" : text;
    }
}

// As received: a score the backend left out stays blank, as in the list.
void WriteAsIs(const Ref<TextLabel>& label, const std::string& text) {
    if (label) {
        label->text = text;
    }
}

// A match neither running nor finished shows its date and time instead of a status, or a blank
// when it has no date.
std::string StatusText(const KLOStatsData::MatchStats& match) {
    if (match.match_status == "Running") {
        return "Live";
    }
    if (match.match_status == "Finished") {
        return "Finished";
    }
    return match.cvtdate ? FormatGeneralDateTime(match.cvtdate) : "";
}

// The comma appears only between two filled parts: "Arena" and "Oslo" give "Arena, Oslo", while
// "Arena" with no city gives just "Arena".
std::string VenueText(const KLOStatsData::MatchStats& match) {
    if (match.city.empty() || match.venue_name.empty()) {
        return match.venue_name + match.city;
    }
    return match.venue_name + ", " + match.city;
}
}  // namespace

void MatchDataDisplay::OnCreate() {
    auto& subscriber = Object().Add<AppStateSubscriber>();
    subscriber.StateOfIntrest = AppStates::MatchStats;
    subscriber.DoAction.Add(*this, &MatchDataDisplay::OnDoAction);
    subscriber.UnDoAction.Add(*this, &MatchDataDisplay::OnUnDoAction);
    stateSubscriber = subscriber;
}

void MatchDataDisplay::OnFirstFrame() {
    menuitems.clear();
    for (auto* item : GetEngine().FindAll<MatchMenuItem>()) {
        menuitems.emplace_back(item);
        item->SetMatchData.Add(*this, &MatchDataDisplay::OnSetMatchData);
    }
    if (auto* locator = GetEngine().FindFirst<DataLocator>()) {
        locator->BroadcastMatchData.Add(*this, &MatchDataDisplay::UpdateDisplayData);
    }
    if (auto* backend = BackendModule::Instance()) {
        backend->MatchDetailsLoaded.Add(*this, &MatchDataDisplay::OnSetMatchData);
    }
}

void MatchDataDisplay::OnDestroy() {
    // Takes back the subscription OnFirstFrame made on this instance, so that it does not go on
    // calling a destroyed component.
    if (auto* backend = BackendModule::Instance()) {
        backend->MatchDetailsLoaded.Remove(*this, &MatchDataDisplay::OnSetMatchData);
    }
}

void MatchDataDisplay::WriteLabels() {
    if (!curntMatch) {
        return;
    }
    WriteAsIs(TeamAName, curntMatch->team_a.team_name);
    WriteAsIs(TeamBName, curntMatch->team_b.team_name);
    WriteAsIs(MatchStatus, StatusText(*curntMatch));
    WriteAsIs(MatchVenue, VenueText(*curntMatch));
    const auto& a = curntMatch->team_a;
    WriteAsIs(TAScore, a.score);
    Write(TATotalShots, a.no_of_total_shots);
    Write(TA2MinEllim, a.no_of_2mins_elimimnations);
    Write(TA7MTotalShots, a.no_of_7m_total_shots);
    Write(TAYC, a.no_of_yellow_cards);
    Write(TARC, a.no_of_red_cards);
    Write(TABC, a.no_of_exclusions);
    const auto& b = curntMatch->team_b;
    WriteAsIs(TBScore, b.score);
    Write(TBTotalShots, b.no_of_total_shots);
    Write(TB2MinEllim, b.no_of_2mins_elimimnations);
    Write(TB7MTotalShots, b.no_of_7m_total_shots);
    Write(TBYC, b.no_of_yellow_cards);
    Write(TBRC, b.no_of_red_cards);
    Write(TBBC, b.no_of_exclusions);
}

void MatchDataDisplay::OnSetMatchData(const KLOStatsData::MatchStatsPtr& match) {
    if (!match) {
        return;
    }
    curntMatch = match;
    WriteLabels();
    // The flags may still be missing at this point. TeamImagesDownload stores them in the record
    // later and calls AssignTeamsFlags again, which then finds them through curntMatch.
    AssignTeamsFlags();
}

void MatchDataDisplay::AssignTeamsFlags() {
    if (!curntMatch) {
        return;
    }
    // The shown match's flags, even when absent: never the last match's.
    if (FlagA) {
        FlagA->SetMainTexture(curntMatch->team_a.flagtex);
    }
    if (FlagB) {
        FlagB->SetMainTexture(curntMatch->team_b.flagtex);
    }
}

void MatchDataDisplay::UpdateDisplayData(const KLOStatsData::MatchStatsPtr& match) {
    if (!match) {
        return;
    }
    // The textures are carried over before curntMatch is replaced, since afterwards the old record
    // may be gone. This writes into the incoming record, which other holders share, and relies on
    // it being the match already on show. The flag elements keep the same textures, so they need
    // no new assignment.
    if (curntMatch) {
        match->team_a.flagtex = curntMatch->team_a.flagtex;
        match->team_b.flagtex = curntMatch->team_b.flagtex;
    }
    curntMatch = match;
    WriteLabels();
}

void MatchDataDisplay::OnUnDoAction() {
    if (MatchDiplay) {
        MatchDiplay->SetActive(false);
    }
    if (SomeThingWentWrong && SomeThingWentWrong->ActiveSelf()) {
        SomeThingWentWrong->SetActive(false);
    }
}
