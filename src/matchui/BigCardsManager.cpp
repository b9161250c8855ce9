/*
 * Passes player taps, background flags and live player updates on to the enlarged cards, choosing
 * them by the team each card displays. The two slots are bound on the first frame, and null cards
 * are skipped throughout.
 */
#include "matchui/BigCardsManager.h"

void BigCardsManager::OnFirstFrame() {
    DisplayPlayerData.Set(*this, &BigCardsManager::OnDisplayPlayerData);
    AssignBCardsBG.Set(*this, &BigCardsManager::onAssignBCardsBG);
}

void BigCardsManager::OnDisplayPlayerData(KLOStatsData::Teams pteam,
                                          const KLOStatsData::PlayerStatsPtr& pstats) {
    for (auto& card : DisplayCards) {
        if (card && card->Teamdisplayed == pteam) {
            card->OnDisplayPlayrData(pstats);
        }
    }
}

void BigCardsManager::onAssignBCardsBG(const TexturePtr& teama, const TexturePtr& teamb) {
    for (auto& card : DisplayCards) {
        if (!card) {
            continue;
        }
        // The selected match's, even when absent: a card never shows the last match's flag.
        card->Bckgrnd = card->Teamdisplayed == KLOStatsData::Teams::TB ? teamb : teama;
    }
}

void BigCardsManager::OnPlayersUpdated(KLOStatsData::Teams team,
                                       const std::vector<KLOStatsData::PlayerStatsPtr>& players) {
    for (auto& card : DisplayCards) {
        // A closed card is skipped: the next tap fills it anyway.
        if (!card || card->Teamdisplayed != team || !card->teamplayer || !card->BigDisplay ||
            !card->BigDisplay->ActiveSelf()) {
            continue;
        }
        for (const auto& player : players) {
            // A live update may bring new record objects, so players are compared with SamePlayer
            // and not by pointer. ShowPlayer keeps the open card from replaying its animation. If
            // the player is not in the update, the card keeps its last record.
            if (player && KLOStatsData::SamePlayer(*player, *card->teamplayer)) {
                card->ShowPlayer(player);
                break;
            }
        }
    }
}
