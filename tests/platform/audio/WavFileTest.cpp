// WAV files: the mix written and read back, the layouts clips may come in, and files that are
// not what they claim.
#include "platform/audio/WavFile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <cstring>
#include <fstream>
#include <iterator>

#include "AudioTestSupport.h"

using platform::Result;
using platform::Status;

namespace {

// A WAV file of any layout, for the reader.
std::vector<std::uint8_t> Wav(std::uint16_t format, int channels, int rate, int bits,
                              const std::vector<std::uint8_t>& data, bool extraChunk = false) {
    std::vector<std::uint8_t> out;
    // Writes the low bytes of v, least significant first, as WAV wants them: put(48000, 4) gives
    // 80 BB 00 00, since 48000 is 0xBB80. Nothing checks the values against the data, which lets
    // the refusal test build headers that make no sense.
    auto put = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        }
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) {
            out.push_back(static_cast<std::uint8_t>(t[i]));
        }
    };
    tag("RIFF");
    // The RIFF size isn't known yet; these four bytes are overwritten at the end, once everything
    // is in place.
    put(0, 4);
    tag("WAVE");
    if (extraChunk) {  // an odd-sized chunk the reader must step over, padding included
        tag("LIST");
        // The size says 3 although four bytes follow, because a chunk's size leaves out its
        // padding. The fourth byte that tag() copies is the terminating zero of the literal, which
        // serves as the pad.
        put(3, 4);
        tag("abc");  // three bytes and the pad
    }
    tag("fmt ");
    put(16, 4);
    put(format, 2);
    put(static_cast<std::uint32_t>(channels), 2);
    put(static_cast<std::uint32_t>(rate), 4);
    // Bytes per second, then bytes per sample frame: 16-bit stereo at 48000 Hz gives 192000 and 4.
    put(static_cast<std::uint32_t>(rate * channels * bits / 8), 4);
    put(static_cast<std::uint32_t>(channels * bits / 8), 2);
    put(static_cast<std::uint32_t>(bits), 2);
    tag("data");
    put(static_cast<std::uint32_t>(data.size()), 4);
    for (std::uint8_t b : data) {
        out.push_back(b);
    }
    // The RIFF size counts what comes after its own field, so the tag and the size, 8 bytes, are
    // left out. A file with 4 data bytes is 48 long and says 40.
    const auto riff = static_cast<std::uint32_t>(out.size() - 8);
    std::memcpy(out.data() + 4, &riff, 4);
    return out;
}

TEST(WavFile, TheMixIsWrittenStreamedAndReadBack) {
    const auto path = AudioTempFile("stream.wav");
    WavFileOutput file;
    const Status opened = file.Open(path);
    ASSERT_TRUE(opened) << opened.message;
    const std::vector<std::int16_t> first = {0, 1000, -1000, 32767};
    // Both ends of the 16-bit range are in the mix, 32767 above and -32768 here. The second block
    // is much longer than the first, so the two calls have to append to each other whatever their
    // size.
    const std::vector<std::int16_t> second(5000, -32768);
    file.Write(first);
    file.Write(second);
    ASSERT_TRUE(file.Close());
    const Result<WavData> read = ReadWavFile(path);
    ASSERT_TRUE(read) << read.Error();
    const WavData& wav = *read;
    EXPECT_EQ(wav.sampleRate, 48000);
    EXPECT_EQ(wav.channels, 1);
    ASSERT_EQ(wav.samples.size(), 5004u);
    // Samples are scaled by 32768, so -32768 becomes exactly -1 while 32767 stays just below 1.
    EXPECT_FLOAT_EQ(wav.samples[1], 1000 / 32768.0f);
    EXPECT_FLOAT_EQ(wav.samples[5003], -1.0f);
    // The header takes 44 bytes: 12 for RIFF and WAVE, 24 for the format chunk and 8 for the data
    // chunk's tag and size. Each sample adds two.
    EXPECT_EQ(std::filesystem::file_size(path), 44u + 2 * 5004);
    EXPECT_EQ(WavSamples(path)[3], 32767);

    // The same samples in memory make the same file.
    std::vector<std::int16_t> all = first;
    all.insert(all.end(), second.begin(), second.end());
    // The comparison covers the header too: sizes filled in for a streamed file must equal those
    // written when the length is known from the start.
    const auto bytes = EncodeWav(all, 48000, 1);
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> kept((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes, kept);
    std::filesystem::remove(path);
}

// A disk that fills mid-run: the file size limit makes writes past it fail as a full disk
// would. The header then counts exactly the samples the file holds.
TEST(WavFile, AFullDiskKeepsTheSamplesWrittenAndTheHeaderCountsThem) {
    const auto path = AudioTempFile("full.wav");
    WavFileOutput file;
    ASSERT_TRUE(file.Open(path));
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // By default SIGXFSZ ends the process when a write crosses the limit. Ignored, it leaves the
    // write to fail with an error, which is what the test needs.
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    // Only the soft limit is lowered. The hard one stays as it was, so the process may raise the
    // soft limit again afterwards. The limit comes to 6045 bytes, an odd count that cuts a sample
    // in two.
    small.rlim_cur = 44 + 2 * 3000 + 1;  // room for 3000 samples and half of one more
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::vector<std::int16_t> mix(1000, 1234);
    // Three blocks of 1000 samples fit, and the room ends one byte into the fourth. The later
    // writes come after the failure and must not add to the count.
    for (int frame = 0; frame < 10; ++frame) {
        file.Write(mix);
    }
    // The result is kept and checked later, so that the limit and the signal are back to normal
    // before anything is reported or read.
    const bool closed = file.Close();
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousSignal);

    EXPECT_FALSE(closed) << "a failed write is reported";
    EXPECT_NE(file.Error().find("the file holds the first 3000 samples"), std::string::npos)
        << file.Error();
    // 6044 bytes, not the 6045 the limit allows: the half sample is no longer in the file.
    EXPECT_EQ(std::filesystem::file_size(path), 44u + 2 * 3000);
    const Result<WavData> read = ReadWavFile(path);
    ASSERT_TRUE(read) << read.Error();
    EXPECT_EQ(read->samples.size(), 3000u);
    EXPECT_FLOAT_EQ(read->samples.back(), 1234 / 32768.0f);
    std::filesystem::remove(path);
}

TEST(WavFile, AFileThatCannotBeOpenedSaysWhy) {
    WavFileOutput file;
    const Status opened = file.Open(AudioTempFile("no-such-folder") / "x.wav");
    ASSERT_FALSE(opened);
    EXPECT_NE(opened.message.find("No such file or directory"), std::string::npos)
        << opened.message;
    WavFileOutput full;
    // /dev/full can be opened, but writes to it fail for lack of space. The failure therefore has
    // to show in Open itself, through the header.
    const Status toFull = full.Open("/dev/full");
    EXPECT_FALSE(toFull) << "the header cannot be written";
}

TEST(WavFile, ClipsIn8And16BitFloatStereoAndOtherRatesBecomeMonoAtTheMixersRate) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        std::vector<float> mono;  // at 48 kHz
    };
    const float f = 0.5f;
    std::uint8_t half[4];
    std::memcpy(half, &f, 4);
    // 8-bit samples are unsigned around 128, so 192 gives (192 - 128) / 128 = 0.5. Stereo frames
    // are averaged: 0x4000 and 0xC000 are 0.5 and -0.5 and give 0, then 0.5 and 0.25 give 0.375.
    // From 24 kHz a sample is put halfway between 0 and 0.5, and the result ends on the last input
    // sample, so two become three and not four.
    const std::vector<Case> cases = {
        {"8-bit", Wav(1, 1, 48000, 8, {128, 192, 64}), {0, 0.5f, -0.5f}},
        {"16-bit stereo",
         Wav(1, 2, 48000, 16, {0x00, 0x40, 0x00, 0xC0, 0x00, 0x40, 0x00, 0x20}),
         {0, 0.375f}},
        {"float", Wav(3, 1, 48000, 32, {half[0], half[1], half[2], half[3]}, true), {0.5f}},
        {"24 kHz", Wav(1, 1, 24000, 16, {0x00, 0x00, 0x00, 0x40}), {0, 0.25f, 0.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Result<WavData> parsed = ParseWav(c.file);
        ASSERT_TRUE(parsed) << parsed.Error();
        const WavData& wav = *parsed;
        const auto mono = ToMixerSamples(wav.samples, wav.channels, wav.sampleRate);
        // Sizes are compared first since the loop reads both by the same index.
        ASSERT_EQ(mono.size(), c.mono.size());
        for (std::size_t i = 0; i < mono.size(); ++i) {
            EXPECT_NEAR(mono[i], c.mono[i], 1e-6f) << "sample " << i;
        }
    }
}

TEST(WavFile, AFileThatIsNotAPlayableWavIsRefusedWithTheReason) {
    const auto good = Wav(1, 1, 48000, 16, {0, 0, 1, 0});
    auto pastTheEnd = good;
    // Byte 40 is the lowest byte of the data chunk's size, so the size goes from 4 to 255 with
    // four bytes behind it.
    pastTheEnd[40] = 0xFF;  // the data chunk claims more than there is
    // The first 36 bytes are the RIFF header and the format chunk. The RIFF size still speaks of
    // 40 bytes, yet the reason expected is the missing chunk.
    std::vector<std::uint8_t> noData(good.begin(), good.begin() + 36);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"empty", {}, "not a RIFF WAVE file"},
        {"a PNG", {0x89, 'P', 'N', 'G', 0, 0, 0, 0, 0, 0, 0, 0}, "not a RIFF WAVE file"},
        {"truncated", pastTheEnd, "a chunk runs past the end of the file"},
        {"no data", noData, "no data chunk"},
        {"24-bit", Wav(1, 1, 48000, 24, {0, 0, 0}), "unsupported sample format 1 with 24 bits"},
        {"A-law", Wav(6, 1, 8000, 8, {0}), "unsupported sample format 6 with 8 bits"},
        {"no channels", Wav(1, 0, 48000, 16, {0, 0}), "unsupported layout: 0 channels"},
        {"a silly rate", Wav(1, 1, 5, 16, {0, 0}), "unsupported layout: 1 channels at 5 Hz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Result<WavData> parsed = ParseWav(c.bytes);
        EXPECT_EQ(parsed.GetStatus().kind, Status::Kind::InvalidData);
        EXPECT_NE(parsed.Error().find(c.reason), std::string::npos) << parsed.Error();
    }
    WavFileOutput out;
    // A path that can't be written is an IoError, unlike the InvalidData of bytes that were read
    // but make no playable file.
    const Status opened = out.Open("/nonexistent/dir/run.wav");
    EXPECT_EQ(opened.kind, Status::Kind::IoError);
    EXPECT_NE(opened.message.find("cannot write /nonexistent/dir/run.wav"), std::string::npos);
}

}  // namespace
