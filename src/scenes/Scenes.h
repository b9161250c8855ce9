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
