// The enlarged player card of one team: photo, name, number, position and statistics.
#pragma once

#include "matchdata/KLOStatsData.h"
#include "platform/render/Material.h"
#include "platform/ui/Ui.h"

class BigCardDisplay final : public Component {
public:
    // Red cards, yellow cards and exclusions, in that order.
    Ref<TextLabel> RC, YC, BC;
    Ref<TextLabel> ellim2min;
    Ref<TextLabel> totalshots;
    Ref<TextLabel> effeciency;
    Ref<TextLabel> playerPosition, playerName, playerNumber;
    Ref<RenderedSurface> CardMeshRendrer;
    Ref<Animator> BigCardAnimator;
    // BigCardsManager matches this against the tapped player's team.
    KLOStatsData::Teams Teamdisplayed = KLOStatsData::Teams::TA;
    Ref<SceneObject> BigDisplay;
    // Replaced by BigCardsManager when flags arrive, but drawn only when a player is next
    // displayed.
    TexturePtr Bckgrnd;
    TexturePtr DefaultAvatar;
    // The player last shown; it stays set after the card closes.
    KLOStatsData::PlayerStatsPtr teamplayer;

    void OnDisplayPlayrData(const KLOStatsData::PlayerStatsPtr& player);
    // Fills the labels and the surface with `player`, leaving the card open or closed.
    void ShowPlayer(const KLOStatsData::PlayerStatsPtr& player);
    void OnCloseClicked();

protected:
    void OnFirstFrame() override;
    void OnDeactivate() override;
};
