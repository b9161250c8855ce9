// Shared by the sound tests: an output that keeps what it is given, clips made in memory and
// the samples of a WAV file.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/SoundClips.h"
#include "platform/audio/SoundOutput.h"
#include "platform/audio/WavFile.h"

struct RecordingOutput final : SoundOutput {
    std::vector<std::int16_t> samples;
    std::vector<std::size_t> blocks;  // the size of every block written
    void Write(std::span<const std::int16_t> s) override {
        samples.insert(samples.end(), s.begin(), s.end());
        blocks.push_back(s.size());
    }
};

inline std::shared_ptr<SoundClip> MakeClip(std::string name, std::vector<float> samples) {
    auto clip = std::make_shared<SoundClip>();
    clip->name = std::move(name);
    clip->samples = std::move(samples);
    return clip;
}

// `n` samples of a constant level.
inline std::shared_ptr<SoundClip> FlatClip(std::string name, std::size_t n, float level) {
    return MakeClip(std::move(name), std::vector<float>(n, level));
}

// A mix level as the mixer writes it.
inline std::int16_t Pcm(float v) {
    return static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
}

inline std::vector<std::int16_t> WavSamples(const std::filesystem::path& path) {
    const platform::Result<WavData> wav = ReadWavFile(path);
    if (!wav) {
        return {};
    }
    std::vector<std::int16_t> out(wav->samples.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<std::int16_t>(std::lrint(wav->samples[i] * 32768.0f));
    }
    return out;
}

inline std::filesystem::path AudioTempFile(const std::string& name) {
    return std::filesystem::temp_directory_path() /
           ("klo_audio_" + std::to_string(::getpid()) + "_" + name);
}
