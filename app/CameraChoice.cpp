/*
 * Turns the text of --cameras into the cameras of the run. ParseCameraChoice splits the text and
 * checks its form, keeping each SRC as plain text; ChooseCameras interprets that text later and
 * hands the sources to DesktopCameraDevices. Webcams are listed only when "auto" asks for one or
 * when a run with a window has no --cameras. Remarks for the user are collected in a list and not
 * printed here, so the caller decides where they go.
 */
#include "app/CameraChoice.h"

#include <utility>

namespace {

// One side's source; "auto" takes the first webcam, if there is one.
CameraSource SourceFor(const std::string& text, const std::vector<gstcamera::Webcam>& webcams,
                       const char* side, std::vector<std::string>& notes) {
    if (text == "test") {
        return CameraSource::Bars();
    }
    if (text == "auto") {
        for (const auto& cam : webcams) {
            // A webcam listed without a path gives nothing to open, so the search goes on to the
            // next one.
            if (!cam.path.empty()) {
                return {CameraSource::Kind::Device, cam.path};
            }
        }
        notes.push_back(std::string("no webcam found for the ") + side +
                        " camera: showing a test camera (--cameras names another source)");
        return CameraSource::Bars();
    }
    // rfind with position 0 tests the start of the text and nothing further along.
    if (text.rfind("/dev/", 0) == 0) {
        return {CameraSource::Kind::Device, text};
    }
    // Anything else counts as a file name and is not checked here: a mistyped "tset" becomes the
    // file "tset".
    return {CameraSource::Kind::File, text};
}

}  // namespace

namespace {

// The "SIDE=SRC" parts of a choice, split at the commas outside double quotes. A quoted SRC
// keeps its commas; in it \" is a quote and \\ a backslash. False for an unclosed quote or
// text after a closing quote.
bool SplitChoice(const std::string& text, std::vector<std::pair<std::string, std::string>>& parts) {
    std::size_t i = 0;
    for (;;) {
        const std::size_t equals = text.find('=', i);
        const std::size_t comma = text.find(',', i);
        // The next '=' must come before the next comma. In "front,back=test" the comma is at 5 and
        // the '=' at 10, so "front" has no SRC and the text is refused.
        if (equals == std::string::npos || (comma != std::string::npos && comma < equals)) {
            return false;
        }
        std::pair<std::string, std::string> part{text.substr(i, equals - i), {}};
        i = equals + 1;
        if (i < text.size() && text[i] == '"') {
            bool closed = false;
            for (++i; i < text.size(); ++i) {
                if (text[i] == '\\' && i + 1 < text.size() &&
                    (text[i + 1] == '"' || text[i + 1] == '\\')) {
                    part.second += text[++i];
                } else if (text[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                } else {
                    part.second += text[i];
                }
            }
            // After the closing quote comes either a comma or the end: front="a"b is refused.
            if (!closed || (i < text.size() && text[i] != ',')) {
                return false;
            }
        } else {
            const std::size_t stop = text.find(',', i);
            part.second = text.substr(i, stop == std::string::npos ? std::string::npos : stop - i);
            i = stop == std::string::npos ? text.size() : stop;
        }
        parts.push_back(std::move(part));
        // The end is tested before the comma is stepped over, so the trailing comma in
        // "front=test," leads to one more turn, which finds no '=' and fails.
        if (i >= text.size()) {
            return true;
        }
        ++i;  // the comma
    }
}

}  // namespace

bool ParseCameraChoice(const std::string& text, CameraChoice& choice, std::string& error) {
    // Clears both sides first; a side left from an earlier parse would count as named twice below.
    choice = CameraChoice{};
    choice.given = true;
    const std::string usage = "--cameras " + text +
                              ": expected front=SRC,back=SRC (SRC: test, auto, a device path or "
                              "a video file or picture, in double quotes when it holds a comma; "
                              "either side may be left out)";
    std::vector<std::pair<std::string, std::string>> parts;
    if (!SplitChoice(text, parts)) {
        error = usage;
        return false;
    }
    for (const auto& [side, source] : parts) {
        auto* slot = side == "front" ? &choice.front : side == "back" ? &choice.back : nullptr;
        // An unknown side, an empty SRC and a side named twice all get the same usage message.
        if (!slot || source.empty() || slot->has_value()) {
            error = usage;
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

// Without --cameras the result depends on whether there is a window: a headless run gets two test
// cameras without looking for a webcam and without a note.
std::vector<DesktopCamera> ChooseCameras(const CameraChoice& choice, bool headless,
                                         std::vector<std::string>& notes,
                                         const PhoneCameras& phone) {
    const CameraSource bars = CameraSource::Bars();
    if (!choice.given) {
        if (!headless) {
            for (const auto& cam : gstcamera::ListWebcams()) {
                if (!cam.path.empty()) {
                    const CameraSource webcam{CameraSource::Kind::Device, cam.path};
                    return DesktopCameraDevices::CamerasFor(&webcam, &bars, phone);
                }
            }
            notes.push_back(
                "no camera found: both cameras show test colour bars (--cameras names another "
                "source)");
        }
        return DesktopCameraDevices::CamerasFor(&bars, &bars, phone);
    }
    std::vector<gstcamera::Webcam> webcams;
    // An unset side never equals "auto". The webcams are listed once for both sides, so
    // "front=auto,back=auto" gives both the same webcam.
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
    // A null pointer stands for a side without a camera. The other pointers reach into the locals
    // above and end with this function.
    return DesktopCameraDevices::CamerasFor(front ? &*front : nullptr, back ? &*back : nullptr,
                                            phone);
}
