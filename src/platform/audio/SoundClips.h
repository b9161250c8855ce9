// The sound clips of the scenes, by name: "<folder>/<name>.wav", read on first use and kept.
// A clip is held as mono samples at the mixer's rate, whatever the file's layout.
//
//   SoundClips clips;                                   // the committed clips
//   std::shared_ptr<const SoundClip> cheer = clips.Get("goal_cheering");
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/SoundOutput.h"

struct SoundClip {
    std::string name;
    std::vector<float> samples;  // mono at kSoundSampleRate, from -1 to 1
    double Seconds() const { return double(samples.size()) / kSoundSampleRate; }
};

class SoundClips {
public:
    // The folder of the clips that ship with the app.
    static std::filesystem::path DefaultFolder();

    explicit SoundClips(std::filesystem::path folder = DefaultFolder());

    // Null when the name is not a plain clip name or the file is missing or unreadable; that
    // is logged once per name.
    std::shared_ptr<const SoundClip> Get(const std::string& name);
    // A clip made in memory, for example by a test; it replaces one of the same name.
    void Add(std::shared_ptr<const SoundClip> clip);
    const std::filesystem::path& Folder() const { return folder; }

private:
    std::filesystem::path folder;
    std::map<std::string, std::shared_ptr<const SoundClip>, std::less<>> loaded;
};

// Downmixes to mono and resamples linearly to kSoundSampleRate.
std::vector<float> ToMixerSamples(const std::vector<float>& interleaved, int channels,
                                  int sampleRate);
