/*
 * Takes named calls from the host, storing launch parameters or loading a scene. On Android a
 * scene name in the launch intent also loads one, without a call.
 */
#include "shell/SceneNavigator.h"

#include "platform/devices/HostBridge.h"
#include "shell/DatatAcrossScenes.h"

SceneNavigator::SceneNavigator() {
    Answers("SetBaseUrl", &SceneNavigator::SetBaseUrl);
    Answers("SetMatchId", &SceneNavigator::SetMatchId);
    Answers("SetCompId", &SceneNavigator::SetCompId);
    Answers("LuanchSceneWithName", &SceneNavigator::LuanchSceneWithName);
}

void SceneNavigator::OnActivate() {
    // These values outlive the scene, so an earlier launch's are dropped here; the host's setters
    // must run after activation to last.
    DatatAcrossScenes::SetData2Hold("", "", "");
}

void SceneNavigator::OnFirstFrame() {
    if (GetEngine().Platform() != RunPlatform::Android) {
        return;
    }
    AndroidIntent* intent = LaunchIntent(GetEngine());
    if (!intent) {
        return;
    }
    // Reflects the scene name alone; other extras do not count.
    hasExtras = intent->hasExtra("SceneName");
    if (hasExtras) {
        LuanchSceneWithName(intent->getStringExtra("SceneName"));
    }
}

void SceneNavigator::LuanchSceneWithName(const std::string& scenename) {
    // Host names map to differently named scenes, as "MatchStats" to "StatsScene"; an unknown name
    // is ignored.
    if (scenename == "MatchStats") {
        GetEngine().LoadScene("StatsScene");
    } else if (scenename == "CameraFilters") {
        GetEngine().LoadScene("CamFilter");
    }
}

void SceneNavigator::SetBaseUrl(const std::string& baseurl) {
    DatatAcrossScenes::BaseURL = baseurl;
}
void SceneNavigator::SetMatchId(const std::string& matchid) {
    DatatAcrossScenes::MatchID = matchid;
}
void SceneNavigator::SetCompId(const std::string& compid) {
    DatatAcrossScenes::CompID = compid;
}
