#include "platform/audio/SoundSource.h"

#include "platform/engine/Log.h"

void SoundSource::Play() {
    if (!HasObject() || !IsActiveAndEnabled()) {
        return;  // an inactive source stays silent, as on the phone
    }
    startedAt = GetEngine().Time().realTime;
    playing = true;
    ++plays;
    const bool heard = !mute && volume > 0;
    if (heard) {
        ++audiblePlays;
    }
    Log::Info("sound " + clip + (heard ? "" : " (muted)"));
}

void SoundSource::Stop() {
    playing = false;
}

bool SoundSource::IsPlaying() const {
    if (!playing || !HasObject()) {
        return false;
    }
    return loop || GetEngine().Time().realTime < startedAt + clipSeconds;
}

void SoundSource::OnActivate() {
    if (playOnActivate) {
        Play();
    }
}

void SoundSource::OnDeactivate() {
    playing = false;
}
