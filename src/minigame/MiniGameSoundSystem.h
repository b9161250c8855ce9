// The mini-game's sound effects: the shot, the ball on the field and on the goalkeeper, the goal
// and the game over, each played only while sound is on. Switching sound off also mutes the
// buttons and the field's whoosh at once; the crowd ambience is left alone.
#pragma once

#include "minigame/SoundToggleEvent.h"
#include "platform/audio/SoundSource.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Event.h"

class MiniGameSoundSystem final : public Component {
public:
    Ref<SoundSource> ButtonsAudio;
    Ref<SoundSource> CrowdAmbience;
    Ref<SoundSource> BallTick;
    Ref<SoundSource> BallCollidesWithField;
    Ref<SoundSource> BallCollideswithGoalKeeper;
    Ref<SoundSource> GoalCheering;
    Ref<SoundSource> GameOverTribute;
    Ref<SoundSource> FieldScaleWhoosh;
    Event<> PlayBallTickSound;
    Event<> BallHitsField;
    Event<> BallHitsGoalKeeper;
    SoundToggleEvent MuteSfx;
    bool muteAll = false;

    void OnPlayBallTickSound();
    void OnBallHitsField();
    void OnBallHitsGoalKeeber();
    void OnGoalScored();
    void OnGameEnded();
    void OnMuteSFX(bool on);

protected:
    void OnFirstFrame() override;

private:
    void PlayEffect(const Ref<SoundSource>& source) const;
};
