// The desktop's cameras. Each camera of the list has a source: GStreamer's colour bars (a test
// camera), a webcam, a video file, or our own drawn pattern in the camera's colour (the unit
// tests' camera, which needs no GStreamer). The list keeps what the system expects of a phone's
// cameras: front or back, resolutions, a rotation angle and a mirrored flag.
//
//   DesktopCameraDevices cameras(engine);              // installs itself in the engine
//   cameras.SetCameras(DesktopCameraDevices::DefaultCameras());
//   cameras.realTimeFeeds = true;                      // the desktop program on a real clock
//
// A GStreamer camera reports and delivers as a phone's camera held upright does: its picture
// is the sensor's, a quarter turn away from the screen (the reported rotation angle) and upside
// down when it reports itself mirrored. What its source shows (a webcam, a video file, a
// picture, the colour bars) is what that sensor sees: upright to the user, scaled to cover the
// picture keeping its shape. The camera screen turns and flips it back by the reported values
// (a front camera's into a mirror image, as a selfie preview is).
//
// On a virtual clock a GStreamer camera delivers one frame per frame period of the engine's
// clock, the same frames every run; on a real clock it delivers what the source has, taken
// without blocking the frame. A source that fails is logged once, with what to do, and its feed
// reports Failed(); it keeps its last frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/devices/CameraDevices.h"
#include "platform/devices/desktop/GstCamera.h"
#include "platform/engine/Registration.h"

// How a phone's camera service reports one of its cameras, the phone held upright.
struct PhoneCamera {
    int rotationAngle = 90;
    bool verticallyMirrored = false;
    // In the service's own order.
    std::vector<CameraResolution> resolutions;
};

// The front and back cameras of a phone.
struct PhoneCameras {
    PhoneCamera front;
    PhoneCamera back;
    // An Android phone: back 90 degrees, front 270 and mirrored, the largest size first.
    static PhoneCameras Android();
};

// One camera of the desktop.
struct DesktopCamera {
    CameraDevice device;
    int rotationAngle = 0;
    bool verticallyMirrored = false;
    double framesPerSecond = 30;
    // Seconds from the first engine frame after a feed starts to its first picture.
    double firstFrameDelay = 0;
    CameraSource source;
};

class DesktopCameraDevices final : public CameraDevices {
public:
    // Largest side of a delivered picture; larger requests and resolutions are cut down to it.
    static constexpr int kMaxSide = 4096;
    // The size a feed delivers when neither the request nor the device names a usable one.
    static constexpr CameraResolution kFallbackResolution{640, 480};

    // Installs itself as the engine's CameraDevices and advances the playing feeds at the start
    // of every frame.
    explicit DesktopCameraDevices(Engine& engine);
    ~DesktopCameraDevices() override;
    DesktopCameraDevices(const DesktopCameraDevices&) = delete;
    DesktopCameraDevices& operator=(const DesktopCameraDevices&) = delete;

    // A front camera ("Front Camera": rotation 270, mirrored) and a back wide-angle camera
    // ("Back Camera": rotation 90), each listing 640 x 480 and 1280 x 720, showing the drawn
    // pattern.
    static std::vector<DesktopCamera> DefaultCameras();
    // The cameras of `phone` showing `front` and `back`; a null source or one of kind Pattern
    // leaves that side out (a phone without that camera).
    static std::vector<DesktopCamera> CamerasFor(
        const CameraSource* front, const CameraSource* back,
        const PhoneCameras& phone = PhoneCameras::Android());
    // The videoflip method that lays a source's upright picture into the frame of a camera on
    // `side` reporting `rotationAngle` and `mirrored`: the inverse of the camera screen's turn
    // and flip, which a front camera's view also mirrors. None for an angle that is not a
    // multiple of 90.
    static const char* FlipMethod(bool front, int rotationAngle, bool mirrored);
    // Replaces the list; feeds already created keep running as they were configured.
    void SetCameras(std::vector<DesktopCamera> cameras);
    const std::vector<DesktopCamera>& Cameras() const { return cameras; }

    std::vector<CameraDevice> Devices() const override;
    std::shared_ptr<CameraFeed> CreateFeed(const std::string& deviceName, int width,
                                           int height) override;

    // The camera permission: granted unless a test says otherwise. A request grants it when
    // grantWhenAsked is set. Other permissions are never granted here.
    bool cameraPermissionGranted = true;
    bool grantWhenAsked = true;
    bool HasPermission(std::string_view permission) const override;
    void RequestPermission(std::string_view permission) override;
    int PermissionRequests() const { return permissionRequests; }

    // GStreamer sources follow the real clock (frames as they come) or the engine's clock.
    bool realTimeFeeds = false;

    // The frames of the feeds that still exist: those their sources delivered and those taken
    // into a feed's picture (a live source keeps only its newest frame: one not taken before
    // the next comes is lost). A drawn pattern's frames are all taken.
    struct FrameTally {
        std::uint64_t delivered = 0;
        std::uint64_t taken = 0;
    };
    FrameTally Frames() const;

    // Feeds that still exist (someone holds them), and those of them that are playing.
    std::size_t LiveFeedCount() const;
    std::size_t PlayingFeedCount() const;

    // The frame a pattern camera shows at `frameIndex`.
    static void DrawTestFrame(Texture& into, const std::string& deviceName,
                              std::uint64_t frameIndex, double framesPerSecond);

    class Feed;

private:
    void AdvanceFeeds();

    Engine& engine;
    Registration hook;
    std::vector<DesktopCamera> cameras;
    std::vector<std::weak_ptr<Feed>> feeds;
    int permissionRequests = 0;
};
