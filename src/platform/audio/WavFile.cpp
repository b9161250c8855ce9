/*
 * Converts between WAV bytes and samples: reading yields interleaved floats, writing yields 16-bit
 * PCM. ReadWavFile loads a whole file and leaves its checking to ParseWav, which walks the chunks
 * before it converts a sample. EncodeWav and WavFileOutput share one header layout. A streamed
 * file goes through Open, Write and Close: Open writes a header that counts no samples, Write
 * places blocks by the running sample count, and Close cuts the file to that count and rewrites
 * the header. The first failed write blocks further ones until the next Open.
 */
#include "platform/audio/WavFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

using platform::Result;
using platform::Status;

namespace {

// 12 bytes of RIFF preamble, 24 of format chunk and 8 of data chunk head; the samples start at
// this offset.
constexpr std::size_t kHeaderBytes = 44;
constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// Assembling the value byte by byte reads little-endian data on any host and at any alignment: 44
// AC 00 00 gives 44100. The casts come before the shifts so that a high top byte does not overflow
// a signed int.
std::uint32_t U32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}
void Put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

// Fills all 44 bytes for 16-bit PCM. The data size is capped so that the RIFF size, 36 more, still
// fits in 32 bits.
void Header(std::uint8_t* h, std::uint64_t dataBytes, int sampleRate, int channels) {
    const auto data =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(dataBytes, 0xFFFFFFFFu - 36));
    std::memcpy(h, "RIFF", 4);
    Put32(h + 4, 36 + data);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    Put32(h + 16, 16);
    Put16(h + 20, kFormatPcm);
    Put16(h + 22, static_cast<std::uint16_t>(channels));
    Put32(h + 24, static_cast<std::uint32_t>(sampleRate));
    Put32(h + 28, static_cast<std::uint32_t>(sampleRate * channels * 2));
    Put16(h + 32, static_cast<std::uint16_t>(channels * 2));
    Put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    Put32(h + 40, data);
}

Status Fail(std::string why, Status::Kind kind = Status::Kind::InvalidData) {
    return Status::Failure(kind, std::move(why));
}

}  // namespace

Result<WavData> ParseWav(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > kMaxWavBytes) {
        return Fail("larger than " + std::to_string(kMaxWavBytes) + " bytes",
                    Status::Kind::TooLarge);
    }
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        return Fail("not a RIFF WAVE file");
    }
    std::uint16_t format = 0;
    int channels = 0;
    int rate = 0;
    int bits = 0;
    bool haveFormat = false;
    std::span<const std::uint8_t> data;
    bool haveData = false;
    std::size_t at = 12;
    // at never exceeds the size here, so the subtraction cannot wrap. Fewer than 8 trailing bytes
    // cannot hold a chunk head and are ignored.
    while (bytes.size() - at >= 8) {
        const std::uint8_t* chunk = bytes.data() + at;
        const std::uint64_t size = U32(chunk + 4);
        const std::size_t room = bytes.size() - at - 8;
        // Comparing with the room left, before taking the subspan, keeps a false size from
        // reaching outside the buffer.
        if (size > room) {
            return Fail("a chunk runs past the end of the file");
        }
        const std::span<const std::uint8_t> body = bytes.subspan(at + 8, size);
        // The two chunks may come in either order, others are skipped, and a repeated one replaces
        // the earlier.
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16) {
                return Fail("a short format chunk");
            }
            format = U16(body.data());
            channels = U16(body.data() + 2);
            // The cap keeps the cast to int positive; a rate that large is then refused by the
            // range check below.
            rate = static_cast<int>(std::min<std::uint32_t>(U32(body.data() + 4), 1u << 30));
            bits = U16(body.data() + 14);
            // Bytes 24 and 25 exist only from size 26 on. A shorter extensible chunk keeps its
            // code and fails as unsupported.
            if (format == kFormatExtensible && size >= 26) {
                format = U16(body.data() + 24);  // the sub-format's first two bytes
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = body;
            haveData = true;
        }
        // A 5-byte chunk advances 8 + 5 + 1 = 14. If the last chunk is odd and its pad byte is
        // absent, at lands one past the end, and the break stops the loop condition from wrapping.
        at += 8 + size + (size & 1);  // chunks are padded to an even size
        if (at > bytes.size()) {
            break;
        }
    }
    if (!haveFormat || !haveData) {
        return Fail(haveFormat ? "no data chunk" : "no format chunk");
    }
    const bool pcm = format == kFormatPcm && (bits == 8 || bits == 16);
    const bool flt = format == kFormatFloat && bits == 32;
    if (!pcm && !flt) {
        return Fail("unsupported sample format " + std::to_string(format) + " with " +
                    std::to_string(bits) + " bits");
    }
    // Refusing zero channels here also protects the division that follows.
    if (channels < 1 || channels > 8 || rate < 1000 || rate > 384000) {
        return Fail("unsupported layout: " + std::to_string(channels) + " channels at " +
                    std::to_string(rate) + " Hz");
    }
    const std::size_t width = static_cast<std::size_t>(bits / 8);
    // Only whole frames are kept: 10 bytes of 16-bit stereo are 5 samples, hence 2 frames and a
    // count of 4.
    const std::size_t count = data.size() / width / channels * channels;
    WavData out;
    out.sampleRate = rate;
    out.channels = channels;
    out.samples.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = data.data() + i * width;
        if (bits == 8) {
            // 8-bit WAV samples are unsigned around 128: 0 becomes -1, 128 becomes 0 and 255
            // becomes about 0.992.
            out.samples[i] = (float(p[0]) - 128.0f) / 128.0f;
        } else if (bits == 16) {
            out.samples[i] = float(static_cast<std::int16_t>(U16(p))) / 32768.0f;
        } else {
            const std::uint32_t raw = U32(p);
            float v = 0;
            std::memcpy(&v, &raw, 4);
            out.samples[i] = v == v ? std::clamp(v, -1.0f, 1.0f) : 0.0f;  // NaN becomes silence
        }
    }
    return out;
}

Result<WavData> ReadWavFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return Fail("cannot open " + path.string(), Status::Kind::IoError);
    }
    file.seekg(0, std::ios::end);
    // tellg gives -1 on failure, which counts as size 0 here; the stream stays failed, so the
    // check after the read reports it.
    const auto size = static_cast<std::uint64_t>(std::max<std::streamoff>(0, file.tellg()));
    if (size > kMaxWavBytes) {
        return Fail("larger than " + std::to_string(kMaxWavBytes) + " bytes",
                    Status::Kind::TooLarge);
    }
    file.seekg(0);
    std::vector<std::uint8_t> bytes(size);
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    if (!file) {
        return Fail("cannot read " + path.string(), Status::Kind::IoError);
    }
    return ParseWav(bytes);
}

std::vector<std::uint8_t> EncodeWav(std::span<const std::int16_t> samples, int sampleRate,
                                    int channels) {
    std::vector<std::uint8_t> out(kHeaderBytes + samples.size() * 2);
    Header(out.data(), samples.size() * 2, sampleRate, channels);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The cast keeps the two's complement bits: -2 is stored as FE FF.
        Put16(out.data() + kHeaderBytes + 2 * i, static_cast<std::uint16_t>(samples[i]));
    }
    return out;
}

// The result of Close is lost here, so a caller who needs to know about a failure calls Close
// first.
WavFileOutput::~WavFileOutput() {
    Close();
}

namespace {

// All of `size` bytes at `offset`, or false; a short write counts its bytes in `done`.
bool WriteAt(int fd, const std::uint8_t* bytes, std::size_t size, off_t offset, std::size_t& done) {
    done = 0;
    while (done < size) {
        // pwrite takes its offset explicitly, so Close can rewrite the header without seeking.
        const ssize_t n =
            ::pwrite(fd, bytes + done, size - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero counts as failure too, otherwise the loop could spin without progress.
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The most samples a WAV header can count.
constexpr std::uint64_t kMaxWavSamples = (0xFFFFFFFFu - 36) / 2;

}  // namespace

void WavFileOutput::Fail(const std::string& why) {
    // Only the first failure is kept. The message quotes written, so callers update that count
    // before calling.
    if (!failed) {
        failed = true;
        error = path + ": " + why + " (the file holds the first " + std::to_string(written) +
                " samples)";
    }
}

Status WavFileOutput::Open(const std::filesystem::path& where) {
    // Finishing the earlier file comes before the resets, because Close still uses its path, count
    // and error state.
    Close();
    path = where.string();
    written = 0;
    failed = false;
    error.clear();
    fd = ::open(where.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        // Status::Failure is spelled out because inside this class Fail names the member, which
        // returns nothing.
        return Status::Failure(Status::Kind::IoError,
                               "cannot write " + path + ": " + std::strerror(errno));
    }
    std::uint8_t header[kHeaderBytes];
    Header(header, 0, kSoundSampleRate, kSoundChannels);
    std::size_t done = 0;
    if (!WriteAt(fd, header, kHeaderBytes, 0, done)) {
        // The reason is copied before close, which may change errno.
        const std::string why = std::strerror(errno);
        ::close(fd);
        fd = -1;
        return Status::Failure(Status::Kind::IoError, "cannot write " + path + ": " + why);
    }
    return {};
}

void WavFileOutput::Write(std::span<const std::int16_t> samples) {
    if (fd < 0 || failed || samples.empty()) {
        return;
    }
    std::uint8_t block[4096];
    while (!samples.empty() && !failed) {
        if (written >= kMaxWavSamples) {
            Fail("a WAV file cannot hold more");
            return;
        }
        // Each round is limited by the samples left, the 2048 that fit in block, and the room left
        // under the header's limit: 5000 samples go out as 2048, 2048 and 904.
        const std::size_t n = static_cast<std::size_t>(
            std::min<std::uint64_t>({samples.size(), sizeof block / 2, kMaxWavSamples - written}));
        for (std::size_t i = 0; i < n; ++i) {
            Put16(block + 2 * i, static_cast<std::uint16_t>(samples[i]));
        }
        std::size_t done = 0;
        const bool whole =
            WriteAt(fd, block, 2 * n, static_cast<off_t>(kHeaderBytes + 2 * written), done);
        const int why = errno;
        // If 1001 bytes of a block arrive, 500 samples are counted and the odd byte lies beyond
        // the end that Close sets.
        written += done / 2;  // a sample cut in half is not counted, and goes at Close
        if (!whole) {
            Fail(done == 0 && why == 0 ? "nothing more could be written" : std::strerror(why));
        }
        samples = samples.subspan(n);
    }
}

bool WavFileOutput::Close() {
    // A repeated Close gives the same answer as the one before.
    if (fd < 0) {
        return !failed;
    }
    // The file ends where the counted samples end, and the header counts them.
    const off_t end = static_cast<off_t>(kHeaderBytes + 2 * written);
    // A failure here does not end the function: the header is still attempted and the descriptor
    // still released.
    if (::ftruncate(fd, end) != 0) {
        Fail(std::string("cannot end the file: ") + std::strerror(errno));
    }
    std::uint8_t header[kHeaderBytes];
    Header(header, written * 2, kSoundSampleRate, kSoundChannels);
    std::size_t done = 0;
    if (!WriteAt(fd, header, kHeaderBytes, 0, done)) {
        Fail(std::string("cannot complete the header: ") + std::strerror(errno));
    }
    if (::close(fd) != 0) {
        Fail(std::string("cannot close the file: ") + std::strerror(errno));
    }
    // Cleared even when close reported an error, so the descriptor is not closed twice.
    fd = -1;
    return !failed;
}
