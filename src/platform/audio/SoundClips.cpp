/*
 * Turns clip names into shared, mixer-ready sample buffers and remembers each answer, failures
 * included. Get consults the map first, and only for a new name checks the spelling, reads the WAV
 * file and passes its samples through ToMixerSamples. Add writes to the same map, so a clip put
 * there is found before the name check or the disk comes into play.
 */
#include "platform/audio/SoundClips.h"

#include <cmath>

#include "platform/audio/WavFile.h"
#include "platform/engine/Installation.h"
#include "platform/engine/Log.h"

using platform::Result;

namespace {

// Clip names come from scene data and become file names: letters, digits, "_" and "-" only.
bool PlainName(const std::string& name) {
    if (name.empty() || name.size() > 64) {
        return false;
    }
    for (char c : name) {
        // With no dot or slash accepted, the joined path stays directly inside the folder: "../a"
        // fails at its first character.
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::filesystem::path SoundClips::DefaultFolder() {
    return ShippedFile("sounds");
}

SoundClips::SoundClips(std::filesystem::path theFolder) : folder(std::move(theFolder)) {}

std::shared_ptr<const SoundClip> SoundClips::Get(const std::string& name) {
    if (auto it = loaded.find(name); it != loaded.end()) {
        return it->second;
    }
    std::shared_ptr<const SoundClip> clip;
    if (!PlainName(name)) {
        Log::Info("no sound clip \"" + name + "\": not a plain clip name");
    } else {
        if (Result<WavData> wav = ReadWavFile(folder / (name + ".wav"))) {
            auto made = std::make_shared<SoundClip>();
            made->name = name;
            made->samples = ToMixerSamples(wav->samples, wav->channels, wav->sampleRate);
            clip = std::move(made);
        } else {
            Log::Info("no sound clip \"" + name + "\": " + wav.Error());
        }
    }
    loaded.emplace(name, clip);  // a missing clip is not looked for again
    return clip;
}

void SoundClips::Add(std::shared_ptr<const SoundClip> clip) {
    if (clip) {
        // The assignment replaces an existing entry, a remembered null included, while holders of
        // the old clip keep theirs alive.
        loaded[clip->name] = std::move(clip);
    }
}

std::vector<float> ToMixerSamples(const std::vector<float>& interleaved, int channels,
                                  int sampleRate) {
    if (channels < 1 || sampleRate < 1) {
        return {};
    }
    // Integer division drops an incomplete last frame: 7 values in 2 channels give 3 frames.
    const std::size_t frames = interleaved.size() / static_cast<std::size_t>(channels);
    std::vector<float> mono(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        float sum = 0;
        for (int c = 0; c < channels; ++c) {
            sum += interleaved[f * channels + c];
        }
        mono[f] = sum / float(channels);
    }
    if (sampleRate == kSoundSampleRate || frames == 0) {
        return mono;
    }
    const double step = double(sampleRate) / kSoundSampleRate;
    // The last output position must not pass the last input frame. For 3 frames at 24000 Hz step
    // is 0.5, so count is floor(2 / 0.5) + 1 = 5, at positions 0, 0.5, 1, 1.5 and 2. The early
    // return for zero frames keeps frames - 1 from wrapping.
    const auto count = static_cast<std::size_t>(std::floor(double(frames - 1) / step)) + 1;
    std::vector<float> out(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double at = double(i) * step;
        const auto k = static_cast<std::size_t>(at);
        const float frac = float(at - double(k));
        // The last frame has no successor, so it stands in for its own neighbour.
        const float next = k + 1 < frames ? mono[k + 1] : mono[k];
        out[i] = mono[k] + (next - mono[k]) * frac;
    }
    return out;
}
