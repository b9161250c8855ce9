/*
 * Listeners run while the splash object is still active.
 */
#include "shell/SplashScreenController.h"

#include "platform/engine/SceneObject.h"

void SplashScreenController::EndSplashScreen() {
    OnSplashScreenEnded.Invoke();
    Object().SetActive(false);
}
