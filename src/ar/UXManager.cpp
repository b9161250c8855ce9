#include "ar/UXManager.h"

#include "ar/Tap2Place.h"

void UXManager::Listen(ArCamera& camera) {
    if (!camera.frameReceived.Has(*this, &UXManager::FrameChanged)) {
        camera.frameReceived.Add(*this, &UXManager::FrameChanged);
    }
}

void UXManager::cameraManager(ArCamera* value) {
    if (m_CameraManager.Get() == value) {
        return;
    }
    if (m_CameraManager) {
        m_CameraManager->frameReceived.Remove(*this, &UXManager::FrameChanged);
    }
    m_CameraManager = value;
    if (m_CameraManager && IsActiveAndEnabled()) {
        Listen(*m_CameraManager);
    }
}

void UXManager::OnActivate() {
    if (m_CameraManager) {
        Listen(*m_CameraManager);
    }
    Tap2Place::onPlacedObject.Set(*this, &UXManager::PlacedObject);
    // Added once: the control keeps the listener across deactivations.
    if (ResetButton && !ResetButton->onClick.Has(*this, &UXManager::OnReset)) {
        ResetButton->onClick.Add(*this, &UXManager::OnReset);
    }
}

void UXManager::OnDeactivate() {
    if (m_CameraManager) {
        m_CameraManager->frameReceived.Remove(*this, &UXManager::FrameChanged);
    }
}

bool UXManager::PlanesFound() const {
    return m_PlaneManager && m_PlaneManager->TrackedPlaneCount() > 0;
}

void UXManager::FrameChanged(const ArCameraFrame&) {
    if (!PlanesFound() || !m_ShowingMoveDevice) {
        return;
    }
    if (m_MoveDeviceAnimation) {
        m_MoveDeviceAnimation->SetTrigger(k_FadeOffAnim);
    }
    if (m_TapToPlaceAnimation) {
        m_TapToPlaceAnimation->SetTrigger(k_FadeOnAnim);
    }
    m_ShowingTapToPlace = true;
    m_ShowingMoveDevice = false;
}

void UXManager::PlacedObject() {
    if (m_ShowingTapToPlace && m_TapToPlaceAnimation) {
        m_TapToPlaceAnimation->SetTrigger(k_FadeOffAnim);
    }
    // A finger held down while the floor is found places the content before any camera frame
    // has counted the floor: the move hint goes too, so no tap hint comes up over placed content.
    if (m_ShowingMoveDevice && m_MoveDeviceAnimation) {
        m_MoveDeviceAnimation->SetTrigger(k_FadeOffAnim);
    }
    m_ShowingTapToPlace = false;
    m_ShowingMoveDevice = false;
}

void UXManager::OnReset() {
    m_ShowingTapToPlace = false;
    m_ShowingMoveDevice = true;
    if (m_MoveDeviceAnimation) {
        m_MoveDeviceAnimation->SetTrigger(k_FadeOnAnim);
    }
}
