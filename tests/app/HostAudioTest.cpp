// klo's sound outputs: the speakers open at the run's first sound, the file has the whole mix.
#include "app/HostAudio.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/audio/WavFile.h"
#include "support/TempFolder.h"

namespace {

// SDL's disk driver writes what the device would play into a file: never the real speakers.
class DiskDriver {
public:
    explicit DiskDriver(const std::filesystem::path& file) {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "0", 1);
    }
    ~DiskDriver() {
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        unsetenv("SDL_DISKAUDIODELAY");
    }
    DiskDriver(const DiskDriver&) = delete;
    DiskDriver& operator=(const DiskDriver&) = delete;
};

TEST(HostAudio, TheSpeakersOpenAtTheFirstSoundAndTheFileHasTheWholeMix) {
    const TempFolder folder;
    const DiskDriver disk(folder / "device.raw");
    Mixer mixer;
    HostAudio audio;
    ASSERT_TRUE(audio.Start(mixer, {.file = (folder / "run.wav").string(), .realTime = true}));

    mixer.RenderUntil(2.0);  // a screen without sound: the device is never needed
    EXPECT_FALSE(audio.SpeakersOpen());

    auto clip = std::make_shared<SoundClip>();
    clip->samples.assign(kSoundSampleRate / 10, 0.5f);
    mixer.Start(clip, 2.0, [] { return VoiceMix{1.0f, false}; });
    mixer.RenderUntil(2.05);
    EXPECT_TRUE(audio.SpeakersOpen());
    mixer.RenderUntil(3.0);
    ASSERT_TRUE(audio.Finish());

    // The silence before the sound stays in the file, so the file keeps the run's timing.
    const platform::Result<WavData> wav = ReadWavFile(folder / "run.wav");
    ASSERT_TRUE(wav) << wav.Error();
    ASSERT_EQ(wav->samples.size(), std::size_t(3 * kSoundSampleRate));
    EXPECT_EQ(wav->samples[2 * kSoundSampleRate - 1], 0.0f);
    EXPECT_GT(wav->samples[2 * kSoundSampleRate + 10], 0.1f);
}

}  // namespace
