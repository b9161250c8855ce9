// Match statistics: the loading screen, the match lists and the match detail.
#include "platform/ui/Ui.h"
#include "scenes/Scenes.h"
#include "shell/AppStatesPublisher.h"
#include "shell/SceneConfig.h"

void BuildStatsScene(SceneBuilder& scene) {
    scene.Object("SceneConfig").Add<SceneConfig>().PortraitMode = true;
    scene.Object("AppStatesPublisher").Add<AppStatesPublisher>();
    SceneObject& canvas = MakeCanvas(scene);
    MakeLabel(canvas, "Title", "Today's matches", 0, 850, 1000, 120, 64);
}
