/*
 * Fills and opens one team's enlarged player card. OnDisplayPlayrData answers a tap by filling the
 * card through ShowPlayer and then opening it, while ShowPlayer alone renews the contents in
 * place. The player last shown stays in teamplayer, where BigCardsManager finds it to match live
 * updates.
 */
#include "matchui/BigCardDisplay.h"

#include "matchui/PlayerCard.h"

namespace {
void Write(const Ref<TextLabel>& label, const std::string& text) {
    if (label) {
        label->text = text;
    }
}
std::string OrZero(const std::string& text) {
    return text.empty() ? "0" : text;
}
}  // namespace

void BigCardDisplay::OnFirstFrame() {
    if (BigDisplay) {
        BigDisplay->SetActive(false);
    }
}

void BigCardDisplay::OnDeactivate() {
    // Leaving the detail closes the card.
    if (BigDisplay && BigDisplay.Get() != &Object()) {
        BigDisplay->SetActive(false);
    }
}

void BigCardDisplay::OnDisplayPlayrData(const KLOStatsData::PlayerStatsPtr& player) {
    if (!player) {
        return;
    }
    ShowPlayer(player);
    if (!BigDisplay) {
        return;
    }
    // A card already open would show no change from being activated again, so its animation is
    // triggered instead.
    if (BigDisplay->ActiveSelf()) {
        if (BigCardAnimator) {
            BigCardAnimator->SetTrigger("Play");
        }
    } else {
        BigDisplay->SetActive(true);
    }
}

void BigCardDisplay::ShowPlayer(const KLOStatsData::PlayerStatsPtr& player) {
    if (!player) {
        return;
    }
    teamplayer = player;
    Write(YC, OrZero(player->no_of_yellow_cards));
    Write(BC, OrZero(player->no_of_exclusions));
    Write(RC, OrZero(player->no_of_red_cards));
    Write(ellim2min, OrZero(player->no_of_2mins_eliminations));
    Write(totalshots, OrZero(player->total_shots));
    Write(effeciency, OrZero(player->all_shots_percentage));
    Write(playerPosition, player->position);
    Write(playerName, player->player_name);
    Write(playerNumber, player->player_number);
    // The background is read at this moment, so a new Bckgrnd appears the next time a player is
    // shown. A missing photo falls back to DefaultAvatar.
    SetCardTexture(CardMeshRendrer.Get(), 0, Bckgrnd);
    SetCardTexture(CardMeshRendrer.Get(), 2,
                   player->player_texture ? player->player_texture : DefaultAvatar);
}

void BigCardDisplay::OnCloseClicked() {
    if (BigDisplay) {
        BigDisplay->SetActive(false);
    }
}
