/*
 * PortraitMode chooses portrait; when it is false the scene uses landscape left.
 */
#include "shell/SceneConfig.h"

void SceneConfig::OnCreate() {
    GetEngine().SetOrientation(PortraitMode ? ScreenOrientation::Portrait
                                            : ScreenOrientation::LandscapeLeft);
}
