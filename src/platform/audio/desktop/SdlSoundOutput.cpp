/*
 * Feeds 16-bit blocks to an SDL audio device by queueing, with no callback. Open tries SDL's own
 * choice of driver and then the dummy one, both through OpenDriver, which leaves either a running
 * device or nothing initialised. Write looks at the queue's length to decide whether to drop a
 * block, put silence before it or simply append it. A zero device means closed, and Write then
 * does nothing.
 */
#include "platform/audio/desktop/SdlSoundOutput.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

using platform::Status;

namespace {

// ALSA writes its own error lines to stderr when there is no card; ours say it once instead.
class QuietStderr {
public:
    // Flushing first sends text already buffered to the real stderr. The redirection affects the
    // whole process and happens only if the old descriptor was saved, since it could not be undone
    // otherwise.
    QuietStderr() {
        std::fflush(stderr);
        saved = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved >= 0 && null >= 0) {
            dup2(null, STDERR_FILENO);
        }
        if (null >= 0) {
            close(null);
        }
    }
    ~QuietStderr() {
        // Text buffered meanwhile is flushed while stderr still points at /dev/null.
        std::fflush(stderr);
        if (saved >= 0) {
            dup2(saved, STDERR_FILENO);
            close(saved);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved = -1;
};

constexpr int kBytesPerSample = 2 * kSoundChannels;

}  // namespace

SdlSoundOutput::~SdlSoundOutput() {
    Close();
}

Status SdlSoundOutput::OpenDriver(const char* name) {
    QuietStderr quiet;
    if (SDL_AudioInit(name) != 0) {
        return Status::Failure(Status::Kind::Unavailable, SDL_GetError());
    }
    SDL_AudioSpec want{};
    want.freq = kSoundSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = kSoundChannels;
    want.samples = 1024;
    want.callback = nullptr;  // queued from the main thread: nothing to lock
    SDL_AudioSpec got{};
    // The final 0 allows no changes to the format, so SDL converts for the hardware and the queue
    // always takes the wanted layout.
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
    if (device == 0) {
        // The error text is read before SDL_AudioQuit, which could replace it.
        Status failed = Status::Failure(Status::Kind::Unavailable, SDL_GetError());
        SDL_AudioQuit();
        return failed;
    }
    const char* current = SDL_GetCurrentAudioDriver();
    driver = current ? current : "";
    // SDL opens devices paused; without this the queue would never drain.
    SDL_PauseAudioDevice(device, 0);
    return {};
}

Status SdlSoundOutput::Open() {
    Close();
    std::string error;
    if (const Status opened = OpenDriver(nullptr)) {
        // The dummy driver can also be SDL's first choice, through SDL_AUDIODRIVER. The device
        // then stays open, but the caller still gets a failure.
        if (driver != "dummy") {
            return {};
        }
        error = "SDL's dummy driver plays nothing";
    } else {
        error = opened.message;
        // SDL does not fall back by itself; the dummy driver keeps the run's sound path alike.
        (void)OpenDriver("dummy");
    }
    return Status::Failure(Status::Kind::Unavailable,
                           error.empty() ? std::string("no sound device") : error);
}

void SdlSoundOutput::Close() {
    if (device == 0) {
        return;
    }
    QuietStderr quiet;
    SDL_CloseAudioDevice(device);
    // Balances the SDL_AudioInit of the successful OpenDriver; failed attempts leave nothing to
    // undo.
    SDL_AudioQuit();
    device = 0;
    driver.clear();
}

std::size_t SdlSoundOutput::QueuedSamples() const {
    return device == 0 ? 0 : SDL_GetQueuedAudioSize(device) / kBytesPerSample;
}

void SdlSoundOutput::Write(std::span<const std::int16_t> samples) {
    if (device == 0 || samples.empty()) {
        return;
    }
    const std::size_t queued = QueuedSamples();
    // The limit is 0.25 * 48000 = 12000 samples, tested before the block is added, so the queue
    // may exceed it by one block. A block is dropped whole.
    if (queued > static_cast<std::size_t>(kMaxQueuedSeconds * kSoundSampleRate)) {
        dropped += samples.size();
        return;
    }
    // An empty queue means the start or a gap, so 0.05 * 48000 = 2400 zero samples go in first.
    if (queued == 0) {
        static const std::vector<std::int16_t> lead(
            static_cast<std::size_t>(kLeadSeconds * kSoundSampleRate * kSoundChannels), 0);
        SDL_QueueAudio(device, lead.data(), static_cast<Uint32>(lead.size() * 2));
    }
    // SDL copies the data, so the caller may reuse its buffer on return.
    SDL_QueueAudio(device, samples.data(), static_cast<Uint32>(samples.size_bytes()));
}
