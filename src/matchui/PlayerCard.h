// A small player card: the team's background flag, the player's photo, name and number. A tap
// opens the enlarged card of its team.
#pragma once

#include "matchdata/KLOStatsData.h"
#include "platform/render/Material.h"
#include "platform/ui/Ui.h"

class PlayerCard final : public Component {
public:
    Ref<TextLabel> PlayerName;
    Ref<TextLabel> PlayerNumber;
    TexturePtr DefaultAvatar;
    KLOStatsData::Teams PlayerTeam = KLOStatsData::Teams::TA;
    KLOStatsData::PlayerStatsPtr thisplayer;
    Ref<RenderedSurface> playercard;

    void SetPlayerData(const KLOStatsData::PlayerStatsPtr& plyrstats, const TexturePtr& bgflagtex);
    void UpdatePlayerData(const KLOStatsData::PlayerStatsPtr& newplyrstats);
    void DisplayFinData();

    bool OnTap(const PointerEvent&) override;
    bool OnPress(const PointerEvent&) override { return true; }

protected:
    void OnCreate() override;
};

// Sets "_MainTex" of material `index` of a card surface, if the surface has that many.
void SetCardTexture(RenderedSurface* surface, std::size_t index, const TexturePtr& texture);
