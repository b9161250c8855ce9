#include "platform/devices/desktop/DesktopCameraDevices.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace {

int ClampSide(int side) {
    return std::clamp(side, 1, DesktopCameraDevices::kMaxSide);
}

bool Usable(const CameraResolution& r) {
    return r.width > 0 && r.height > 0;
}

// A stable colour per device name, so each camera's picture is recognisable.
Rgba NameColour(const std::string& name) {
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : name) {
        hash = (hash ^ c) * 16777619u;
    }
    const float hue = static_cast<float>(hash % 360u) / 60.0f;
    const float s = 0.8f;
    const float v = 0.95f;
    const float c = v * s;
    const float x = c * (1 - std::abs(std::fmod(hue, 2.0f) - 1));
    float r = 0, g = 0, b = 0;
    switch (static_cast<int>(hue)) {
        case 0:
            r = c, g = x;
            break;
        case 1:
            r = x, g = c;
            break;
        case 2:
            g = c, b = x;
            break;
        case 3:
            g = x, b = c;
            break;
        case 4:
            r = x, b = c;
            break;
        default:
            r = c, b = x;
            break;
    }
    const float m = v - c;
    auto byte = [m](float f) { return static_cast<std::uint8_t>(std::lround((f + m) * 255)); };
    return Rgba{byte(r), byte(g), byte(b), 255};
}

// The still part of a test frame: the device's colour brightening from left to right and
// darkening towards the bottom.
void DrawBase(Texture& into, const std::string& deviceName) {
    const int w = into.Width();
    const int h = into.Height();
    const Rgba tint = NameColour(deviceName);
    auto& px = into.Pixels();
    for (int y = 0; y < h; ++y) {
        const float down =
            1.0f - 0.4f * static_cast<float>(y) / static_cast<float>(std::max(1, h - 1));
        std::uint8_t* row = px.data() + static_cast<std::size_t>(y) * w * 4;
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = row + static_cast<std::size_t>(x) * 4;
            const float across =
                0.3f + 0.7f * static_cast<float>(x) / static_cast<float>(std::max(1, w - 1));
            const float f = across * down;
            p[0] = static_cast<std::uint8_t>(tint.r * f);
            p[1] = static_cast<std::uint8_t>(tint.g * f);
            p[2] = static_cast<std::uint8_t>(tint.b * f);
            p[3] = 255;
        }
    }
}

// The moving part: a white bar that crosses the picture from left to right every two seconds,
// under a black square in the top-left corner that shows which way the picture is turned or
// mirrored.
void DrawMoving(Texture& into, std::uint64_t frameIndex, double framesPerSecond) {
    const int w = into.Width();
    const int h = into.Height();
    const int barWidth = std::max(2, w / 20);
    const double period = std::max(1.0, 2.0 * framesPerSecond);
    const double phase = std::fmod(static_cast<double>(frameIndex), period) / period;
    const int left = static_cast<int>(phase * w);
    auto& px = into.Pixels();
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = px.data() + static_cast<std::size_t>(y) * w * 4;
        for (int x = left; x < std::min(w, left + barWidth); ++x) {
            std::memset(row + static_cast<std::size_t>(x) * 4, 255, 4);
        }
    }
    const int marker = std::max(2, std::min(w, h) / 8);
    for (int y = 0; y < std::min(h, marker); ++y) {
        std::uint8_t* row = px.data() + static_cast<std::size_t>(y) * w * 4;
        for (int x = 0; x < std::min(w, marker); ++x) {
            std::uint8_t* p = row + static_cast<std::size_t>(x) * 4;
            p[0] = p[1] = p[2] = 0;
            p[3] = 255;
        }
    }
}

// A 2 x 2 integer matrix, row by row: the turns and flips of a picture.
struct Turn {
    int a, b, c, d;
    Turn operator*(const Turn& o) const {
        return {a * o.a + b * o.c, a * o.b + b * o.d, c * o.a + d * o.c, c * o.b + d * o.d};
    }
    bool operator==(const Turn&) const = default;
};

// Turned counter-clockwise by `degrees` (a multiple of 90), y pointing up.
Turn Rotation(int degrees) {
    const int quarter = ((degrees / 90) % 4 + 4) % 4;
    static constexpr Turn kQuarters[] = {
        {1, 0, 0, 1}, {0, -1, 1, 0}, {-1, 0, 0, -1}, {0, 1, -1, 0}};
    return kQuarters[quarter];
}

}  // namespace

// ---- the desktop's feeds ----

class DesktopCameraDevices::Feed final : public CameraFeed {
public:
    Feed(const DesktopCamera& camera, int width, int height, CameraResolution theDeliver,
         bool theRealTime)
        : CameraFeed(camera.device.name, width, height),
          framesPerSecond(camera.framesPerSecond > 0 ? camera.framesPerSecond : 30),
          firstFrameDelay(std::max(0.0, camera.firstFrameDelay)),
          deliver(theDeliver),
          source(camera.source),
          front(camera.device.isFrontFacing),
          side(front ? "front" : "back"),
          realTime(theRealTime) {
        SetOrientation(camera.rotationAngle, camera.verticallyMirrored);
    }

    // At the start of a frame: a new picture when the camera's frame interval has passed (on a
    // real clock a GStreamer source delivers whatever it has).
    void Advance(double now, bool permitted) {
        if (!IsPlaying() || !permitted) {
            return;
        }
        if (!started) {
            started = true;
            startTime = now;
        }
        if (now - startTime < firstFrameDelay) {
            return;
        }
        if (source.kind != CameraSource::Kind::Pattern) {
            AdvanceStream(now);
            return;
        }
        const double interval = 1.0 / framesPerSecond;
        if (delivered && now - lastFrame < interval - 1e-6) {
            return;
        }
        Texture& picture = Picture();
        if (base.empty()) {
            picture.Resize(deliver.width, deliver.height);
            DrawBase(picture, DeviceName());
            base = picture.Pixels();
        } else {
            std::memcpy(picture.Pixels().data(), base.data(), base.size());
        }
        DrawMoving(picture, FrameCount(), framesPerSecond);
        delivered = true;
        lastFrame = now;
        FrameDelivered();
    }

    // Frames from the source since the feed was made.
    std::uint64_t SourceFrames() const { return stream ? stream->FramesArrived() : FrameCount(); }

protected:
    void OnStart() override {
        started = false;
        if (source.kind != CameraSource::Kind::Pattern) {
            OpenStream();
        }
    }
    // A stopped camera lets go of its working memory and its device; the last picture stays in
    // the texture.
    void OnStop() override {
        base.clear();
        base.shrink_to_fit();
        if (stream) {
            stream->Pause();
        }
    }

private:
    void OpenStream() {
        if (failed) {
            return;
        }
        if (!stream) {
            std::string whyNot;
            const gstcamera::FrameLayout layout{
                FlipMethod(front, RotationAngle(), VerticallyMirrored())};
            stream = gstcamera::Pipeline::Open(DeviceName(), source, deliver.width, deliver.height,
                                               realTime, whyNot, layout);
            if (!stream) {
                Fail("is not available: " + whyNot);
                return;
            }
        }
        std::string whyNot;
        if (!stream->Play(whyNot)) {
            Fail("is not available: " + whyNot);
        }
    }

    void AdvanceStream(double now) {
        if (!stream || failed) {
            return;
        }
        for (const std::string& problem : stream->TakeProblems()) {
            Fail(Stopped(problem));
            return;
        }
        if (!realTime) {
            // One frame per frame period of the engine's clock, the same frames every run.
            const double interval = 1.0 / framesPerSecond;
            if (delivered && now - lastFrame < interval - 1e-6) {
                return;
            }
        }
        if (stream->TakeFrame(Picture(), kVirtualWaitMs)) {
            delivered = true;
            lastFrame = now;
            FrameDelivered();
        } else if (!realTime) {
            for (const std::string& problem : stream->TakeProblems()) {
                Fail(Stopped(problem));
                return;
            }
        }
    }

    // A source that never showed a picture is not available; one that did has stopped.
    std::string Stopped(const std::string& problem) const {
        return (delivered ? "stopped: " : "is not available: ") + problem;
    }

    // One line naming the reason and what to do; the feed keeps its last picture and the
    // screen goes on.
    void Fail(const std::string& what) {
        failed = true;
        SetFailed();
        Log::Warning(
            "camera \"" + DeviceName() + "\" " + what + " (--cameras " + side +
            "=SRC picks another source: test, auto, a device path, a video file or a picture)");
        if (stream) {
            stream->Pause();
        }
    }

    // How long a frame on a virtual clock may wait for its picture from GStreamer.
    static constexpr int kVirtualWaitMs = 2000;

    double framesPerSecond;
    double firstFrameDelay;
    CameraResolution deliver;
    CameraSource source;
    bool front;
    const char* side;
    bool realTime;
    std::unique_ptr<gstcamera::Pipeline> stream;
    bool failed = false;
    std::vector<std::uint8_t> base;
    bool started = false;
    bool delivered = false;
    double startTime = 0;
    double lastFrame = 0;
};

// ---- DesktopCameraDevices ----

DesktopCameraDevices::DesktopCameraDevices(Engine& e) : engine(e), cameras(DefaultCameras()) {
    engine.Provide<CameraDevices>(this);
    hook = engine.AddFrameStartHook([this] { AdvanceFeeds(); });
}

DesktopCameraDevices::~DesktopCameraDevices() {
    hook.Reset();
    if (engine.Get<CameraDevices>() == this) {
        engine.Provide<CameraDevices>(nullptr);
    }
}

std::vector<DesktopCamera> DesktopCameraDevices::DefaultCameras() {
    // As a phone held upright reports them: landscape pictures a quarter turn away from the
    // screen, the back camera's one way and the front camera's the other.
    DesktopCamera front;
    front.device = {"Front Camera", true, CameraKind::WideAngle, {{640, 480}, {1280, 720}}};
    front.rotationAngle = 270;
    front.verticallyMirrored = true;
    DesktopCamera back;
    back.device = {"Back Camera", false, CameraKind::WideAngle, {{640, 480}, {1280, 720}}};
    back.rotationAngle = 90;
    return {front, back};
}

PhoneCameras PhoneCameras::Android() {
    // Camera services list their sizes largest first; the sensors are landscape.
    const std::vector<CameraResolution> sizes{{1920, 1080}, {1280, 720}, {640, 480}};
    return {{270, true, sizes}, {90, false, sizes}};
}

std::vector<DesktopCamera> DesktopCameraDevices::CamerasFor(const CameraSource* front,
                                                            const CameraSource* back,
                                                            const PhoneCameras& phone) {
    std::vector<DesktopCamera> out;
    auto add = [&](const CameraSource* source, const PhoneCamera& report, bool isFront) {
        if (!source || source->kind == CameraSource::Kind::Pattern) {
            return;
        }
        DesktopCamera c;
        c.device = {isFront ? "Front Camera" : "Back Camera", isFront, CameraKind::WideAngle,
                    report.resolutions};
        c.rotationAngle = report.rotationAngle;
        c.verticallyMirrored = report.verticallyMirrored;
        c.source = *source;
        out.push_back(std::move(c));
    };
    add(front, phone.front, true);
    add(back, phone.back, false);
    return out;
}

const char* DesktopCameraDevices::FlipMethod(bool front, int rotationAngle, bool mirrored) {
    if (rotationAngle % 90 != 0) {
        return "none";
    }
    // The camera screen shows a frame turned clockwise by the angle after scaling it by
    // (mirrored ? -1 : 1, -1) for a front camera and (1, mirrored ? -1 : 1) for a back one; a
    // front camera's view is to be the mirror image of what it sees. The frame is the upright
    // picture seen through that, with y pointing up: frame(p) = picture(shown * p).
    const int m = mirrored ? -1 : 1;
    const Turn scale = front ? Turn{m, 0, 0, -1} : Turn{1, 0, 0, m};
    const Turn mirror = front ? Turn{-1, 0, 0, 1} : Turn{1, 0, 0, 1};
    const Turn shown = mirror * Rotation(-rotationAngle) * scale;
    // GStreamer's pictures have y pointing down: output(p) = input(method * p).
    const Turn yDown = Turn{1, 0, 0, -1} * shown * Turn{1, 0, 0, -1};
    struct Method {
        Turn turn;
        const char* name;
    };
    static constexpr Method kMethods[] = {
        {{1, 0, 0, 1}, "none"},
        {{0, 1, -1, 0}, "clockwise"},
        {{-1, 0, 0, -1}, "rotate-180"},
        {{0, -1, 1, 0}, "counterclockwise"},
        {{-1, 0, 0, 1}, "horizontal-flip"},
        {{1, 0, 0, -1}, "vertical-flip"},
        {{0, 1, 1, 0}, "upper-left-diagonal"},
        {{0, -1, -1, 0}, "upper-right-diagonal"},
    };
    for (const Method& method : kMethods) {
        if (method.turn == yDown) {
            return method.name;
        }
    }
    return "none";
}

void DesktopCameraDevices::SetCameras(std::vector<DesktopCamera> list) {
    cameras = std::move(list);
}

std::vector<CameraDevice> DesktopCameraDevices::Devices() const {
    std::vector<CameraDevice> out;
    out.reserve(cameras.size());
    for (const auto& camera : cameras) {
        out.push_back(camera.device);
    }
    return out;
}

std::shared_ptr<CameraFeed> DesktopCameraDevices::CreateFeed(const std::string& deviceName,
                                                             int width, int height) {
    auto it = std::find_if(cameras.begin(), cameras.end(),
                           [&](const DesktopCamera& c) { return c.device.name == deviceName; });
    if (it == cameras.end()) {
        Log::Info("camera: no device named \"" + deviceName + "\"");
        return nullptr;
    }
    // As a phone does: the listed resolution nearest to the request, else the request itself.
    CameraResolution deliver{width, height};
    const CameraResolution* nearest = nullptr;
    long best = std::numeric_limits<long>::max();
    for (const auto& r : it->device.availableResolutions) {
        if (!Usable(r)) {
            continue;
        }
        const long distance = std::labs(static_cast<long>(r.width) - width) +
                              std::labs(static_cast<long>(r.height) - height);
        if (distance < best) {
            best = distance;
            nearest = &r;
        }
    }
    if (nearest) {
        deliver = *nearest;
    } else if (!Usable(deliver)) {
        deliver = kFallbackResolution;
    }
    deliver = {ClampSide(deliver.width), ClampSide(deliver.height)};
    auto feed = std::make_shared<Feed>(*it, width, height, deliver, realTimeFeeds);
    std::erase_if(feeds, [](const std::weak_ptr<Feed>& f) { return f.expired(); });
    feeds.push_back(feed);
    return feed;
}

bool DesktopCameraDevices::HasPermission(std::string_view permission) const {
    return permission == kCameraPermission && cameraPermissionGranted;
}

void DesktopCameraDevices::RequestPermission(std::string_view permission) {
    ++permissionRequests;
    if (permission == kCameraPermission && grantWhenAsked) {
        cameraPermissionGranted = true;
    }
}

std::size_t DesktopCameraDevices::LiveFeedCount() const {
    return static_cast<std::size_t>(std::count_if(
        feeds.begin(), feeds.end(), [](const std::weak_ptr<Feed>& f) { return !f.expired(); }));
}

DesktopCameraDevices::FrameTally DesktopCameraDevices::Frames() const {
    FrameTally tally;
    for (const std::weak_ptr<Feed>& f : feeds) {
        if (auto feed = f.lock()) {
            tally.delivered += feed->SourceFrames();
            tally.taken += feed->FrameCount();
        }
    }
    return tally;
}

std::size_t DesktopCameraDevices::PlayingFeedCount() const {
    return static_cast<std::size_t>(
        std::count_if(feeds.begin(), feeds.end(), [](const std::weak_ptr<Feed>& f) {
            auto feed = f.lock();
            return feed && feed->IsPlaying();
        }));
}

void DesktopCameraDevices::DrawTestFrame(Texture& into, const std::string& deviceName,
                                         std::uint64_t frameIndex, double framesPerSecond) {
    if (into.Empty()) {
        return;
    }
    DrawBase(into, deviceName);
    DrawMoving(into, frameIndex, framesPerSecond > 0 ? framesPerSecond : 30);
}

void DesktopCameraDevices::AdvanceFeeds() {
    const double now = engine.Time().realTime;
    const bool permitted = cameraPermissionGranted;
    std::erase_if(feeds, [](const std::weak_ptr<Feed>& f) { return f.expired(); });
    for (auto& weak : feeds) {
        if (auto feed = weak.lock()) {
            feed->Advance(now, permitted);
        }
    }
}
