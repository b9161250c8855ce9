// The camera view as the camera-filter screen builds it: the canvas with its scaler, the zoom's
// holder with the camera view in it (raw image, fitter), the front/back toggle, the zoom, the
// camera quad in front of its camera and the camera view's controller. The toggle's listeners are
// wired in scene data in the order the screen needs: the quad's fitting choice and the zoom before
// the camera switch, which the controller adds itself before its first frame.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "camerafilters/Frontcamtoggel.h"
#include "camerafilters/PinchZoom.h"
#include "camerafilters/testQuadFilter.h"
#include "platform/devices/desktop/DesktopCameraDevices.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/ui/Ui.h"
#include "support/SceneHarness.h"

class CameraViewTest : public ::testing::Test, public SceneHarness {
protected:
    // Builds and loads the camera view; `extra` adds to the scene.
    void LoadView(std::function<void(SceneBuilder&)> extra = {}) {
        Load("CameraView", [this, extra](SceneBuilder& scene) {
            SceneObject& canvasObject = scene.Object("Canvas");
            auto& canvasRect = canvasObject.Add<UiRect>();
            canvasRect.Stretch();
            canvasRect.size = glm::vec2(0.0f);
            scaler = &canvasObject.Add<CanvasScaler>();
            scaler->mode = CanvasScaler::Mode::ConstantPixelSize;

            // The zoom scales a holder of the view: the view's own scale is the controller's.
            SceneObject& zoomObject = canvasObject.Child("CameraZoom");
            zoomRect = &zoomObject.Add<UiRect>();
            zoomRect->Stretch();
            zoomRect->size = glm::vec2(0.0f);

            SceneObject& viewObject = zoomObject.Child("CameraView");
            viewRect = &viewObject.Add<UiRect>();
            viewRect->size = glm::vec2(1920, 1080);
            view = &viewObject.Add<RawImageElement>();
            fitter = &viewObject.Add<AspectRatioFitter>();
            fitter->mode = AspectRatioFitter::Mode::WidthControlsHeight;
            fitter->SetEnabled(false);

            SceneObject& toggleObject = canvasObject.Child("FrontBackToggle");
            toggleObject.Add<UiRect>();
            toggle = &toggleObject.Add<Toggle>();

            SceneObject& eye = scene.Object("QuadCamera");
            quadCamera = &eye.Add<Camera>();
            quadCamera->main = false;
            quadCamera->fieldOfView = 60;
            quadCamera->aspect = 0.5625f;

            SceneObject& quadObject = scene.Object("CameraQuad");
            quadMaterial = std::make_shared<Material>("CameraQuad");
            quadObject.Add<RenderedSurface>().materials = {quadMaterial};
            quad = &quadObject.Add<testQuadFilter>();
            quad->Cam = *quadCamera;
            quad->QuadMaterial = quadMaterial;

            zoom = &scene.Object("Zoom").Add<PinchZoom>();
            zoom->CamViewtarget = *zoomRect;
            zoom->PinchZoomSpeed = 0.5f;

            controller = &scene.Object("CameraController").Add<Frontcamtoggel>();
            controller->ARCanvasScaler = *scaler;
            controller->CamFeed = *view;
            controller->Fitter = *fitter;
            controller->FrontCamtgl = *toggle;
            controller->EnableBlackPanel.Add([this] { calls.push_back("black on"); });
            controller->DisableBlackPanel.Add([this] { calls.push_back("black off"); });

            toggle->onValueChanged.Add(*quad, &testQuadFilter::LocalScaleToggle);
            toggle->onValueChanged.Add(*zoom, &PinchZoom::OnFrontCam);
            if (extra) {
                extra(scene);
            }
        });
    }

    // The view's rotation about the screen's normal, in degrees.
    float ViewRotation() const {
        return glm::degrees(glm::eulerAngles(viewRect->Object().localRotation).z);
    }

    static DesktopCamera Device(std::string name, bool front, CameraKind kind,
                                std::vector<CameraResolution> resolutions = {{1280, 720}}) {
        DesktopCamera c;
        c.device = {std::move(name), front, kind, std::move(resolutions)};
        return c;
    }

    Input input{engine};
    DesktopCameraDevices cameras{engine};

    CanvasScaler* scaler = nullptr;
    UiRect* zoomRect = nullptr;
    UiRect* viewRect = nullptr;
    RawImageElement* view = nullptr;
    AspectRatioFitter* fitter = nullptr;
    Toggle* toggle = nullptr;
    Camera* quadCamera = nullptr;
    MaterialPtr quadMaterial;
    testQuadFilter* quad = nullptr;
    PinchZoom* zoom = nullptr;
    Frontcamtoggel* controller = nullptr;
    std::vector<std::string> calls;
};

// Degrees in (-180, 180].
inline float Wrapped(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d <= -180) {
        d += 360;
    } else if (d > 180) {
        d -= 360;
    }
    return d;
}
