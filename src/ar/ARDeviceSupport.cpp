/*
 * Activation switches the AR origin and onboarding off, then starts a coroutine that waits for the
 * availability answer and switches them on, with the session, only in the ready or running states.
 * Progress goes to an on-screen label for as long as it exists.
 */
#include "ar/ARDeviceSupport.h"

void ARDeviceSupport::OnActivate() {
    // Both go off before the check starts, so an unsupported device, or one needing an update,
    // simply leaves them off.
    if (m_SessionOrigin) {
        m_SessionOrigin->SetEnabled(false);
    }
    if (m_UXManager) {
        m_UXManager->SetEnabled(false);
        m_UXManager->Object().SetActive(false);
    }
    StartRoutine(CheckSupport());
}

Routine ARDeviceSupport::CheckSupport() {
    Log("Checking for AR support...");
    if (!m_Session) {
        co_return;
    }
    co_await m_Session->CheckAvailability();
    // Tested again because the session can disappear while the coroutine is suspended.
    if (!m_Session) {
        co_return;
    }
    switch (m_Session->State()) {
        case ArSessionState::NeedsInstall:
            Log("Your device supports AR, but requires a software update.");
            Log("Your device needs software update.");
            break;
        case ArSessionState::Unsupported:
            Log("Your device does not support AR.");
            break;
        case ArSessionState::Ready:
        // A check made again while the session runs: the device is as ready as before.
        case ArSessionState::SessionInitializing:
        case ArSessionState::SessionTracking: {
            Log(kReadyMarker);
            m_Session->SetEnabled(true);
            if (m_SessionOrigin) {
                m_SessionOrigin->SetEnabled(true);
            }
            if (m_UXManager) {
                m_UXManager->SetEnabled(true);
                m_UXManager->Object().SetActive(true);
            }
            if (m_LogText) {
                // The label's parent is the panel to remove; a label without a parent is removed
                // itself.
                SceneObject& panel = m_LogText->Object().Parent() ? *m_LogText->Object().Parent()
                                                                  : m_LogText->Object();
                // Gone from the screen at once; the object itself goes at the frame's end.
                panel.SetActive(false);
                GetEngine().Destroy(panel);
            }
            break;
        }
        default:
            break;
    }
}

void ARDeviceSupport::Log(const std::string& message) {
    if (m_LogText) {
        m_LogText->text += message + "\n";
    }
}
