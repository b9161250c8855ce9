// The device cameras: the list of camera devices, feeds that deliver a camera's picture into a
// texture, and the runtime camera permission.
//
//   auto* cameras = engine.Get<CameraDevices>();
//   if (!cameras->HasPermission(kCameraPermission)) cameras->RequestPermission(kCameraPermission);
//   for (const CameraDevice& device : cameras->Devices()) { ... }
//   std::shared_ptr<CameraFeed> feed = cameras->CreateFeed("Back Camera", 1280, 720);
//   feed->Start();
//   image.texture = feed->GetTexture();     // the same texture shows every later frame
//
// A feed reports a 16 x 16 placeholder size until its first frame arrives. Its rotation angle
// tells how far the picture must be turned to appear upright; the mirrored flag tells that it is
// upside down. Frames arrive on the main thread, at the start of an engine frame.
//
// The desktop's cameras are in desktop/DesktopCameraDevices.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Texture.h"

class Engine;

// The name of the runtime permission the camera needs.
inline constexpr std::string_view kCameraPermission = "android.permission.CAMERA";

enum class CameraKind { WideAngle, Telephoto, UltraWide };

std::string_view CameraKindName(CameraKind kind);

struct CameraResolution {
    int width = 0;
    int height = 0;
    friend bool operator==(const CameraResolution&, const CameraResolution&) = default;
};

struct CameraDevice {
    std::string name;
    bool isFrontFacing = false;
    CameraKind kind = CameraKind::WideAngle;
    // What the device can deliver, in its own order; empty when it reports none.
    std::vector<CameraResolution> availableResolutions;
};

// How a picture is sampled where it is drawn. A phone's graphics unit reads these; the desktop
// renderer samples every picture the same way, so here they are only kept.
enum class TextureFilter { Point, Bilinear, Trilinear };
enum class TextureWrap { Repeat, Clamp };

class CameraFeed {
public:
    static constexpr int kPlaceholderSize = 16;

    virtual ~CameraFeed() = default;
    CameraFeed(const CameraFeed&) = delete;
    CameraFeed& operator=(const CameraFeed&) = delete;

    const std::string& DeviceName() const { return deviceName; }
    int RequestedWidth() const { return requestedWidth; }
    int RequestedHeight() const { return requestedHeight; }

    // The current picture's size: the placeholder until the first frame.
    int Width() const { return texture->Width(); }
    int Height() const { return texture->Height(); }
    // Degrees the picture must be turned clockwise to appear upright (as an Android sensor's
    // orientation counts them); the camera view turns it by the negative angle.
    int RotationAngle() const { return rotationAngle; }
    bool VerticallyMirrored() const { return verticallyMirrored; }

    void Start();
    void Stop();
    bool IsPlaying() const { return playing; }
    // The camera failed: it could not be opened, or its picture stopped coming. What it showed
    // last stays in the texture; the feed delivers nothing more.
    bool Failed() const { return failed; }
    // Frames delivered since the feed was created.
    std::uint64_t FrameCount() const { return frameCount; }

    // The picture; it stays the same object for the feed's life, frames are written into it.
    const TexturePtr& GetTexture() const { return texture; }

    // Sampling settings for whoever draws the picture.
    int anisotropicLevel = 1;
    TextureFilter filterMode = TextureFilter::Bilinear;
    TextureWrap wrapMode = TextureWrap::Repeat;

    // Where the camera focuses, in picture pixels; none: the device decides.
    void SetAutoFocusPoint(std::optional<glm::vec2> point) { focusPoint = point; }
    std::optional<glm::vec2> AutoFocusPoint() const { return focusPoint; }

protected:
    CameraFeed(std::string deviceName, int requestedWidth, int requestedHeight);

    virtual void OnStart() {}
    virtual void OnStop() {}

    // For implementations: a frame has been written into the texture.
    void FrameDelivered() { ++frameCount; }
    void SetFailed() { failed = true; }
    Texture& Picture() { return *texture; }
    void SetOrientation(int angle, bool mirrored) {
        rotationAngle = angle;
        verticallyMirrored = mirrored;
    }

private:
    std::string deviceName;
    int requestedWidth;
    int requestedHeight;
    TexturePtr texture;
    int rotationAngle = 0;
    bool verticallyMirrored = false;
    bool playing = false;
    bool failed = false;
    std::uint64_t frameCount = 0;
    std::optional<glm::vec2> focusPoint;
};

class CameraDevices {
public:
    virtual ~CameraDevices() = default;

    virtual std::vector<CameraDevice> Devices() const = 0;
    // A new feed of the named device, asking for that size; null when no device has the name.
    // The feed is not started.
    virtual std::shared_ptr<CameraFeed> CreateFeed(const std::string& deviceName, int width,
                                                   int height) = 0;

    virtual bool HasPermission(std::string_view permission) const = 0;
    // Asks the user; the answer comes later (if at all) and is not reported.
    virtual void RequestPermission(std::string_view permission) = 0;
};
