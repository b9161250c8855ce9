// Where the mix goes: a sound device or a file. The mixer hands every block it renders to its
// outputs, in order, on the main thread: 16-bit signed samples, one channel, kSoundSampleRate.
//
//   WavFileOutput file;
//   file.Open("run.wav");
//   mixer.AddOutput(file);
#pragma once

#include <cstdint>
#include <span>

inline constexpr int kSoundSampleRate = 48000;
inline constexpr int kSoundChannels = 1;

class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    virtual void Write(std::span<const std::int16_t> samples) = 0;
};
