/*
 * Writes one match record into the labels and flag materials of a list entry, and reports a tap on
 * it. The menu sets match and then calls DisplayData; labels or surfaces that are not set are
 * skipped. A tap sends the match to the SetMatchData listeners first and then its two background
 * flags to the big cards.
 */
#include "matchui/MatchMenuItem.h"

#include "matchui/BigCardsManager.h"
#include "platform/data/Dates.h"

void MatchMenuItem::OnFirstFrame() {
    bigCardManager = GetEngine().FindFirst<BigCardsManager>();
}

void MatchMenuItem::DisplayData() {
    if (!match) {
        return;
    }
    if (Status) {
        // A finished match shows its date, or nothing if it has none; a status other than these
        // two leaves the label as it was.
        if (match->match_status == "Finished") {
            Status->text = match->cvtdate ? FormatGeneralDateTime(match->cvtdate) : "";
        } else if (match->match_status == "Running") {
            Status->text = "Live";
        }
    }
    if (TeamAname) {
        TeamAname->text = match->team_a.team_name;
    }
    if (TeamBname) {
        TeamBname->text = match->team_b.team_name;
    }
    if (Venue) {
        Venue->text = match->venue_name;
    }
    // An entry marked LiveMatch does not have its scores written here.
    if (!LiveMatch) {
        if (TeamAScore) {
            TeamAScore->text = match->team_a.score;
        }
        if (TeamBScore) {
            TeamBScore->text = match->team_b.score;
        }
    }
    if (FlagA && FlagA->FirstMaterial()) {
        FlagA->FirstMaterial()->SetMainTexture(match->team_a.flagtex);
    }
    if (FlagB && FlagB->FirstMaterial()) {
        FlagB->FirstMaterial()->SetMainTexture(match->team_b.flagtex);
    }
}

bool MatchMenuItem::OnTap(const PointerEvent&) {
    if (!match) {
        return true;
    }
    const KLOStatsData::MatchStatsPtr selected = match;  // a listener may refill this entry
    SetMatchData.Invoke(selected);
    if (!bigCardManager) {
        // Input comes before the first-frame step in a frame: an entry shown by the previous
        // frame can be tapped before it has looked the manager up.
        bigCardManager = GetEngine().FindFirst<BigCardsManager>();
    }
    if (bigCardManager) {
        bigCardManager->AssignBCardsBG.Invoke(selected->team_a.bgflagtex,
                                              selected->team_b.bgflagtex);
    }
    return true;
}
