// The match detail: both teams' totals and flags; hidden when the app leaves MatchStats.
#pragma once

#include <vector>

#include "matchdata/MatchEvents.h"
#include "platform/render/Material.h"
#include "platform/ui/Ui.h"
#include "shell/AppStateSubscriber.h"

// A forward declaration is enough while this class only names MatchMenuItem inside a RefList; code
// that uses an entry's members needs MatchMenuItem.h as well.
class MatchMenuItem;

class MatchDataDisplay final : public Component {
public:
    Ref<SceneObject> MatchDiplay;
    Ref<SceneObject> SomeThingWentWrong;
    Ref<TextLabel> TAScore, TAYC, TARC, TABC, TATotalShots, TA2MinEllim, TA7MTotalShots;
    MaterialPtr FlagA;
    Ref<TextLabel> TBScore, TBYC, TBRC, TBBC, TBTotalShots, TB2MinEllim, TB7MTotalShots;
    MaterialPtr FlagB;
    KLOStatsData::MatchStatsPtr curntMatch;
    RefList<MatchMenuItem> menuitems;
    Ref<AppStateSubscriber> stateSubscriber;
    // The header that says which match this is: both teams' names, the status ("Live",
    // "Finished" or the kick-off in local time) and the venue with its city.
    Ref<TextLabel> TeamAName, TeamBName, MatchStatus, MatchVenue;

    void OnSetMatchData(const KLOStatsData::MatchStatsPtr& match);
    void AssignTeamsFlags();
    void UpdateDisplayData(const KLOStatsData::MatchStatsPtr& match);
    // Empty, so a call to it leaves the display unchanged.
    void OnDoAction() {}
    void OnUnDoAction();

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnDestroy() override;

private:
    void WriteLabels();
};
