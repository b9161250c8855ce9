/*
 * Puts the host's function tables behind the engine's camera, gallery, share sheet and AR
 * interfaces. Requests go out through a table, each with the table's user pointer; what the host
 * has to say later comes back through Deliver, Saved, Picked and Push. The gallery holds the
 * callbacks that wait for such an answer, while cameras and AR hold the feeds and the pose that
 * incoming frames update. Input that fails the checks is turned away before any of this state
 * changes.
 */
#include "host/internal/HostServices.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/engine/Log.h"
#include "platform/render/ImageCodec.h"

using platform::Result;
using platform::Status;

namespace {

// Pictures a camera delivers stay within this.
constexpr int kMaxCameraSide = 8192;

// A null pointer becomes an empty string, since building a std::string from null is undefined.
std::string Text(const char* text) {
    return text ? std::string(text) : std::string();
}

// An answer outside the known values counts as Denied, so a host's mistake never passes for a
// permission.
GalleryPermission PermissionFrom(std::int32_t answer) {
    switch (answer) {
        case KLO_GALLERY_GRANTED:
            return GalleryPermission::Granted;
        case KLO_GALLERY_SHOULD_ASK:
            return GalleryPermission::ShouldAsk;
        default:
            return GalleryPermission::Denied;
    }
}

// Compares backwards from the last character. Only `text` is lowered, so `end` must be given in
// lower case: "A.JPG" ends with ".jpg", but nothing ends with ".JPG". The size test comes first so
// that the comparison cannot run past the start of `text`.
bool EndsWith(const std::string& text, std::string_view end) {
    return text.size() >= end.size() &&
           std::equal(end.rbegin(), end.rend(), text.rbegin(), [](char a, char b) {
               return a == std::tolower(static_cast<unsigned char>(b));
           });
}

bool Finite(const float* values, int count) {
    return std::all_of(values, values + count, [](float v) { return std::isfinite(v); });
}

// Takes w first and scales to unit length: (2, 0, 0, 0) becomes (1, 0, 0, 0). A length near zero
// gives no direction and cannot be divided by, so it becomes the identity.
glm::quat Rotation(const float* wxyz) {
    const glm::quat q(wxyz[0], wxyz[1], wxyz[2], wxyz[3]);
    const float length = glm::length(q);
    return length > 1e-6f ? q / length : glm::quat(1, 0, 0, 0);
}

}  // namespace

// A feed of one of the host's cameras: starting and stopping it asks the host.
class HostCameras::Feed final : public CameraFeed {
public:
    Feed(const klo_camera_services& theTable, std::string name, int width, int height)
        : CameraFeed(std::move(name), width, height), table(theTable) {}

    // Copies row by row because the host's rows may be padded: at width 100 and stride 512, 400
    // bytes are copied and 112 skipped. The pixels and the orientation are both in place before
    // the frame is announced.
    void Take(const std::uint8_t* rgba, int width, int height, int stride, int rotation,
              bool mirrored) {
        Texture& picture = Picture();
        if (picture.Width() != width || picture.Height() != height) {
            picture.Resize(width, height);
        }
        std::vector<std::uint8_t>& pixels = picture.Pixels();
        const std::size_t row = static_cast<std::size_t>(width) * 4;
        for (int y = 0; y < height; ++y) {
            std::memcpy(pixels.data() + row * static_cast<std::size_t>(y),
                        rgba + static_cast<std::size_t>(stride) * static_cast<std::size_t>(y), row);
        }
        SetOrientation(rotation, mirrored);
        FrameDelivered();
    }

private:
    void OnStart() override {
        table.start(table.user, DeviceName().c_str(), RequestedWidth(), RequestedHeight());
    }
    void OnStop() override { table.stop(table.user, DeviceName().c_str()); }

    // Held by value, so a feed does not depend on the HostCameras object that made it.
    klo_camera_services table;
};

HostCameras::HostCameras(const klo_camera_services& theTable) : table(theTable) {
    for (std::size_t i = 0; i < table.device_count; ++i) {
        const klo_camera_device& d = table.devices[i];
        CameraDevice device;
        device.name = Text(d.name);
        device.isFrontFacing = d.front_facing != 0;
        // A device without a usable size is still listed, only with no resolutions.
        if (d.width > 0 && d.height > 0) {
            device.availableResolutions.push_back({d.width, d.height});
        }
        devices.push_back(std::move(device));
    }
}

std::vector<CameraDevice> HostCameras::Devices() const {
    return devices;
}

std::shared_ptr<CameraFeed> HostCameras::CreateFeed(const std::string& deviceName, int width,
                                                    int height) {
    const bool known = std::any_of(devices.begin(), devices.end(),
                                   [&](const CameraDevice& d) { return d.name == deviceName; });
    if (!known) {
        return nullptr;
    }
    auto feed = std::make_shared<Feed>(table, deviceName, width, height);
    // Only weak references are kept, so the caller decides how long a feed lives. Sweeping the
    // expired ones here keeps the list from growing with each new feed.
    std::erase_if(feeds, [](const std::weak_ptr<Feed>& f) { return f.expired(); });
    feeds.push_back(feed);
    return feed;
}

bool HostCameras::HasPermission(std::string_view) const {
    return table.has_permission(table.user) != 0;
}

void HostCameras::RequestPermission(std::string_view) {
    table.request_permission(table.user);
}

// Returns whether at least one playing feed took the picture. The stride is in bytes. The side
// limit is tested before the stride, so width * 4 is at most 32768 there and cannot overflow.
bool HostCameras::Deliver(const std::string& deviceName, const std::uint8_t* rgba, int width,
                          int height, int stride, int rotation, bool mirrored) {
    if (!rgba || width < 1 || height < 1 || width > kMaxCameraSide || height > kMaxCameraSide ||
        stride < width * 4 ||
        (rotation != 0 && rotation != 90 && rotation != 180 && rotation != 270)) {
        return false;
    }
    bool taken = false;
    // Several feeds may be open on one device, and each that is playing gets the picture. The
    // locked pointer keeps a feed alive while it copies.
    for (auto& weak : feeds) {
        if (auto feed = weak.lock();
            feed && feed->IsPlaying() && feed->DeviceName() == deviceName) {
            feed->Take(rgba, width, height, stride, rotation, mirrored);
            taken = true;
        }
    }
    return taken;
}

HostGallery::HostGallery(const klo_gallery_services& theTable) : table(theTable) {}

GalleryPermission HostGallery::SaveImageToGallery(const Texture& image, const std::string& album,
                                                  const std::string& fileName, SaveCallback done) {
    // The file name alone picks the format: ".jpg" or ".jpeg" in either case gives a JPEG at
    // quality 100, and any other name a PNG.
    const bool jpeg = EndsWith(fileName, ".jpg") || EndsWith(fileName, ".jpeg");
    const std::vector<std::uint8_t> bytes = jpeg ? EncodeJpeg(image, 100) : EncodePng(image);
    const GalleryPermission permission = PermissionFrom(
        table.save(table.user, album.c_str(), fileName.c_str(), bytes.data(), bytes.size()));
    // Only a granted save gets an answer later through Saved. For other permissions the callback
    // is dropped and the returned value is all the caller learns.
    if (permission == GalleryPermission::Granted) {
        savesWaiting.push_back(std::move(done));
    }
    return permission;
}

TexturePtr HostGallery::LoadImageAtPath(const std::string& path, const ImageLoadOptions& options) {
    return LoadImageFile(path, options);
}

GalleryPermission HostGallery::GetImageFromGallery(PickCallback picked, const std::string& title,
                                                   const std::string& mime) {
    const GalleryPermission permission =
        PermissionFrom(table.pick(table.user, title.c_str(), mime.c_str()));
    // There is one place for a waiting pick: a newly granted one replaces the callback of an
    // earlier pick, which is then not called.
    if (permission == GalleryPermission::Granted) {
        pickWaiting = std::move(picked);
    }
    return permission;
}

GalleryPermission HostGallery::CheckPermission() {
    return PermissionFrom(table.permission(table.user));
}

void HostGallery::OpenSettings() {
    table.open_settings(table.user);
}

// Answers carry no name, so they are matched by order: each one goes to the oldest waiting save,
// and the host must report in the order it was asked. A non-null `where` means success, even if
// `error` is set too.
bool HostGallery::Saved(const char* where, const char* error) {
    if (savesWaiting.empty()) {
        return false;
    }
    // Taken off the queue before it runs, so a callback that starts another save finds the queue
    // in order. An empty callback still uses up its answer.
    SaveCallback done = std::move(savesWaiting.front());
    savesWaiting.erase(savesWaiting.begin());
    if (done) {
        if (where) {
            done(Result<std::string>(std::string(where)));
        } else {
            done(Result<std::string>(Status::Failure(
                Status::Kind::IoError, error ? error : "the gallery could not store it")));
        }
    }
    return true;
}

bool HostGallery::Picked(const char* path) {
    if (!pickWaiting) {
        return false;
    }
    // Moved out and cleared first, because a moved-from callback may still test as set. A callback
    // that asks for another picture can then store its own without it being wiped afterwards.
    PickCallback picked = std::move(pickWaiting);
    pickWaiting = nullptr;
    picked(Text(path));
    return true;
}

bool HostShareSheet::Share(const ShareRequest& request) {
    // Two parallel arrays that borrow the request's strings, so the pointers hold only during the
    // call. A file without a MIME type gets a null entry, which keeps both arrays the same length.
    std::vector<const char*> files;
    std::vector<const char*> types;
    for (const SharedFile& file : request.files) {
        files.push_back(file.path.c_str());
        types.push_back(file.mimeType.empty() ? nullptr : file.mimeType.c_str());
    }
    return table.share(table.user, files.data(), types.data(), files.size(),
                       request.subject ? request.subject->c_str() : nullptr,
                       request.text ? request.text->c_str() : nullptr) != 0;
}

ArSessionState HostAr::State() const {
    // Anything but Ready hides the session state, even while sessions are enabled.
    if (availability != ArSessionState::Ready) {
        return availability;
    }
    if (sessions == 0) {
        return ArSessionState::Ready;
    }
    return tracking ? ArSessionState::SessionTracking : ArSessionState::SessionInitializing;
}

std::shared_ptr<ArAvailabilityCheck> HostAr::CheckAvailability() {
    switch (table.availability(table.user)) {
        case KLO_AR_READY:
            availability = ArSessionState::Ready;
            break;
        case KLO_AR_NEEDS_INSTALL:
            availability = ArSessionState::NeedsInstall;
            break;
        default:
            availability = ArSessionState::Unsupported;
            break;
    }
    return ArAvailabilityCheck::Finished();
}

// Counts the enabled sessions and tells the host only when the count leaves or reaches zero: on,
// on, off, off reaches it as one start and one stop. An extra "off" stays at zero and tells
// nothing.
void HostAr::SessionEnabled(bool enabled) {
    const int before = sessions;
    sessions = std::max(0, sessions + (enabled ? 1 : -1));
    if ((before == 0) != (sessions == 0)) {
        table.session(table.user, sessions > 0 ? 1 : 0);
    }
}

// The whole frame is checked and the floor built aside before anything is stored, so a refused
// frame leaves the last pose and floor as they were.
bool HostAr::Push(const klo_ar_frame& pushed) {
    if (!Finite(pushed.camera_position, 3) || !Finite(pushed.camera_rotation, 4)) {
        return false;
    }
    ArPlane found;
    if (pushed.floor_found) {
        // An outline needs at least three points to enclose an area; they are read as x, y pairs.
        if (!Finite(pushed.floor_position, 3) || !Finite(pushed.floor_rotation, 4) ||
            pushed.floor_outline_points < 3 || !pushed.floor_outline ||
            !Finite(pushed.floor_outline, static_cast<int>(std::min<std::size_t>(
                                              pushed.floor_outline_points * 2, 1u << 20)))) {
            return false;
        }
        found.pose.position = {pushed.floor_position[0], pushed.floor_position[1],
                               pushed.floor_position[2]};
        found.pose.rotation = Rotation(pushed.floor_rotation);
        for (std::size_t i = 0; i < pushed.floor_outline_points; ++i) {
            found.boundary.push_back(
                {pushed.floor_outline[2 * i], pushed.floor_outline[2 * i + 1]});
        }
    }
    tracking = pushed.tracking != 0;
    pose.position = {pushed.camera_position[0], pushed.camera_position[1],
                     pushed.camera_position[2]};
    pose.rotation = Rotation(pushed.camera_rotation);
    // A frame without a floor leaves the floor found earlier in place.
    if (pushed.floor_found) {
        // The floor keeps its identity while the host refines it.
        found.id = floorFound ? floor.id : NewTrackableId();
        floor = std::move(found);
        floorFound = true;
    }
    ++frame;
    return true;
}
