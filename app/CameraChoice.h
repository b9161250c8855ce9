// Which camera stands in for the phone's front and back camera in klo (`--cameras`).
//
//   CameraChoice choice;
//   ParseCameraChoice("front=auto,back=/home/me/clip.webm", choice, error);
//   system.cameras->SetCameras(ChooseCameras(choice, headless, notes));
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/devices/desktop/DesktopCameraDevices.h"

struct CameraChoice {
    bool given = false;  // --cameras was on the command line
    // Each side's SRC: "test", "auto" (the first webcam), a V4L2 device path or a video file;
    // none: that side has no camera.
    std::optional<std::string> front;
    std::optional<std::string> back;
};

// "front=SRC,back=SRC", either side may be left out; a SRC in double quotes may hold commas
// (front="/clips/a, b.webm"). False with the reason otherwise.
bool ParseCameraChoice(const std::string& text, CameraChoice& choice, std::string& error);

// The cameras of the run. Without --cameras: the first webcam as the front camera and a test
// camera as the back one, or two test cameras where there is no webcam or no window. `notes`
// receives one line for each choice that could not be had as asked. The cameras report as
// `phone`'s do.
std::vector<DesktopCamera> ChooseCameras(const CameraChoice& choice, bool headless,
                                         std::vector<std::string>& notes,
                                         const PhoneCameras& phone = PhoneCameras::Android());
