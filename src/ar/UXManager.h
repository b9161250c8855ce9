// The AR onboarding: a hint to move the device until a plane is found, then a hint to tap the
// screen until the content is placed. A reset brings the first hint back.
//
//   move device --(camera frame with a tracked plane)--> tap to place --(placement)--> placed
//   move device --(placement, a finger held while the floor is found)--> placed
//   any state --(reset)--> move device
#pragma once

#include "platform/devices/ArCamera.h"
#include "platform/devices/PlaneDetection.h"
#include "platform/engine/Engine.h"
#include "platform/render/Material.h"
#include "platform/ui/Ui.h"

class UXManager final : public Component {
public:
    Ref<ArCamera> m_CameraManager;
    Ref<Button> ResetButton;
    static constexpr const char* k_FadeOffAnim = "FadeOff";
    static constexpr const char* k_FadeOnAnim = "FadeOn";
    Ref<PlaneDetection> m_PlaneManager;
    Ref<Animator> m_MoveDeviceAnimation;
    Ref<Animator> m_TapToPlaceAnimation;
    bool m_ShowingTapToPlace = false;
    bool m_ShowingMoveDevice = true;

    ArCamera* cameraManager() const { return m_CameraManager.Get(); }
    // Moves the frame subscription to the new camera; the same camera again changes nothing.
    void cameraManager(ArCamera* value);
    PlaneDetection* planeManager() const { return m_PlaneManager.Get(); }
    void planeManager(PlaneDetection* value) { m_PlaneManager = value; }
    Animator* moveDeviceAnimation() const { return m_MoveDeviceAnimation.Get(); }
    void moveDeviceAnimation(Animator* value) { m_MoveDeviceAnimation = value; }
    Animator* tapToPlaceAnimation() const { return m_TapToPlaceAnimation.Get(); }
    void tapToPlaceAnimation(Animator* value) { m_TapToPlaceAnimation = value; }

    void FrameChanged(const ArCameraFrame& frame);
    // Called by Tap2Place after every placement.
    void PlacedObject();
    void OnReset();
    bool PlanesFound() const;

protected:
    void OnActivate() override;
    void OnDeactivate() override;

private:
    void Listen(ArCamera& camera);
};
