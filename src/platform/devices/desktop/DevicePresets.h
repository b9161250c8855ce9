// The phones the desktop stands in for: each a plain record of what the system meets on that
// device (its screen in portrait, the safe area its platform reports, its density, its platform
// and how its camera service reports its cameras held upright), so that a run or a test can be
// one of them by name.
//
//   if (const DevicePreset* phone = FindDevicePreset("iphone-notch")) {
//       ApplyDevicePreset(*phone, engine);     // 1170 x 2532, notch and home indicator, iOS
//   }
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/devices/desktop/DesktopCameraDevices.h"
#include "platform/engine/Engine.h"

// One camera as the phone's camera service reports it, the phone held upright.
struct PresetCamera {
    int rotationAngle = 90;
    bool verticallyMirrored = false;
    std::span<const CameraResolution> resolutions;  // in the service's order
};

struct DevicePreset {
    std::string_view name;
    std::string_view description;
    int width = 0;  // pixels, held upright
    int height = 0;
    ScreenInsets safeArea;  // pixels in from each edge, held upright
    float density = 1;      // pixels per density-independent point
    RunPlatform platform = RunPlatform::Android;
    PresetCamera frontCamera;
    PresetCamera backCamera;
};

// Every preset, in the order `klo --device list` prints them.
std::span<const DevicePreset> DevicePresets();
const DevicePreset* FindDevicePreset(std::string_view name);
// The engine as that phone: screen size, safe area, density and platform.
void ApplyDevicePreset(const DevicePreset& preset, Engine& engine);
// Its cameras, for DesktopCameraDevices::CamerasFor.
PhoneCameras CamerasOf(const DevicePreset& preset);
// The phone a run on `platform` stands for without --device: a 16:9 Android phone, or the
// iPhone (also for the editor: Android's).
const DevicePreset& DefaultPresetFor(RunPlatform platform);
