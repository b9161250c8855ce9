// The phone's services through the C interface's callback tables: the scenes reach the host's
// cameras, share sheet and AR session exactly as they reach the desktop's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "host/klo_host.h"
#include "platform/render/ImageCodec.h"
#include "support/TempFolder.h"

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

klo_config Config(const TempFolder& folder) {
    klo_config config;
    klo_config_init(&config);
    config.platform = KLO_PLATFORM_ANDROID;
    config.clock = KLO_CLOCK_VIRTUAL;
    config.screen_width = 270;
    config.screen_height = 480;
    const std::string base = folder.path.string();
    static std::string cache, data, pictures;
    cache = base + "/cache/cache";
    data = base + "/data";
    pictures = base + "/pictures";
    config.cache_dir = cache.c_str();
    config.data_dir = data.c_str();
    config.pictures_dir = pictures.c_str();
    config.base_url = "http://127.0.0.1:9/";  // nothing answers: the catalogue fails at once
    return config;
}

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

// Owns the system for a test; destroyed even when an assertion ends the test early.
struct System {
    klo_system* handle = nullptr;
    ~System() {
        if (handle) {
            klo_destroy(&handle);
        }
    }
    klo_result Steps(int count) {
        klo_result result = KLO_OK;
        for (int i = 0; i < count && result == KLO_OK; ++i) {
            result = klo_step(handle);
        }
        return result;
    }
};

// Reads the frame and keeps it as `keep` (a PNG in the build tree) to look at.
void KeepFrame(klo_system* system, const std::string& keep) {
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_EQ(klo_frame_size(system, &width, &height), KLO_OK);
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(width) * height * 4);
    ASSERT_EQ(klo_read_frame(system, frame.data(), frame.size()), KLO_OK);
    const std::vector<std::uint8_t> png = EncodePng(Texture(width, height, frame));
    std::ofstream(std::string(KLO_BINARY_DIR) + "/" + keep, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

}  // namespace

// The camera filters start one of the host's cameras and take the pictures the host pushes for
// it; ending the system stops the camera.
TEST(HostServices, TheCameraScreenShowsThePicturesTheHostPushes) {
    const TempFolder folder;
    Phone phone;
    const klo_camera_services cameras = Cameras(phone);
    klo_services services{};
    services.struct_size = sizeof services;
    services.camera = &cameras;
    const klo_config config = Config(folder);
    System system;
    ASSERT_EQ(klo_create(&config, &services, &system.handle), KLO_OK);
    ASSERT_EQ(klo_launch_scene(system.handle, "CamFilter", nullptr, 0), KLO_OK);
    ASSERT_EQ(system.Steps(10), KLO_OK);
    ASSERT_FALSE(phone.started.empty());
    const std::string device = phone.started.back();
    EXPECT_TRUE(device == "Back Camera" || device == "Front Camera") << device;

    // A plain orange picture, rows padded to a wider stride, turned and mirrored as a phone's
    // front camera delivers it.
    const int width = 640;
    const int height = 480;
    const int stride = width * 4 + 16;
    std::vector<std::uint8_t> picture(static_cast<std::size_t>(stride) * height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &picture[static_cast<std::size_t>(y) * stride + x * 4];
            p[0] = 230, p[1] = 120, p[2] = 20, p[3] = 255;
        }
    }
    EXPECT_EQ(klo_push_camera_frame(system.handle, "No Such Camera", picture.data(), width, height,
                                    stride, 0, 0),
              KLO_ERROR_UNAVAILABLE);
    EXPECT_EQ(klo_push_camera_frame(system.handle, device.c_str(), picture.data(), width, height,
                                    width * 2, 0, 0),
              KLO_ERROR_INVALID_ARGUMENT);  // a stride shorter than a row
    EXPECT_EQ(klo_push_camera_frame(system.handle, device.c_str(), picture.data(), width, height,
                                    stride, 45, 0),
              KLO_ERROR_INVALID_ARGUMENT);
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(klo_push_camera_frame(system.handle, device.c_str(), picture.data(), width,
                                        height, stride, 270, 1),
                  KLO_OK);
        ASSERT_EQ(system.Steps(1), KLO_OK);
    }
    KeepFrame(system.handle, "host-camera-frame.png");

    ASSERT_EQ(klo_destroy(&system.handle), KLO_OK);
    EXPECT_FALSE(phone.stopped.empty()) << "the camera kept running after the system ended";
}

// The host message that shares a file reaches the host's share sheet with the file.
TEST(HostServices, AShareGoesToTheHostsShareSheet) {
    const TempFolder folder;
    Phone phone;
    const klo_share_services share = Share(phone);
    klo_services services{};
    services.struct_size = sizeof services;
    services.share = &share;
    const klo_config config = Config(folder);
    System system;
    ASSERT_EQ(klo_create(&config, &services, &system.handle), KLO_OK);
    ASSERT_EQ(klo_launch_scene(system.handle, "CamFilter", nullptr, 0), KLO_OK);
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
    services.struct_size = sizeof services;
    services.ar = &ar;
    const klo_config config = Config(folder);
    System system;
    ASSERT_EQ(klo_create(&config, &services, &system.handle), KLO_OK);
    ASSERT_EQ(klo_launch_scene(system.handle, "MiniGame", nullptr, 0), KLO_OK);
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
    services.struct_size = sizeof services;
    services.ar = &ar;
    const klo_config config = Config(folder);
    System system;
    ASSERT_EQ(klo_create(&config, &services, &system.handle), KLO_OK);
    ASSERT_EQ(klo_launch_scene(system.handle, "MiniGame", nullptr, 0), KLO_OK);
    ASSERT_EQ(system.Steps(30), KLO_OK);
    EXPECT_TRUE(phone.sessions.empty() || phone.sessions.back() == 0);
}
