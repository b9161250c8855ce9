/*
 * Draws one player's record on a card and reports a tap on it. SetPlayerData replaces the player
 * and redraws everything, whereas UpdatePlayerData swaps in a newer record of the same player and
 * leaves the drawing alone.
 */
#include "matchui/PlayerCard.h"

#include "matchui/BigCardsManager.h"

void SetCardTexture(RenderedSurface* surface, std::size_t index, const TexturePtr& texture) {
    if (surface && index < surface->materials.size() && surface->materials[index]) {
        surface->materials[index]->SetMainTexture(texture);
    }
}

void PlayerCard::OnCreate() {
    playercard = Object().Get<RenderedSurface>();
}

void PlayerCard::SetPlayerData(const KLOStatsData::PlayerStatsPtr& plyrstats,
                               const TexturePtr& bgflagtex) {
    if (!plyrstats) {
        return;  // no player for this card: it keeps what it showed
    }
    thisplayer = plyrstats;
    // The background is this match's: none when its team has no flag, never the last match's.
    SetCardTexture(playercard.Get(), 0, bgflagtex);
    // Material 0 holds the background and material 2 the photo; a surface with fewer materials is
    // left as it is.
    SetCardTexture(playercard.Get(), 2,
                   thisplayer->player_texture ? thisplayer->player_texture : DefaultAvatar);
    DisplayFinData();
}

void PlayerCard::UpdatePlayerData(const KLOStatsData::PlayerStatsPtr& newplyrstats) {
    if (!newplyrstats) {
        return;
    }
    if (thisplayer) {
        // The new record inherits the photo, so drawing the card from it later shows the same
        // picture.
        newplyrstats->player_texture = thisplayer->player_texture;
    }
    thisplayer = newplyrstats;
}

void PlayerCard::DisplayFinData() {
    if (!thisplayer) {
        return;
    }
    if (PlayerName) {
        PlayerName->text = thisplayer->player_name;
    }
    if (PlayerNumber) {
        PlayerNumber->text = thisplayer->player_number;
    }
}

bool PlayerCard::OnTap(const PointerEvent&) {
    if (thisplayer) {
        // An empty card swallows the tap without opening anything.
        BigCardsManager::DisplayPlayerData.Invoke(PlayerTeam, thisplayer);
    }
    return true;
}
