// The scene the stand-alone starter opens: shows the parameters it was given.
#include "platform/ui/Ui.h"
#include "scenes/Scenes.h"
#include "shell/DisplayNativeMessage.h"
#include "shell/SceneConfig.h"

void BuildScreen1(SceneBuilder& scene) {
    scene.Object("SceneConfig").Add<SceneConfig>().PortraitMode = true;
    SceneObject& canvas = MakeCanvas(scene);
    auto& label = MakeLabel(canvas, "LogScreen", "", 0, 0, 1000, 400, 40);
    canvas.Add<DisplayNativeMessage>().LogScreen = label;
}
