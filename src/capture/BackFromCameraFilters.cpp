#include "capture/BackFromCameraFilters.h"

#include "platform/input/Input.h"

void BackFromCameraFilters::OnFirstFrame() {
    closeButton = Object().Get<Button>();
    if (closeButton) {
        closeButton->onClick.Add(*this, &BackFromCameraFilters::QuitApp);
    }
}

void BackFromCameraFilters::OnActivate() {
    // Not at once: the back key that just closed a review must not also leave the screen.
    // A deactivation before then cancels the call.
    CallLater(kGoBackDelaySeconds, [this] { EnableGoBack(); });
}

void BackFromCameraFilters::OnDeactivate() {
    canGoBack = false;
}

void BackFromCameraFilters::EnableGoBack() {
    canGoBack = true;
}

void BackFromCameraFilters::OnFrame() {
    auto* input = GetEngine().Get<Input>();
    if (canGoBack && input && input->KeyHeld(Key::Escape)) {
        QuitApp();
    }
}

void BackFromCameraFilters::QuitApp() {
    OnQuit.Invoke();
    StopAllRoutines();
    Engine& engine = GetEngine();
    if (engine.Platform() == RunPlatform::Android) {
        engine.Quit();
    }
    // Textures and render targets are released by their owners (OnQuit's listeners, and the
    // scene going); nothing else holds assets to release here.
    engine.Unload();
}
