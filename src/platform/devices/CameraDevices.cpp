/*
 * Guards a feed's start and stop so that repeated calls do nothing, and creates the one texture
 * that the feed keeps.
 */
#include "platform/devices/CameraDevices.h"

std::string_view CameraKindName(CameraKind kind) {
    switch (kind) {
        case CameraKind::WideAngle:
            return "wide-angle";
        case CameraKind::Telephoto:
            return "telephoto";
        case CameraKind::UltraWide:
            return "ultra-wide";
    }
    return "unknown";
}

// ---- CameraFeed ----

CameraFeed::CameraFeed(std::string name, int width, int height)
    : deviceName(std::move(name)),
      requestedWidth(width),
      requestedHeight(height),
      texture(std::make_shared<Texture>(kPlaceholderSize, kPlaceholderSize, Rgba{0, 0, 0, 255})) {
    texture->name = deviceName;
}

void CameraFeed::Start() {
    if (playing) {
        return;
    }
    // Set before the hook runs, so OnStart already sees IsPlaying as true; Stop likewise clears it
    // before OnStop.
    playing = true;
    OnStart();
}

void CameraFeed::Stop() {
    if (!playing) {
        return;
    }
    playing = false;
    OnStop();
}
