#include "scenes/Scenes.h"

#include "platform/engine/Engine.h"
#include "platform/ui/Ui.h"

void RegisterScenes(SceneRegistry& registry) {
    registry.Register("Launcher", BuildLauncher);
    registry.Register("screen1", BuildScreen1);
    registry.Register("StatsScene", BuildStatsScene);
    registry.Register("CamFilter", BuildCamFilter);
    registry.Register("MiniGame", BuildMiniGame);
}

SceneObject& MakeCanvas(SceneBuilder& scene, const char* name) {
    SceneObject& canvas = scene.Object(name);
    auto& rect = canvas.Add<UiRect>();
    rect.Stretch();
    rect.size = {0, 0};
    // The design's 1080 x 1920 fits inside any screen; anchored children take up the rest.
    canvas.Add<CanvasScaler>().mode = CanvasScaler::Mode::FitReference;
    return canvas;
}

SceneObject& MakeRect(SceneObject& parent, const char* name, float x, float y, float w, float h) {
    SceneObject& o = parent.Child(name);
    auto& rect = o.Add<UiRect>();
    rect.anchoredPosition = {x, y};
    rect.size = {w, h};
    return o;
}

TextLabel& MakeLabel(SceneObject& parent, const char* name, const char* text, float x, float y,
                     float w, float h, float fontSize) {
    auto& label = MakeRect(parent, name, x, y, w, h).Add<TextLabel>();
    label.text = text;
    label.fontSize = fontSize;
    return label;
}
