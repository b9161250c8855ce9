#include "app/HostAudio.h"

#include <iostream>

using platform::Status;

HostAudio::~HostAudio() {
    Finish();
}

bool HostAudio::Start(Mixer& target, const HostAudioOptions& options) {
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
        if (const Status opened = speakers.Open(); !opened) {
            std::cout << "no audio output: " << opened.message << std::endl;
        }
        mixer->AddOutput(speakers);
    }
    return true;
}

bool HostAudio::Finish() {
    if (!mixer) {
        return true;
    }
    mixer->RemoveOutput(file);
    mixer->RemoveOutput(speakers);
    mixer = nullptr;
    speakers.Close();
    if (file.IsOpen() && !file.Close()) {
        std::cerr << "--audio-out: cannot write the audio file " << file.Error() << "\n";
        return false;
    }
    return true;
}
