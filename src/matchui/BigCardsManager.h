// Routes a tapped player to the enlarged cards of the player's team, and hands the teams'
// background flags to the enlarged cards.
#pragma once

#include <vector>

#include "matchui/BigCardDisplay.h"

class BigCardsManager final : public Component {
public:
    RefList<BigCardDisplay> DisplayCards;
    // Class-wide, so a small card reaches the manager without holding it; lives for the process.
    static inline CallbackSlot<KLOStatsData::Teams, const KLOStatsData::PlayerStatsPtr&>
        DisplayPlayerData;
    CallbackSlot<const TexturePtr&, const TexturePtr&> AssignBCardsBG;

    void OnDisplayPlayerData(KLOStatsData::Teams pteam, const KLOStatsData::PlayerStatsPtr& pstats);
    void onAssignBCardsBG(const TexturePtr& teama, const TexturePtr& teamb);
    // A live update of a team's players: an open enlarged card of that team shows its player's
    // new record at once.
    void OnPlayersUpdated(KLOStatsData::Teams team,
                          const std::vector<KLOStatsData::PlayerStatsPtr>& players);

protected:
    void OnFirstFrame() override;
};
