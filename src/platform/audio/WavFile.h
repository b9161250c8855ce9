// WAV files: reading PCM clips (8- or 16-bit integer, 32-bit float, any channel count) and
// writing the mix as 16-bit mono PCM.
//
//   platform::Result<WavData> clip = ReadWavFile("goal_cheering.wav");
//   if (!clip) Log::Info(clip.Error());
//   WavFileOutput out;  // a SoundOutput: streams the mix and completes the header on Close
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/SoundOutput.h"
#include "platform/engine/Status.h"

struct WavData {
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> samples;  // interleaved, from -1 to 1
};

// Files larger than this are refused rather than read into memory.
inline constexpr std::size_t kMaxWavBytes = 64u << 20;

// Fails as too large, as invalid data, or (reading a file) as an I/O error.
platform::Result<WavData> ParseWav(std::span<const std::uint8_t> bytes);
platform::Result<WavData> ReadWavFile(const std::filesystem::path& path);

// A complete 16-bit PCM file in memory.
std::vector<std::uint8_t> EncodeWav(std::span<const std::int16_t> samples, int sampleRate,
                                    int channels);

// The header always matches the samples in the file: when a write fails (a full disk) the
// samples that did reach it are kept, the rest of the run is dropped, and Close says so.
class WavFileOutput final : public SoundOutput {
public:
    ~WavFileOutput() override;
    platform::Status Open(const std::filesystem::path& path);
    void Write(std::span<const std::int16_t> samples) override;
    // Writes the final sizes into the header; false if any write failed (see Error()).
    bool Close();
    bool IsOpen() const { return fd >= 0; }
    std::uint64_t SamplesWritten() const { return written; }
    // Why a write failed, with how many samples the file holds; empty while all went well.
    const std::string& Error() const { return error; }

private:
    void Fail(const std::string& why);
    int fd = -1;
    std::string path;
    std::uint64_t written = 0;
    bool failed = false;
    std::string error;
};
