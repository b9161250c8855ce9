// The mini-game's sound effects: the shot, the ball on the field and on the goalkeeper, the goal
// and the game over, each played only while sound is on. A hit is as loud as it is fast (full
// from kLoudHit on) and a touch slower than kQuietHit is not heard. Switching sound off also
// mutes the buttons, the field's whoosh and the crowd at once.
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
    Event<float> BallHitsField;  // with the speed of the hit, m/s
    Event<float> BallHitsGoalKeeper;
    SoundToggleEvent MuteSfx;
    bool muteAll = false;

    void OnPlayBallTickSound();
    void OnBallHitsField(float speed);
    void OnBallHitsGoalKeeber(float speed);

    static constexpr float kQuietHit = 0.3f;
    static constexpr float kLoudHit = 3.0f;
    void OnGoalScored();
    void OnGameEnded();
    void OnMuteSFX(bool on);

protected:
    void OnFirstFrame() override;

private:
    void PlayEffect(const Ref<SoundSource>& source) const;
    void PlayHit(const Ref<SoundSource>& source, float speed) const;
};
