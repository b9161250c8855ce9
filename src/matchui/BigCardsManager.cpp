/*
 * Connects both callback slots on the first frame, then forwards each call to the cards whose
 * Teamdisplayed fits. Null entries in DisplayCards are skipped.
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
        const TexturePtr& flag = card->Teamdisplayed == KLOStatsData::Teams::TB ? teamb : teama;
        // A missing flag, as after a failed download, leaves the card its previous background.
        if (flag) {
            card->Bckgrnd = flag;
        }
    }
}
