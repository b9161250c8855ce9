// The desktop's cameras. Each camera of the list has a source: GStreamer's colour bars (a test
// camera), a webcam, a video file, or our own drawn pattern in the camera's colour (the unit
// tests' camera, which needs no GStreamer). The list keeps what the system expects of a phone's
// cameras: front or back, resolutions, a rotation angle and a mirrored flag.
//
//   DesktopCameraDevices cameras(engine);              // installs itself in the engine
//   cameras.SetCameras(DesktopCameraDevices::DefaultCameras());
//   cameras.realTimeFeeds = true;                      // the desktop program on a real clock
//
// On a virtual clock a GStreamer camera delivers one frame per frame period of the engine's
// clock, the same frames every run; on a real clock it delivers what the source has, taken
// without blocking the frame. A source that fails is logged once; its feed keeps its last frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/devices/CameraDevices.h"
#include "platform/devices/desktop/GstCamera.h"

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
    // The same two cameras showing `front` and `back`; a source of kind Pattern leaves that side
    // out (a phone without that camera).
    static std::vector<DesktopCamera> CamerasFor(const CameraSource* front,
                                                 const CameraSource* back);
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
    int hook = 0;
    std::vector<DesktopCamera> cameras;
    std::vector<std::weak_ptr<Feed>> feeds;
    int permissionRequests = 0;
};
