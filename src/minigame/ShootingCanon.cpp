/*
 * Places its object once, on the first frame, using the main camera and the screen size as they
 * are at that moment.
 */
#include "minigame/ShootingCanon.h"

#include "platform/engine/Log.h"
#include "platform/render/Camera.h"

void ShootingCanon::OnFirstFrame() {
    const Camera* camera = Camera::Main(GetEngine());
    if (!camera) {
        Log::Warning("ShootingCanon: no main camera to stand in front of");
        return;
    }
    const glm::vec2 screen(static_cast<float>(GetEngine().ScreenWidth() / 2), kAboveBottom);
    Object().SetWorldPosition(camera->ScreenPointToWorld(screen, kDistance));
}
