// klo's sound: the run's mix to the speakers in real time, to a WAV file with --audio-out (in
// any run, virtual time included), and silence with --mute. The speakers open at the run's first
// sound: while a device is open SDL's sound thread wakes about 50 times a second, which on a
// screen that never sounds (the statistics) is most of what an idle window costs beside drawing.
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
    // Whether the speakers have been opened (at the first block that is not silent).
    bool SpeakersOpen() const { return speakers.device.IsOpen(); }

private:
    // The speakers, opened by the first block with a sound in it; silence before it is dropped
    // (the device would play it as nothing anyway).
    class SpeakersAtFirstSound final : public SoundOutput {
    public:
        void Write(std::span<const std::int16_t> samples) override;
        bool tried = false;
        SdlSoundOutput device;
    };

    Mixer* mixer = nullptr;
    std::string fileName;
    WavFileOutput file;
    SpeakersAtFirstSound speakers;
};
