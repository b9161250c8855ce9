// One entry of the match list: status or date, teams, venue, scores and flags. A tap selects
// its match.
#pragma once

#include "matchdata/MatchEvents.h"
#include "platform/render/Material.h"
#include "platform/ui/Ui.h"

class BigCardsManager;

class MatchMenuItem final : public Component {
public:
    Ref<TextLabel> Status;
    Ref<TextLabel> Venue;
    Ref<TextLabel> TeamAname, TeamAScore;
    Ref<TextLabel> TeamBname, TeamBScore;
    Ref<RenderedSurface> FlagA, FlagB;
    KLOStatsData::MatchStatsEvent SetMatchData;
    bool LiveMatch = false;
    KLOStatsData::MatchStatsPtr match;
    Ref<BigCardsManager> bigCardManager;

    void DisplayData();
    bool OnTap(const PointerEvent&) override;
    bool OnPress(const PointerEvent&) override { return true; }

protected:
    void OnFirstFrame() override;
};
