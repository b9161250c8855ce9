// What the tests of the C interface share: a configuration with the run's folders in a fresh
// temporary folder, a system that ends with the test, and its frame as a picture.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "host/klo_host.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/Texture.h"
#include "support/TempFolder.h"

// A 270 x 480 Android screen on the virtual clock; nothing answers at the backend's address,
// so a scene that loads from it fails at once.
inline klo_config HostConfig(const TempFolder& folder) {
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
    config.base_url = "http://127.0.0.1:9/";
    return config;
}

// Owns the system for a test; destroyed even when an assertion ends the test early.
struct HostedSystem {
    klo_system* handle = nullptr;
    ~HostedSystem() {
        if (handle) {
            klo_destroy(&handle);
        }
    }
    // Creates the system in `folder`'s run with `services` and launches `scene`.
    klo_result Launch(const TempFolder& folder, klo_services services, const char* scene) {
        services.struct_size = sizeof services;
        const klo_config config = HostConfig(folder);
        const klo_result created = klo_create(&config, &services, &handle);
        return created != KLO_OK ? created : klo_launch_scene(handle, scene, nullptr, 0);
    }
    klo_result Steps(int count) {
        klo_result result = KLO_OK;
        for (int i = 0; i < count && result == KLO_OK; ++i) {
            result = klo_step(handle);
        }
        return result;
    }
};

// The frame through klo_read_frame (empty when it fails).
inline Texture ReadFrame(klo_system* system) {
    int32_t width = 0;
    int32_t height = 0;
    if (klo_frame_size(system, &width, &height) != KLO_OK) {
        return Texture();
    }
    Texture frame(width, height);
    const klo_result read = klo_read_frame(system, frame.Pixels().data(), frame.Pixels().size());
    EXPECT_EQ(read, KLO_OK) << klo_result_name(read);
    return read == KLO_OK ? frame : Texture();
}

// Keeps `picture` as `name` (a PNG in the build tree) to look at.
inline void KeepPicture(const Texture& picture, const std::string& name) {
    const std::vector<std::uint8_t> png = EncodePng(picture);
    std::ofstream(std::string(KLO_BINARY_DIR) + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}
