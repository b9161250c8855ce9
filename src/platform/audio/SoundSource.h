// A sound source: plays its clip when asked. The desktop has no audio output, so a source
// keeps what it did (plays, audible plays, whether it is sounding now) and logs each play.
//
//   auto& cheer = object.Add<SoundSource>();
//   cheer.clip = "goal_cheering";
//   cheer.Play();
//   cheer.mute = true;        // silences it at once, also mid-play
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/Engine.h"

class SoundSource final : public Component {
public:
    std::string clip;
    float clipSeconds = 1;  // length of the clip
    float volume = 1;
    bool mute = false;
    bool loop = false;
    bool playOnActivate = false;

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

protected:
    void OnActivate() override;
    void OnDeactivate() override;

private:
    double startedAt = 0;
    bool playing = false;
    std::uint32_t plays = 0;
    std::uint32_t audiblePlays = 0;
};
