// The desktop's speakers on SDL2 audio, through SDL's disk driver (which writes what the
// device would play into a file) and with no usable driver at all: never the real speakers.
#include "platform/audio/desktop/SdlSoundOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include <SDL.h>

#include "AudioTestSupport.h"

using platform::Status;

namespace {

class Driver {
public:
    explicit Driver(const char* name) { setenv("SDL_AUDIODRIVER", name, 1); }
    ~Driver() { unsetenv("SDL_AUDIODRIVER"); }
};

TEST(SdlSoundOutput, TheDeviceGetsTheMixInOrder) {
    const auto raw = AudioTempFile("disk.raw");
    Driver disk("disk");
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    std::vector<std::int16_t> mix(4000);
    for (std::size_t i = 0; i < mix.size(); ++i) {
        mix[i] = static_cast<std::int16_t>(int(i % 2000) * 13 - 13000);
    }
    {
        SdlSoundOutput speakers;
        const Status opened = speakers.Open();
        ASSERT_TRUE(opened) << opened.message;
        EXPECT_EQ(speakers.Driver(), "disk");
        speakers.Write(std::span(mix).first(1500));
        speakers.Write(std::span(mix).subspan(1500));
        EXPECT_EQ(speakers.DroppedSamples(), 0u);
        // The disk driver plays as fast as it can: wait until it has taken everything.
        for (int i = 0; i < 2000 && speakers.QueuedSamples() > 0; ++i) {
            SDL_Delay(1);
        }
        SDL_Delay(50);
    }
    std::ifstream in(raw, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::int16_t> played(bytes.size() / 2);
    std::memcpy(played.data(), bytes.data(), played.size() * 2);
    const auto found = std::search(played.begin(), played.end(), mix.begin(), mix.end());
    EXPECT_NE(found, played.end()) << "the mix is not in what the device played";
    std::filesystem::remove(raw);
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");
}

TEST(SdlSoundOutput, WithoutADeviceItSaysWhyAndFallsBackToTheDummyDriver) {
    Driver none("no_such_driver");
    SdlSoundOutput speakers;
    const Status opened = speakers.Open();
    EXPECT_EQ(opened.kind, Status::Kind::Unavailable);
    EXPECT_NE(opened.message.find("no_such_driver"), std::string::npos) << opened.message;
    EXPECT_EQ(speakers.Driver(), "dummy");
    const std::vector<std::int16_t> mix(800, 100);
    speakers.Write(mix);  // taken and dropped on the floor, as a run without speakers needs
    speakers.Close();
    EXPECT_EQ(speakers.Driver(), "");
}

}  // namespace
