// Opens the screen the host asks for: from the Android launch intent before its first frame, or
// from the iOS host's LuanchSceneWithName message. It also takes the iOS host's parameters.
#pragma once

#include <string>

#include "platform/engine/Engine.h"

class SceneNavigator final : public Component {
public:
    bool hasExtras = false;

    SceneNavigator();
    void LuanchSceneWithName(const std::string& scenename);
    void SetBaseUrl(const std::string& baseurl);
    void SetMatchId(const std::string& matchid);
    void SetCompId(const std::string& compid);

protected:
    void OnActivate() override;
    void OnFirstFrame() override;
};
