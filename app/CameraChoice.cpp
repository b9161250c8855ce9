#include "app/CameraChoice.h"

#include <sstream>

namespace {

// One side's source; "auto" takes the first webcam, if there is one.
CameraSource SourceFor(const std::string& text, const std::vector<gstcamera::Webcam>& webcams,
                       const char* side, std::vector<std::string>& notes) {
    if (text == "test") {
        return CameraSource::Bars();
    }
    if (text == "auto") {
        for (const auto& cam : webcams) {
            if (!cam.path.empty()) {
                return {CameraSource::Kind::Device, cam.path};
            }
        }
        notes.push_back(std::string("no webcam found for the ") + side +
                        " camera: showing a test camera (--cameras names another source)");
        return CameraSource::Bars();
    }
    if (text.rfind("/dev/", 0) == 0) {
        return {CameraSource::Kind::Device, text};
    }
    return {CameraSource::Kind::File, text};
}

}  // namespace

bool ParseCameraChoice(const std::string& text, CameraChoice& choice, std::string& error) {
    choice = CameraChoice{};
    choice.given = true;
    std::stringstream parts(text);
    std::string part;
    while (std::getline(parts, part, ',')) {
        const auto equals = part.find('=');
        const std::string side = part.substr(0, equals);
        const std::string source = equals == std::string::npos ? "" : part.substr(equals + 1);
        auto* slot = side == "front" ? &choice.front : side == "back" ? &choice.back : nullptr;
        if (!slot || source.empty() || slot->has_value()) {
            error = "--cameras " + text +
                    ": expected front=SRC,back=SRC (SRC: test, auto, a "
                    "device path or a video file; either side may be left out)";
            return false;
        }
        *slot = source;
    }
    if (!choice.front && !choice.back) {
        error = "--cameras " + text + ": names no camera";
        return false;
    }
    return true;
}

std::vector<DesktopCamera> ChooseCameras(const CameraChoice& choice, bool headless,
                                         std::vector<std::string>& notes) {
    const CameraSource bars = CameraSource::Bars();
    if (!choice.given) {
        if (!headless) {
            for (const auto& cam : gstcamera::ListWebcams()) {
                if (!cam.path.empty()) {
                    const CameraSource webcam{CameraSource::Kind::Device, cam.path};
                    return DesktopCameraDevices::CamerasFor(&webcam, &bars);
                }
            }
            notes.push_back(
                "no camera found: both cameras show test colour bars (--cameras names another "
                "source)");
        }
        return DesktopCameraDevices::CamerasFor(&bars, &bars);
    }
    std::vector<gstcamera::Webcam> webcams;
    if (choice.front == "auto" || choice.back == "auto") {
        webcams = gstcamera::ListWebcams();
    }
    std::optional<CameraSource> front;
    std::optional<CameraSource> back;
    if (choice.front) {
        front = SourceFor(*choice.front, webcams, "front", notes);
    }
    if (choice.back) {
        back = SourceFor(*choice.back, webcams, "back", notes);
    }
    return DesktopCameraDevices::CamerasFor(front ? &*front : nullptr, back ? &*back : nullptr);
}
