// Shared fixture of the AR tests: an engine on a virtual clock with input and the simulated AR
// framework, and the AR rig as the mini-game scene has it (session, origin with plane
// detection, raycast and anchors, camera 1.4 m up looking 30 degrees down).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/devices/ArAnchors.h"
#include "platform/devices/ArCamera.h"
#include "platform/devices/ArOrigin.h"
#include "platform/devices/ArRaycast.h"
#include "platform/devices/ArSession.h"
#include "platform/devices/PlaneDetection.h"
#include "platform/devices/desktop/ArSimulation.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/ui/Ui.h"
#include "support/SceneHarness.h"
#include "support/Touching.h"

struct ArRig {
    ArSession* session = nullptr;
    SceneObject* origin = nullptr;
    ArOrigin* arOrigin = nullptr;
    SceneObject* camera = nullptr;
    ArCamera* arCamera = nullptr;
    PlaneDetection* planes = nullptr;
    ArRaycast* raycast = nullptr;
    ArAnchors* anchors = nullptr;
};

inline glm::quat PitchDown(float degrees) {
    return glm::angleAxis(glm::radians(degrees), glm::vec3(1, 0, 0));
}

// Builds the rig into a scene under construction; nothing runs until the builder returns.
inline ArRig BuildArRig(SceneBuilder& scene, bool sessionOn) {
    ArRig rig;
    rig.session = &scene.Object("Session").Add<ArSession>();
    rig.session->SetEnabled(sessionOn);
    rig.origin = &scene.Object("SessionOrigin");
    rig.camera = &rig.origin->Child("Camera");
    rig.camera->localPosition = {0, 1.4f, 0};
    rig.camera->localRotation = PitchDown(30);
    rig.camera->Add<Camera>();
    rig.arCamera = &rig.camera->Add<ArCamera>();
    rig.arOrigin = &rig.origin->Add<ArOrigin>();
    rig.arOrigin->CameraObject = *rig.camera;
    rig.planes = &rig.origin->Add<PlaneDetection>();
    rig.raycast = &rig.origin->Add<ArRaycast>();
    rig.anchors = &rig.origin->Add<ArAnchors>();
    return rig;
}

// A button drawn low on the screen, as the scene's reset control is, so that a test taps it
// through the hit test.
inline Button& ScreenButton(SceneBuilder& scene, const char* name) {
    SceneObject& object = scene.Object(name);
    auto& rect = object.Add<UiRect>();
    rect.anchoredPosition = {380, -860};
    rect.size = {240, 120};
    object.Add<ImageElement>();
    return object.Add<Button>();
}

class ArTest : public ::testing::Test, public SceneHarness {
protected:
    ArTest() {
        engine.SetScreenSize(1080, 1920);
        ar.Install(engine);
    }

    // Holds the device still at its resting pose, turned and tilted as asked.
    void Hold(float yawDegrees, float pitchDownDegrees) {
        ar.sway = 0;
        ar.SetDevicePose({0, 1.4f, 0}, yawDegrees, pitchDownDegrees);
        Step();
    }
    // A finger's tap on a control; the tap is taken at the start of the next frame.
    void TapControl(Button& control) {
        ASSERT_TRUE(TapOn(input, control.Object()));
        Step();
    }
    void Touch(float x, float y) {
        input.TouchDown(0, x, y);
        Step();
        input.TouchUp(0, x, y);
        Step();
    }

    Input input{engine};
    ArSimulation ar;
};
