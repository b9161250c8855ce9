// The statistics scene's back controls: the in-app back (detail to list) and the iOS back to
// the host, following the app state. On Android the system back key quits.
#pragma once

#include "platform/engine/Engine.h"
#include "shell/AppStateSubscriber.h"

class BackButtonManager final : public Component {
public:
    Ref<SceneObject> Backbutton;
    Ref<SceneObject> IOSBAck;
    bool hasbackbutton = false;
    Ref<AppStateSubscriber> stateSubscriber;

    void onDoAction();
    void OnUndoAction();
    void MatchListingHandle();
    void MatchStatsHandle();

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    bool OnIos() const;
    void Show(const Ref<SceneObject>& object, bool visible);
};
