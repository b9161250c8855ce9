/*
 * Turns game events into sound effects through PlayEffect, which checks the mute flag. The
 * listeners are added on the first frame, so an event fired earlier plays nothing here.
 */
#include "minigame/MiniGameSoundSystem.h"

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

void MiniGameSoundSystem::OnBallHitsField() {
    PlayEffect(BallCollidesWithField);
}

void MiniGameSoundSystem::OnBallHitsGoalKeeber() {
    PlayEffect(BallCollideswithGoalKeeper);
}

void MiniGameSoundSystem::OnGoalScored() {
    PlayEffect(GoalCheering);
}

void MiniGameSoundSystem::OnGameEnded() {
    PlayEffect(GameOverTribute);
}

void MiniGameSoundSystem::OnMuteSFX(bool on) {
    // The argument means sound on, so false sets muteAll to true.
    muteAll = !on;
    // The buttons and the whoosh do not go through PlayEffect, so their sources are muted
    // directly.
    if (ButtonsAudio) {
        ButtonsAudio->mute = muteAll;
    }
    if (FieldScaleWhoosh) {
        FieldScaleWhoosh->mute = muteAll;
    }
    Log::Info(muteAll ? "True" : "False");
}
