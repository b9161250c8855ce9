// klo's sound: the run's mix to the speakers in real time, to a WAV file with --audio-out (in
// any run, virtual time included), and silence with --mute.
//
//   HostAudio audio;
//   if (!audio.Start(system.mixer, {.file = "run.wav", .realTime = true})) return 1;
//   ...
//   audio.Finish();
#pragma once

#include <memory>
#include <string>

#include "platform/audio/Mixer.h"
#include "platform/audio/WavFile.h"
#include "platform/audio/desktop/SdlSoundOutput.h"

struct HostAudioOptions {
    std::string file;  // the WAV file of the whole mix; empty: none
    bool mute = false;
    bool realTime = false;  // only a real-time run plays on the speakers
};

class HostAudio {
public:
    HostAudio() = default;
    ~HostAudio();
    HostAudio(const HostAudio&) = delete;
    HostAudio& operator=(const HostAudio&) = delete;

    // False (with a line on stderr) when the audio file cannot be written. Without a sound
    // device the run goes on: one line says why, and the mix is only computed.
    bool Start(Mixer& mixer, const HostAudioOptions& options);
    // Completes the WAV file; false (with a line on stderr) if writing it failed.
    bool Finish();

private:
    Mixer* mixer = nullptr;
    std::string fileName;
    WavFileOutput file;
    SdlSoundOutput speakers;
};
