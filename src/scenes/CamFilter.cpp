// Camera filters: the live camera picture with overlays, capture, review, save and share.
#include "platform/ui/Ui.h"
#include "scenes/Scenes.h"
#include "shell/SceneConfig.h"

void BuildCamFilter(SceneBuilder& scene) {
    scene.Object("SceneConfig").Add<SceneConfig>().PortraitMode = true;
    SceneObject& canvas = MakeCanvas(scene);
    MakeLabel(canvas, "Title", "Camera filters", 0, 850, 1000, 120, 64);
}
