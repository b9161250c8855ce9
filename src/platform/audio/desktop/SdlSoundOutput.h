// The desktop's speakers through SDL2 audio: a SoundOutput that queues the mix on SDL's default
// device (SDL_AUDIODRIVER picks another driver, for example "disk" or "dummy" in tests).
//
// Without a sound device (no sound server, no /dev/snd) Open falls back to SDL's dummy driver,
// which plays nothing, and returns false with the reason; the messages the system's sound
// libraries print to stderr while SDL looks for a device are dropped.
//
//   SdlSoundOutput speakers;
//   if (platform::Status opened = speakers.Open(); !opened)
//       std::cout << "no audio output: " << opened.message << "\n";
//   mixer.AddOutput(speakers);
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/audio/SoundOutput.h"
#include "platform/engine/Status.h"

class SdlSoundOutput final : public SoundOutput {
public:
    // Queued ahead of the first block and after a gap, so a late frame does not crackle.
    static constexpr double kLeadSeconds = 0.05;
    // More than this queued (the frame loop ran ahead of the device) drops a block, so the
    // sound never lags far behind the picture.
    static constexpr double kMaxQueuedSeconds = 0.25;

    SdlSoundOutput() = default;
    ~SdlSoundOutput() override;
    SdlSoundOutput(const SdlSoundOutput&) = delete;
    SdlSoundOutput& operator=(const SdlSoundOutput&) = delete;

    // Success with a sound device open; unavailable, with the reason, after falling back to the
    // dummy driver (or with nothing open at all).
    platform::Status Open();
    void Close();
    bool IsOpen() const { return device != 0; }
    // The SDL driver in use ("pulseaudio", "alsa", "disk", "dummy", ...); empty when closed.
    const std::string& Driver() const { return driver; }
    std::size_t QueuedSamples() const;
    std::uint64_t DroppedSamples() const { return dropped; }

    void Write(std::span<const std::int16_t> samples) override;

private:
    platform::Status OpenDriver(const char* name);

    std::uint32_t device = 0;
    std::string driver;
    std::uint64_t dropped = 0;
};
