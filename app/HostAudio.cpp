/*
 * Connects the mixer to a WAV file and to the speakers for one run. Start adds the outputs, Finish
 * removes and closes them, and a non-null mixer marks the time between.
 */
#include "app/HostAudio.h"

#include <algorithm>
#include <iostream>

using platform::Status;

HostAudio::~HostAudio() {
    Finish();
}

bool HostAudio::Start(Mixer& target, const HostAudioOptions& options) {
    // Ends an earlier run first, so its outputs are not added twice.
    Finish();
    mixer = &target;
    mixer->SetMuted(options.mute);
    if (!options.file.empty()) {
        if (const Status opened = file.Open(options.file); !opened) {
            std::cerr << "--audio-out: " << opened.message << "\n";
            mixer = nullptr;
            return false;
        }
        fileName = options.file;
        mixer->AddOutput(file);
    }
    if (options.realTime && !options.mute) {
        speakers.tried = false;
        mixer->AddOutput(speakers);
    }
    return true;
}

bool HostAudio::Finish() {
    if (!mixer) {
        return true;
    }
    // The outputs leave the mixer before they are closed, so it cannot write to a closed one.
    mixer->RemoveOutput(file);
    mixer->RemoveOutput(speakers);
    mixer = nullptr;
    speakers.device.Close();
    if (file.IsOpen() && !file.Close()) {
        std::cerr << "--audio-out: cannot write the audio file " << file.Error() << "\n";
        return false;
    }
    return true;
}

void HostAudio::SpeakersAtFirstSound::Write(std::span<const std::int16_t> samples) {
    if (!tried) {
        // An empty block counts as silent too.
        if (std::all_of(samples.begin(), samples.end(), [](std::int16_t s) { return s == 0; })) {
            return;
        }
        // Set before opening, so a missing device is tried and reported once and not at each
        // block.
        tried = true;
        if (const Status opened = device.Open(); !opened) {
            std::cout << "no audio output: " << opened.message << std::endl;
        }
    }
    device.Write(samples);
}
