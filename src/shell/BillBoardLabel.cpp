#include "shell/BillBoardLabel.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/render/Camera.h"

void BillBoardLabel::OnLateFrame() {
    Camera* camera = Camera::Main(GetEngine());
    if (!camera) {
        return;
    }
    SceneObject& self = Object();
    // Taking the camera's whole rotation gives the same forward direction and keeps its heading
    // even when it looks straight up or down.
    self.SetWorldRotation(camera->Object().WorldRotation());
    const glm::quat q = self.localRotation;
    const glm::quat upright(q.w, 0.0f, q.y, 0.0f);
    const float length = glm::length(upright);
    if (!(length > 1e-6f)) {
        return;  // no heading to take (a camera turned upside down and backwards): keep the last
    }
    self.localRotation = upright / length;
}
