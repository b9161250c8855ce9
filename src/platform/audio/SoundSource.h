// A sound source: plays its clip through the engine's mixer when asked, and keeps what it did
// (plays, audible plays, whether it is sounding now). Several sources sound at once; mute and
// volume are taken up at once, also mid-play. Without a mixer (a bare engine) nothing is heard
// and the clip lasts clipSeconds.
//
//   auto& cheer = object.Add<SoundSource>();
//   cheer.clip = "goal_cheering";
//   cheer.Play();
//   cheer.mute = true;        // silences it at once, also mid-play
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/Mixer.h"
#include "platform/engine/Engine.h"

class SoundSource final : public Component {
public:
    std::string clip;
    float clipSeconds = 1;  // length of the clip when it is not loaded
    float volume = 1;       // from 0 to 1
    bool mute = false;
    bool loop = false;
    bool playOnActivate = false;

    SoundSource() = default;
    // A copy is a new source: it takes the settings, not what the original is playing.
    SoundSource(const SoundSource& other);

    // Starts the clip from the beginning (a playing clip restarts).
    void Play();
    void Stop();
    // The clip is running (muted or not); sound keeps real time, the game's pause does not stop it.
    bool IsPlaying() const;
    // Running and heard: not muted and with some volume.
    bool IsAudible() const { return IsPlaying() && !mute && volume > 0; }
    std::uint32_t PlayCount() const { return plays; }
    // Plays that started while the source was heard.
    std::uint32_t AudiblePlayCount() const { return audiblePlays; }
    // The clip's length: the loaded clip's, otherwise clipSeconds.
    double ClipSeconds() const;

protected:
    void OnActivate() override;
    void OnDeactivate() override;
    void OnDestroy() override;

private:
    VoiceMix CurrentMix() const;
    void StopVoice();

    double startedAt = 0;
    bool playing = false;
    std::uint32_t plays = 0;
    std::uint32_t audiblePlays = 0;
    std::shared_ptr<const SoundClip> loaded;
    VoiceId voice = 0;
};
