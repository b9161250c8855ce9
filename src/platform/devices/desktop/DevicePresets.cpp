#include "platform/devices/desktop/DevicePresets.h"

#include <array>

namespace {

// Camera services list their sizes in their own order: Android's largest first, iOS's smallest
// first. The sensors are landscape, an iPad's 4:3.
constexpr CameraResolution kAndroidSizes[] = {{1920, 1080}, {1280, 720}, {640, 480}};
constexpr CameraResolution kAndroidHdSizes[] = {{1280, 720}, {640, 480}};
constexpr CameraResolution kIphoneSizes[] = {{640, 480}, {1280, 720}, {1920, 1080}};
constexpr CameraResolution kIpadSizes[] = {{640, 480}, {1280, 960}, {1920, 1440}};

// An Android phone's back sensor is a quarter turn one way, its front one the other way and
// mirrored; an iPhone's both turn the same way and both report mirrored pictures.
constexpr PresetCamera kAndroidFront{270, true, kAndroidSizes};
constexpr PresetCamera kAndroidBack{90, false, kAndroidSizes};
constexpr PresetCamera kAndroidHdFront{270, true, kAndroidHdSizes};
constexpr PresetCamera kAndroidHdBack{90, false, kAndroidHdSizes};
constexpr PresetCamera kIphoneFront{90, true, kIphoneSizes};
constexpr PresetCamera kIphoneBack{90, true, kIphoneSizes};
constexpr PresetCamera kIpadFront{90, true, kIpadSizes};
constexpr PresetCamera kIpadBack{90, true, kIpadSizes};

// Safe areas as these phones report them upright: a camera hole sits in the status bar's
// height, a notch takes 47 points and the home indicator 34 points of an iPhone, an older
// iPad's status bar 20 points.
constexpr std::array kPresets = {
    DevicePreset{"android-hd",
                 "16:9 Android phone, 720 x 1280",
                 720,
                 1280,
                 {},
                 2.0f,
                 RunPlatform::Android,
                 kAndroidHdFront,
                 kAndroidHdBack},
    DevicePreset{"android-fhd",
                 "16:9 Android phone, 1080 x 1920",
                 1080,
                 1920,
                 {},
                 3.0f,
                 RunPlatform::Android,
                 kAndroidFront,
                 kAndroidBack},
    DevicePreset{"android-20x9",
                 "20:9 Android phone with a camera hole, 1080 x 2400",
                 1080,
                 2400,
                 {.left = 0, .top = 96, .right = 0, .bottom = 0},
                 2.625f,
                 RunPlatform::Android,
                 kAndroidFront,
                 kAndroidBack},
    DevicePreset{"android-20x9-qhd",
                 "20:9 Android phone with a camera hole, 1440 x 3200",
                 1440,
                 3200,
                 {.left = 0, .top = 128, .right = 0, .bottom = 0},
                 3.5f,
                 RunPlatform::Android,
                 kAndroidFront,
                 kAndroidBack},
    DevicePreset{"iphone-notch",
                 "19.5:9 iPhone with a notch and a home indicator, 1170 x 2532",
                 1170,
                 2532,
                 {.left = 0, .top = 141, .right = 0, .bottom = 102},
                 3.0f,
                 RunPlatform::IOS,
                 kIphoneFront,
                 kIphoneBack},
    DevicePreset{"ipad",
                 "4:3 iPad, 1536 x 2048",
                 1536,
                 2048,
                 {.left = 0, .top = 40, .right = 0, .bottom = 0},
                 2.0f,
                 RunPlatform::IOS,
                 kIpadFront,
                 kIpadBack},
};

}  // namespace

std::span<const DevicePreset> DevicePresets() {
    return kPresets;
}

const DevicePreset* FindDevicePreset(std::string_view name) {
    for (const DevicePreset& preset : kPresets) {
        if (preset.name == name) {
            return &preset;
        }
    }
    return nullptr;
}

PhoneCameras CamerasOf(const DevicePreset& preset) {
    auto camera = [](const PresetCamera& c) {
        return PhoneCamera{
            c.rotationAngle, c.verticallyMirrored,
            std::vector<CameraResolution>(c.resolutions.begin(), c.resolutions.end())};
    };
    return {camera(preset.frontCamera), camera(preset.backCamera)};
}

const DevicePreset& DefaultPresetFor(RunPlatform platform) {
    return *FindDevicePreset(platform == RunPlatform::IOS ? "iphone-notch" : "android-fhd");
}

void ApplyDevicePreset(const DevicePreset& preset, Engine& engine) {
    engine.SetScreenSize(preset.width, preset.height);
    engine.SetSafeInsets(preset.safeArea);
    engine.SetScreenDensity(preset.density);
    engine.SetPlatform(preset.platform);
}
