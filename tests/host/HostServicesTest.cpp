// The phone's services through the C interface's callback tables: the scenes reach the host's
// cameras, share sheet and AR session exactly as they reach the desktop's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <filesystem>
#include <glm/vec2.hpp>
#include <optional>

#include "host/HostTestSupport.h"
#include "platform/engine/Engine.h"
#include "platform/engine/RunContext.h"
#include "platform/input/Input.h"
#include "platform/render/Texture.h"

namespace {

// What the host's services were asked.
struct Phone {
    std::vector<std::string> started;
    std::vector<std::string> stopped;
    std::vector<std::string> shared;
    std::string sharedText;
    std::vector<int> sessions;
    int availability = KLO_AR_READY;
};

const klo_camera_device kDevices[] = {{"Front Camera", 1, 640, 480}, {"Back Camera", 0, 640, 480}};

klo_camera_services Cameras(Phone& phone) {
    klo_camera_services table{};
    table.struct_size = sizeof table;
    table.user = &phone;
    table.devices = kDevices;
    table.device_count = 2;
    table.start = [](void* user, const char* device, int32_t, int32_t) {
        static_cast<Phone*>(user)->started.emplace_back(device);
    };
    table.stop = [](void* user, const char* device) {
        static_cast<Phone*>(user)->stopped.emplace_back(device);
    };
    table.has_permission = [](void*) -> int32_t { return 1; };
    table.request_permission = [](void*) {};
    return table;
}

klo_share_services Share(Phone& phone) {
    klo_share_services table{};
    table.struct_size = sizeof table;
    table.user = &phone;
    table.share = [](void* user, const char* const* files, const char* const*, size_t count,
                     const char*, const char* text) -> int32_t {
        auto& p = *static_cast<Phone*>(user);
        for (size_t i = 0; i < count; ++i) {
            p.shared.emplace_back(files[i]);
        }
        p.sharedText = text ? text : "";
        return 1;
    };
    return table;
}

klo_ar_services Ar(Phone& phone) {
    klo_ar_services table{};
    table.struct_size = sizeof table;
    table.user = &phone;
    table.availability = [](void* user) -> int32_t {
        return static_cast<Phone*>(user)->availability;
    };
    table.session = [](void* user, int32_t enabled) {
        static_cast<Phone*>(user)->sessions.push_back(enabled);
    };
    return table;
}

// A square picture of four colours (red, green / blue, white from the top left), so that a
// turn changes where each colour lies and not the framing.
constexpr int kSquare = 480;
const Rgba kQuarters[2][2] = {{{230, 30, 30, 255}, {30, 200, 40, 255}},
                              {{30, 40, 220, 255}, {240, 240, 240, 255}}};

Texture Quarters() {
    Texture picture(kSquare, kSquare);
    for (int y = 0; y < kSquare; ++y) {
        for (int x = 0; x < kSquare; ++x) {
            picture.SetPixel(x, y, kQuarters[y * 2 / kSquare][x * 2 / kSquare]);
        }
    }
    return picture;
}

// As a camera delivers `upright` with that rotation: turned `rotation` degrees
// counter-clockwise, and upside down when `mirrored` (flipped back, and turned clockwise by the
// rotation, it is upright again).
Texture AsDelivered(const Texture& upright, int rotation, bool mirrored) {
    const int n = upright.Width();
    Texture out(n, n);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            int sx = x, sy = y;
            for (int turn = 0; turn < rotation / 90; ++turn) {
                const int tx = n - 1 - sy, ty = sx;  // where a quarter turn took this pixel from
                sx = tx, sy = ty;
            }
            out.SetPixel(x, y, upright.GetPixel(sx, sy));
        }
    }
    if (mirrored) {
        Texture flipped(n, n);
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                flipped.SetPixel(x, y, out.GetPixel(x, n - 1 - y));
            }
        }
        return flipped;
    }
    return out;
}

// A touch at an object's place on the screen, as the host passes a finger's.
void TapAt(HostedSystem& system, const std::string& path) {
    Engine* engine = RunContext::Current().RunningEngine();
    ASSERT_NE(engine, nullptr);
    SceneObject* object = engine->FindPath(path);
    ASSERT_TRUE(object && object->ActiveInHierarchy()) << path;
    const std::optional<glm::vec2> at = engine->Get<Input>()->VisibleCentre(*object);
    ASSERT_TRUE(at) << path << " is not on the screen";
    ASSERT_EQ(klo_touch(system.handle, 0, KLO_TOUCH_DOWN, at->x, at->y), KLO_OK);
    ASSERT_EQ(system.Steps(1), KLO_OK);
    ASSERT_EQ(klo_touch(system.handle, 0, KLO_TOUCH_UP, at->x, at->y), KLO_OK);
    ASSERT_EQ(system.Steps(1), KLO_OK);
}

bool Active(const std::string& path) {
    Engine* engine = RunContext::Current().RunningEngine();
    SceneObject* object = engine ? engine->FindPath(path) : nullptr;
    return object && object->ActiveInHierarchy();
}

bool Close(const Rgba& a, const Rgba& b) {
    return std::abs(a.r - b.r) <= 24 && std::abs(a.g - b.g) <= 24 && std::abs(a.b - b.b) <= 24;
}

}  // namespace

// The camera filters start the host's front camera; switched to the back one, they show the
// pictures the host pushes for it, upright whatever turn and mirroring the camera delivers them
// with; ending the system stops the camera. Bad pictures are refused.
TEST(HostServices, TheCameraScreenShowsThePicturesTheHostPushesUpright) {
    struct Case {
        int rotation;
        bool mirrored;
    };
    const Case cases[] = {{0, false}, {90, false}, {180, false}, {270, false},
                          {0, true},  {90, true},  {270, true}};
    const Texture upright = Quarters();
    for (const Case& c : cases) {
        SCOPED_TRACE("rotation " + std::to_string(c.rotation) + (c.mirrored ? ", mirrored" : ""));
        const TempFolder folder;
        Phone phone;
        const klo_camera_services cameras = Cameras(phone);
        klo_services services{};
        services.camera = &cameras;
        HostedSystem system;
        ASSERT_EQ(system.Launch(folder, services, "CamFilter"), KLO_OK);
        ASSERT_EQ(system.Steps(10), KLO_OK);
        TapAt(system, "Canvas/FrontCamtgl");  // from the front camera to the back one
        ASSERT_EQ(phone.started, (std::vector<std::string>{"Front Camera", "Back Camera"}));

        // Rows padded to a wider stride, as camera buffers often are.
        const Texture delivered = AsDelivered(upright, c.rotation, c.mirrored);
        const int stride = kSquare * 4 + 32;
        std::vector<std::uint8_t> rows(static_cast<std::size_t>(stride) * kSquare, 0);
        for (int y = 0; y < kSquare; ++y) {
            std::copy_n(delivered.Pixels().data() + static_cast<std::size_t>(y) * kSquare * 4,
                        kSquare * 4, rows.data() + static_cast<std::size_t>(y) * stride);
        }
        EXPECT_EQ(klo_push_camera_frame(system.handle, "Front Camera", rows.data(), kSquare,
                                        kSquare, stride, 0, 0),
                  KLO_ERROR_UNAVAILABLE);  // stopped
        EXPECT_EQ(klo_push_camera_frame(system.handle, "Back Camera", rows.data(), kSquare, kSquare,
                                        kSquare * 2, 0, 0),
                  KLO_ERROR_INVALID_ARGUMENT);  // a stride shorter than a row
        EXPECT_EQ(klo_push_camera_frame(system.handle, "Back Camera", rows.data(), kSquare, kSquare,
                                        stride, 45, 0),
                  KLO_ERROR_INVALID_ARGUMENT);
        for (int i = 0; i < 5; ++i) {
            ASSERT_EQ(klo_push_camera_frame(system.handle, "Back Camera", rows.data(), kSquare,
                                            kSquare, stride, c.rotation, c.mirrored ? 1 : 0),
                      KLO_OK);
            ASSERT_EQ(system.Steps(1), KLO_OK);
        }
        const Texture frame = ReadFrame(system.handle);
        ASSERT_FALSE(frame.Empty());
        KeepPicture(frame, "host-camera-" + std::to_string(c.rotation) +
                               (c.mirrored ? "-mirrored" : "") + ".png");
        // The square fills the screen's height, centred: a point a quarter in from each side of
        // the screen lies in the quarter of its colour.
        const int w = frame.Width(), h = frame.Height();
        for (int qy = 0; qy < 2; ++qy) {
            for (int qx = 0; qx < 2; ++qx) {
                const Rgba seen = frame.GetPixel(w / 4 + qx * w / 2, h / 3 + qy * h / 3);
                EXPECT_TRUE(Close(seen, kQuarters[qy][qx]))
                    << "quarter " << qx << ", " << qy << ": saw " << int(seen.r) << ", "
                    << int(seen.g) << ", " << int(seen.b);
            }
        }
        ASSERT_EQ(klo_destroy(&system.handle), KLO_OK);
        EXPECT_EQ(phone.stopped, (std::vector<std::string>{"Front Camera", "Back Camera"}))
            << "the camera kept running after the system ended";
    }
}

// The host message that shares a file reaches the host's share sheet with the file.
TEST(HostServices, AShareGoesToTheHostsShareSheet) {
    const TempFolder folder;
    Phone phone;
    const klo_share_services share = Share(phone);
    klo_services services{};
    services.share = &share;
    HostedSystem system;
    ASSERT_EQ(system.Launch(folder, services, "CamFilter"), KLO_OK);
    ASSERT_EQ(system.Steps(3), KLO_OK);
    const std::string file = (folder.path / "photo.png").string();
    ASSERT_EQ(klo_send_message(system.handle, "NativeSharingTest", "ShareImage", file.c_str()),
              KLO_OK);
    ASSERT_EQ(system.Steps(2), KLO_OK);
    ASSERT_EQ(phone.shared, std::vector<std::string>{file});
    EXPECT_NE(phone.sharedText.find("#KLO"), std::string::npos) << phone.sharedText;
}

// The mini-game asks the host's AR framework and switches its session on; the host's tracking
// frames are taken, bad ones refused.
TEST(HostServices, TheMiniGameRunsTheHostsArSession) {
    const TempFolder folder;
    Phone phone;
    const klo_ar_services ar = Ar(phone);
    klo_services services{};
    services.ar = &ar;
    HostedSystem system;
    ASSERT_EQ(system.Launch(folder, services, "MiniGame"), KLO_OK);
    ASSERT_EQ(system.Steps(30), KLO_OK);
    ASSERT_FALSE(phone.sessions.empty()) << "no AR session was asked for";
    EXPECT_EQ(phone.sessions.front(), 1);

    const float outline[] = {-2, -2, 2, -2, 2, 2, -2, 2};
    klo_ar_frame frame{};
    frame.struct_size = sizeof frame;
    frame.tracking = 1;
    frame.camera_position[1] = 1.4f;
    frame.camera_rotation[0] = 1;
    frame.floor_found = 1;
    frame.floor_rotation[0] = 1;
    frame.floor_outline = outline;
    frame.floor_outline_points = 4;
    EXPECT_EQ(klo_push_ar_frame(system.handle, &frame), KLO_OK);
    klo_ar_frame bad = frame;
    bad.camera_position[0] = std::nanf("");
    EXPECT_EQ(klo_push_ar_frame(system.handle, &bad), KLO_ERROR_INVALID_ARGUMENT);
    bad = frame;
    bad.floor_outline_points = 2;
    EXPECT_EQ(klo_push_ar_frame(system.handle, &bad), KLO_ERROR_INVALID_ARGUMENT);
    bad = frame;
    bad.struct_size = 4;
    EXPECT_EQ(klo_push_ar_frame(system.handle, &bad), KLO_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(system.Steps(10), KLO_OK);
}

// A host whose AR framework is not supported gets no session asked for.
TEST(HostServices, WithoutArSupportNoSessionIsAskedFor) {
    const TempFolder folder;
    Phone phone;
    phone.availability = KLO_AR_UNSUPPORTED;
    const klo_ar_services ar = Ar(phone);
    klo_services services{};
    services.ar = &ar;
    HostedSystem system;
    ASSERT_EQ(system.Launch(folder, services, "MiniGame"), KLO_OK);
    ASSERT_EQ(system.Steps(30), KLO_OK);
    EXPECT_TRUE(phone.sessions.empty() || phone.sessions.back() == 0);
}

namespace {

// What the host's gallery was asked to save.
struct Saved {
    std::string album;
    std::string file;
    std::vector<std::uint8_t> bytes;
    int saves = 0;
};

klo_gallery_services Gallery(Saved& saved) {
    klo_gallery_services table{};
    table.struct_size = sizeof table;
    table.user = &saved;
    table.save = [](void* user, const char* album, const char* file, const uint8_t* bytes,
                    size_t size) -> int32_t {
        auto& s = *static_cast<Saved*>(user);
        s.album = album;
        s.file = file;
        s.bytes.assign(bytes, bytes + size);
        ++s.saves;
        return KLO_GALLERY_GRANTED;
    };
    table.pick = [](void*, const char*, const char*) -> int32_t { return KLO_GALLERY_DENIED; };
    table.permission = [](void*) -> int32_t { return KLO_GALLERY_GRANTED; };
    table.open_settings = [](void*) {};
    return table;
}

}  // namespace

// A photo taken with the volume key and saved from its review reaches the host's gallery as a
// JPEG of the screen's size, and the host's answer shows the saved note; without a gallery
// table the desktop's gallery stores it in the pictures folder.
TEST(HostServices, ASavedPhotoGoesToTheHostsGalleryOrTheDesktopsWithoutATable) {
    for (const bool hostTable : {true, false}) {
        SCOPED_TRACE(hostTable ? "the host's gallery" : "no gallery table");
        const TempFolder folder;
        Saved saved;
        const klo_gallery_services gallery = Gallery(saved);
        klo_services services{};
        services.gallery = hostTable ? &gallery : nullptr;
        HostedSystem system;
        ASSERT_EQ(system.Launch(folder, services, "CamFilter"), KLO_OK);
        ASSERT_EQ(system.Steps(30), KLO_OK);
        ASSERT_EQ(klo_send_message(system.handle, "VolumeButtonHandler", "VolumeChanged", "1"),
                  KLO_OK);
        ASSERT_EQ(system.Steps(30), KLO_OK);
        ASSERT_TRUE(Active("Canvas/ImageReview")) << "no photo under review";
        TapAt(system, "Canvas/ImageReview/SaveButton");
        ASSERT_EQ(system.Steps(5), KLO_OK);
        if (hostTable) {
            ASSERT_EQ(saved.saves, 1);
            EXPECT_EQ(saved.album, "KLO");
            EXPECT_EQ(saved.file.rfind("IMG", 0), 0u) << saved.file;
            EXPECT_TRUE(saved.file.ends_with(".jpg")) << saved.file;
            auto photo = DecodeImage(saved.bytes);
            ASSERT_TRUE(photo.Ok()) << photo.Error();
            EXPECT_EQ((*photo)->Width(), HostConfig(folder).screen_width);
            EXPECT_EQ((*photo)->Height(), HostConfig(folder).screen_height);
            EXPECT_FALSE(Active("Canvas/ImageReview/SavingPopUp")) << "saved before the answer";
            const std::string where = (folder.path / "gallery" / saved.file).string();
            EXPECT_EQ(klo_gallery_saved(system.handle, where.c_str(), nullptr), KLO_OK);
            EXPECT_EQ(klo_gallery_saved(system.handle, where.c_str(), nullptr),
                      KLO_ERROR_OUT_OF_ORDER);  // no second save waits
            ASSERT_EQ(system.Steps(2), KLO_OK);
            EXPECT_TRUE(Active("Canvas/ImageReview/SavingPopUp")) << "no saved note";
        } else {
            EXPECT_EQ(saved.saves, 0);
            EXPECT_EQ(klo_gallery_saved(system.handle, "/x.jpg", nullptr),
                      KLO_ERROR_OUT_OF_ORDER);  // the desktop's gallery answers itself
            std::size_t photos = 0;
            for (const auto& entry :
                 std::filesystem::directory_iterator(folder.path / "pictures" / "KLO")) {
                photos += entry.path().extension() == ".jpg";
            }
            EXPECT_EQ(photos, 1u);
        }
    }
}
