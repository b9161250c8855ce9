/*
 * Ties a scene object's sound settings to a voice in the mixer. Play records the start time and
 * starts a voice that asks CurrentMix for its gain and looping; Stop, deactivation and destruction
 * end it through StopVoice. IsPlaying goes by the recorded time and the clip's length, so it also
 * works without a mixer.
 */
#include "platform/audio/SoundSource.h"

#include <algorithm>

#include "platform/engine/Log.h"

// The copy's voice id stays 0, so stopping the copy cannot end the original's voice.
SoundSource::SoundSource(const SoundSource& other)
    : Component(other),
      clip(other.clip),
      clipSeconds(other.clipSeconds),
      volume(other.volume),
      mute(other.mute),
      loop(other.loop),
      playOnActivate(other.playOnActivate) {}

void SoundSource::Play() {
    if (!HasObject() || !IsActiveAndEnabled()) {
        return;  // an inactive source stays silent, as on the phone
    }
    StopVoice();
    startedAt = GetEngine().Time().realTime;
    playing = true;
    ++plays;
    const bool heard = !mute && volume > 0;
    if (heard) {
        ++audiblePlays;
    }
    Log::Info("sound " + clip + (heard ? "" : " (muted)"));
    Mixer* mixer = Mixer::Of(GetEngine());
    if (!mixer) {
        return;
    }
    // Looked up again when clip was renamed since the last play, or when nothing was found then.
    if (!loaded || loaded->name != clip) {
        auto* clips = GetEngine().Get<SoundClips>();
        loaded = clips ? clips->Get(clip) : nullptr;
    }
    if (loaded) {
        // A muted play runs silently, so unmuting it mid-play is heard from there on.
        voice = mixer->Start(loaded, startedAt, [this] { return CurrentMix(); });
    }
}

void SoundSource::Stop() {
    playing = false;
    StopVoice();
}

bool SoundSource::IsPlaying() const {
    if (!playing || !HasObject()) {
        return false;
    }
    // playing stays true after a clip runs out, so the clock decides: a 1.5 s clip started at 10 s
    // plays until 11.5 s.
    return loop || GetEngine().Time().realTime < startedAt + ClipSeconds();
}

double SoundSource::ClipSeconds() const {
    return loaded && loaded->name == clip ? loaded->Seconds() : clipSeconds;
}

VoiceMix SoundSource::CurrentMix() const {
    return {mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f), loop};
}

void SoundSource::StopVoice() {
    if (voice == 0) {
        return;
    }
    if (HasObject()) {
        if (Mixer* mixer = Mixer::Of(GetEngine())) {
            mixer->Stop(voice);
        }
    }
    voice = 0;
}

void SoundSource::OnActivate() {
    if (playOnActivate) {
        Play();
    }
}

void SoundSource::OnDeactivate() {
    playing = false;
    StopVoice();
}

// The mixer's callback points to this source, so the voice must end before the source does.
void SoundSource::OnDestroy() {
    playing = false;
    StopVoice();
}
