/*
 * Builds the common pieces of scene data and converts between screen pixels and the 1080 x 1920
 * design units. Rectangles start out placed from their parent's centre; ToTop, ToBottom and
 * InSafeArea then adjust the UiRect already on the object, so they come after MakeRect or
 * MakeLabel. SafeCanvasUnits and CoverFactor only read the engine's screen size, as it is when a
 * scene is built.
 */
#include "scenes/Scenes.h"

#include <algorithm>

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
    // On a stretched rectangle the size is added to the parent's, so zero fills it exactly.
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

UiRect& ToTop(SceneObject& object) {
    auto& rect = *object.Get<UiRect>();
    rect.anchorLow.y = rect.anchorHigh.y = 1;
    // The top edge lies 960 units above the design's centre, so y = 880 becomes -80, the same
    // place on a 1920-unit parent. Each call subtracts again, so call it once per object.
    rect.anchoredPosition.y -= kDesignHalfHeight;
    rect.insideSafeArea = true;
    return rect;
}

UiRect& ToBottom(SceneObject& object) {
    auto& rect = *object.Get<UiRect>();
    rect.anchorLow.y = rect.anchorHigh.y = 0;
    // Mirror of ToTop: y = -880 becomes 80 above the bottom edge.
    rect.anchoredPosition.y += kDesignHalfHeight;
    rect.insideSafeArea = true;
    return rect;
}

UiRect& InSafeArea(SceneObject& object) {
    auto& rect = *object.Get<UiRect>();
    rect.insideSafeArea = true;
    return rect;
}

CanvasUnits SafeCanvasUnits(const SceneBuilder& scene) {
    const Engine& engine = scene.GetEngine();
    const ScreenInsets& in = engine.SafeInsets();
    float w = static_cast<float>(engine.ScreenWidth() - in.left - in.right);
    float h = static_cast<float>(engine.ScreenHeight() - in.top - in.bottom);
    float screenW = static_cast<float>(engine.ScreenWidth());
    float screenH = static_cast<float>(engine.ScreenHeight());
    if (screenW > screenH) {
        // Turned upright when the scene asks for portrait (its safe area turns with it).
        std::swap(w, h);
        std::swap(screenW, screenH);
    }
    // The smaller ratio matches FitReference: 1536 x 2048 without insets gives 1.0667, hence 1440
    // x 1920 units.
    const float factor = std::min(screenW / 1080.0f, screenH / 1920.0f);
    return {w / factor, h / factor};
}

float CoverFactor(const SceneBuilder& scene) {
    const Engine& engine = scene.GetEngine();
    const float w = static_cast<float>(std::min(engine.ScreenWidth(), engine.ScreenHeight()));
    const float h = static_cast<float>(std::max(engine.ScreenWidth(), engine.ScreenHeight()));
    // The larger ratio leaves no gap but may overhang: 1080 x 2400 gives 1.25, a picture 1350
    // pixels wide.
    return std::max(w / 1080.0f, h / 1920.0f);
}
