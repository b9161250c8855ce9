#include "minigame/MiniGameSoundSystem.h"

#include <algorithm>

#include "platform/engine/Log.h"

void MiniGameSoundSystem::OnFirstFrame() {
    PlayBallTickSound.Add(*this, &MiniGameSoundSystem::OnPlayBallTickSound);
    BallHitsField.Add(*this, &MiniGameSoundSystem::OnBallHitsField);
    BallHitsGoalKeeper.Add(*this, &MiniGameSoundSystem::OnBallHitsGoalKeeber);
    // Listeners added before this first frame are dropped; others must register later.
    MuteSfx.Clear();
    MuteSfx.Add(*this, &MiniGameSoundSystem::OnMuteSFX);
}

void MiniGameSoundSystem::PlayEffect(const Ref<SoundSource>& source) const {
    // With sound off a request is dropped, not kept for later.
    if (!muteAll && source) {
        source->Play();
    }
}

void MiniGameSoundSystem::OnPlayBallTickSound() {
    PlayEffect(BallTick);
}

void MiniGameSoundSystem::PlayHit(const Ref<SoundSource>& source, float speed) const {
    if (!source || !(speed >= kQuietHit) || muteAll) {
        return;  // a ball settling, rolling or barely touching makes no sound
    }
    // The last hit ends at its own level before this one's level is set.
    source->Stop();
    source->volume = std::clamp(speed / kLoudHit, 0.0f, 1.0f);
    PlayEffect(source);
}

void MiniGameSoundSystem::OnBallHitsField(float speed) {
    PlayHit(BallCollidesWithField, speed);
}

void MiniGameSoundSystem::OnBallHitsGoalKeeber(float speed) {
    PlayHit(BallCollideswithGoalKeeper, speed);
}

void MiniGameSoundSystem::OnGoalScored() {
    PlayEffect(GoalCheering);
}

void MiniGameSoundSystem::OnGameEnded() {
    PlayEffect(GameOverTribute);
}

void MiniGameSoundSystem::OnMuteSFX(bool on) {
    muteAll = !on;
    if (ButtonsAudio) {
        ButtonsAudio->mute = muteAll;
    }
    if (FieldScaleWhoosh) {
        FieldScaleWhoosh->mute = muteAll;
    }
    // Sound off is silence: the crowd too.
    if (CrowdAmbience) {
        CrowdAmbience->mute = muteAll;
    }
    Log::Info(muteAll ? "True" : "False");
}
