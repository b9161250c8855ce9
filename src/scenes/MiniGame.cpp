// The AR handball mini-game.
#include "platform/ui/Ui.h"
#include "scenes/Scenes.h"
#include "shell/SceneConfig.h"

void BuildMiniGame(SceneBuilder& scene) {
    scene.Object("SceneConfig").Add<SceneConfig>().PortraitMode = true;
    SceneObject& canvas = MakeCanvas(scene);
    MakeLabel(canvas, "Title", "Handball shoot-out", 0, 850, 1000, 120, 64);
}
