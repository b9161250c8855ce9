// Over the camera view: "Camera not available" while the camera screen has no working camera
// (none of that side, or one whose device or file failed or whose picture stopped), over the
// last picture it showed or the dark view. The console says why and what to do; this says that
// the screen is not simply slow.
//
//   auto& note = scene.Object("CameraNote").Add<CameraAvailabilityNote>();
//   note.Controller = controller;  note.Note = noteObject;   // shown and hidden every frame
#pragma once

#include "camerafilters/Frontcamtoggel.h"
#include "platform/engine/Engine.h"

class CameraAvailabilityNote final : public Component {
public:
    static constexpr const char* kText = "Camera not available";

    Ref<Frontcamtoggel> Controller;
    Ref<SceneObject> Note;

    // Whether the controller shows a working camera now.
    bool CameraWorks() const;

protected:
    // After the controller's frame, which may just have switched cameras.
    void OnLateFrame() override;
};
