// Every scene of the system, registered by name.
#pragma once

#include "platform/engine/Scene.h"

void BuildLauncher(SceneBuilder& scene);
void BuildScreen1(SceneBuilder& scene);
void BuildStatsScene(SceneBuilder& scene);
void BuildCamFilter(SceneBuilder& scene);
void BuildMiniGame(SceneBuilder& scene);

void RegisterScenes(SceneRegistry& registry);

// Shared scene-data helpers.
class SceneObject;
class TextLabel;
// A full-screen canvas root.
SceneObject& MakeCanvas(SceneBuilder& scene, const char* name = "Canvas");
// A child with a rectangle (anchored at the parent's centre by default).
SceneObject& MakeRect(SceneObject& parent, const char* name, float x, float y, float w, float h);
TextLabel& MakeLabel(SceneObject& parent, const char* name, const char* text, float x, float y,
                     float w, float h, float fontSize = 40);

// Placement on every screen. The scenes are drawn for 1080 x 1920 units, a rectangle placed from
// its parent's centre; these keep it inside the screen's safe area and, on a taller screen, at
// the distance it had from the top or bottom edge, so that the middle opens up.
class UiRect;
inline constexpr float kDesignHalfHeight = 960;
UiRect& ToTop(SceneObject& object);
UiRect& ToBottom(SceneObject& object);
// Kept centred in the safe area, at its offset from the centre.
UiRect& InSafeArea(SceneObject& object);
// The size of the safe area in canvas units on this screen held upright (the system's scenes
// ask for portrait): scene data that fits a number of entries reads it.
struct CanvasUnits {
    float width = 1080, height = 1920;
};
CanvasUnits SafeCanvasUnits(const SceneBuilder& scene);
// Pixels per unit that make a 1080 x 1920 picture cover the whole upright screen.
float CoverFactor(const SceneBuilder& scene);
