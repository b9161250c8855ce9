#include "platform/devices/desktop/DevicePresets.h"

#include <array>

namespace {

// Safe areas as these phones report them upright: a camera hole sits in the status bar's
// height, a notch takes 47 points and the home indicator 34 points of an iPhone, an older
// iPad's status bar 20 points.
constexpr std::array kPresets = {
    DevicePreset{
        "android-hd", "16:9 Android phone, 720 x 1280", 720, 1280, {}, 2.0f, RunPlatform::Android},
    DevicePreset{"android-fhd",
                 "16:9 Android phone, 1080 x 1920",
                 1080,
                 1920,
                 {},
                 3.0f,
                 RunPlatform::Android},
    DevicePreset{"android-20x9",
                 "20:9 Android phone with a camera hole, 1080 x 2400",
                 1080,
                 2400,
                 {.left = 0, .top = 96, .right = 0, .bottom = 0},
                 2.625f,
                 RunPlatform::Android},
    DevicePreset{"android-20x9-qhd",
                 "20:9 Android phone with a camera hole, 1440 x 3200",
                 1440,
                 3200,
                 {.left = 0, .top = 128, .right = 0, .bottom = 0},
                 3.5f,
                 RunPlatform::Android},
    DevicePreset{"iphone-notch",
                 "19.5:9 iPhone with a notch and a home indicator, 1170 x 2532",
                 1170,
                 2532,
                 {.left = 0, .top = 141, .right = 0, .bottom = 102},
                 3.0f,
                 RunPlatform::IOS},
    DevicePreset{"ipad",
                 "4:3 iPad, 1536 x 2048",
                 1536,
                 2048,
                 {.left = 0, .top = 40, .right = 0, .bottom = 0},
                 2.0f,
                 RunPlatform::IOS},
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

void ApplyDevicePreset(const DevicePreset& preset, Engine& engine) {
    engine.SetScreenSize(preset.width, preset.height);
    engine.SetSafeInsets(preset.safeArea);
    engine.SetScreenDensity(preset.density);
    engine.SetPlatform(preset.platform);
}
