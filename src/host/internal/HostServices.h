// The phone's services over the host's callback tables (klo_host.h): each implements the
// platform interface the components use, so a component cannot tell them from the desktop's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/klo_host.h"
#include "platform/devices/ArFramework.h"
#include "platform/devices/CameraDevices.h"
#include "platform/devices/Gallery.h"
#include "platform/devices/ShareSheet.h"

// The host's cameras: its device list; feeds ask the host to start and stop, and the pictures
// the host pushes go into every playing feed of their device.
class HostCameras final : public CameraDevices {
public:
    explicit HostCameras(const klo_camera_services& table);

    std::vector<CameraDevice> Devices() const override;
    std::shared_ptr<CameraFeed> CreateFeed(const std::string& deviceName, int width,
                                           int height) override;
    bool HasPermission(std::string_view permission) const override;
    void RequestPermission(std::string_view permission) override;

    // False when no feed of that device plays (the picture is dropped).
    bool Deliver(const std::string& deviceName, const std::uint8_t* rgba, int width, int height,
                 int stride, int rotation, bool mirrored);

private:
    class Feed;
    klo_camera_services table;
    std::vector<CameraDevice> devices;
    std::vector<std::weak_ptr<Feed>> feeds;
};

// The host's gallery: saves get the encoded picture; the answers come back through Saved and
// Picked. Image files are read as on every platform (LoadImageFile).
class HostGallery final : public Gallery {
public:
    explicit HostGallery(const klo_gallery_services& table);

    GalleryPermission SaveImageToGallery(const Texture& image, const std::string& album,
                                         const std::string& fileName,
                                         SaveCallback done = {}) override;
    TexturePtr LoadImageAtPath(const std::string& path,
                               const ImageLoadOptions& options = {}) override;
    GalleryPermission GetImageFromGallery(PickCallback picked, const std::string& title,
                                          const std::string& mime) override;
    GalleryPermission CheckPermission() override;
    void OpenSettings() override;

    // False when no save (no pick) is waiting for its answer.
    bool Saved(const char* where, const char* error);
    bool Picked(const char* path);

private:
    klo_gallery_services table;
    std::vector<SaveCallback> savesWaiting;  // oldest first
    PickCallback pickWaiting;
};

class HostShareSheet final : public ShareSheet {
public:
    explicit HostShareSheet(const klo_share_services& theTable) : table(theTable) {}
    bool Share(const ShareRequest& request) override;

private:
    klo_share_services table;
};

// The host's AR session: availability and the session switch go to the host; its tracking
// frames (the camera's pose, the floor) come in through Push.
class HostAr final : public ArFramework {
public:
    explicit HostAr(const klo_ar_services& theTable) : table(theTable) {}

    ArSessionState State() const override;
    std::shared_ptr<ArAvailabilityCheck> CheckAvailability() override;
    void SessionEnabled(bool enabled) override;
    bool FloorFound() const override { return floorFound; }
    const ArPlane& Floor() const override { return floor; }
    ArPose DevicePose() const override { return pose; }
    std::uint64_t Frame() const override { return frame; }
    std::uint64_t NewTrackableId() override { return ++lastTrackableId; }
    bool RefusesAnchors() const override { return table.refuses_anchors != 0; }

    // False (nothing taken) when the frame does not hold a usable pose or outline.
    bool Push(const klo_ar_frame& pushed);

private:
    klo_ar_services table;
    ArSessionState availability = ArSessionState::None;
    int sessions = 0;
    bool tracking = false;
    bool floorFound = false;
    ArPlane floor;
    ArPose pose;
    std::uint64_t frame = 0;
    std::uint64_t lastTrackableId = 0;
};
