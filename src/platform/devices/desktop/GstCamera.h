// GStreamer behind the desktop's cameras: the webcams the system lists, the standard colour bars
// of a test camera and a video file standing in for a camera, each delivering RGBA pictures of
// one size through an appsink.
//
// GStreamer's own threads only fill the appsink (which keeps the newest frames) and the bus;
// pictures and messages are taken from both on the main thread, so nothing of the engine or the
// log is ever touched from another thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/devices/CameraDevices.h"

// What a desktop camera shows.
struct CameraSource {
    enum class Kind {
        Pattern,     // our drawn test pattern (no GStreamer; the unit tests' camera)
        ColourBars,  // GStreamer's standard colour bars, moving sideways
        Device,      // a V4L2 device path, e.g. /dev/video0
        File,        // a video file, looped
    };
    Kind kind = Kind::Pattern;
    std::string path;  // Device and File

    static CameraSource Bars() { return {Kind::ColourBars, {}}; }
};

namespace gstcamera {

// Where GStreamer keeps its plug-in registry (a file in a folder the run may write); takes
// effect when GStreamer starts, at its first use. Empty: GStreamer's default.
void SetRegistryFile(const std::string& file);

// Starts GStreamer once per process. Returns false, with the reason, when it cannot start.
bool Start(std::string& whyNot);

// A webcam that the system lists.
struct Webcam {
    CameraDevice device;
    std::string path;  // its V4L2 device path, when the system names one
};

// The video sources that GStreamer's device monitor lists now (none when it cannot start).
std::vector<Webcam> ListWebcams();

// Whether a device's or a file's path can be opened as a camera: a file must be a readable
// regular file, a device a character device. False with the reason otherwise (a missing path, a
// loop of links, a path too long, a folder, a pipe). Nothing is opened that could block: a pipe
// would hold the main thread until something writes into it.
bool CheckSourcePath(const CameraSource& source, std::string& whyNot);

// How a source's picture is laid into the frames: scaled, keeping its shape, to cover the
// upright picture (the frame's size, its sides exchanged when the flip is a quarter turn), then
// turned or flipped by one of GStreamer's videoflip methods ("none", "clockwise",
// "rotate-180", "counterclockwise", "horizontal-flip", "vertical-flip", "upper-left-diagonal",
// "upper-right-diagonal").
struct FrameLayout {
    std::string flip = "none";
    bool QuarterTurn() const;
};

// One running source: a pipeline that ends in an appsink of RGBA pictures of `width` x `height`.
class Pipeline {
public:
    // `live`: frames come at the source's own pace and only the newest is kept; otherwise every
    // frame waits to be taken, so a run on a virtual clock sees the same pictures every time.
    static std::unique_ptr<Pipeline> Open(const std::string& name, const CameraSource& source,
                                          int width, int height, bool live, std::string& whyNot,
                                          const FrameLayout& layout = {});
    ~Pipeline();
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    bool Play(std::string& whyNot);
    void Pause();

    // The next picture into `into` (resized to it): without waiting when live, else waiting up to
    // `waitMs` for the next frame. False when none was there.
    bool TakeFrame(Texture& into, int waitMs);

    // Frames that reached the end of the pipeline since it was opened; live, one not taken
    // before the next arrives is dropped.
    std::uint64_t FramesArrived() const;

    // How old the last taken frame was when it was taken, in milliseconds of the pipeline's
    // clock (from the source's time stamp to its copy into the texture); negative when unknown.
    double LastFrameAgeMs() const;

    // Problems GStreamer reported since the last call, one line each. A file that ends is started
    // again by TakeFrame and reports nothing.
    std::vector<std::string> TakeProblems();

    struct Impl;

private:
    explicit Pipeline(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl;
};

}  // namespace gstcamera
