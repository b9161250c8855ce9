// Lets touches land on 3D objects: a touch that misses the user interface goes to the nearest
// solid collider under it, seen from the camera (the main camera unless one is set), so that
// the collider's object gets the press, release and tap.
//
//   cameraObject.Add<ColliderTouchTarget>();
#pragma once

#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"

class ColliderTouchTarget final : public Component {
public:
    Ref<Camera> EventCamera;
    float maxDistance = 100;

    // The object whose collider is under the screen point, or null.
    SceneObject* Pick(float x, float y) const;
    void RemapReferences(const CloneMap& map) override { map.Remap(EventCamera); }

protected:
    void OnActivate() override;
    void OnDeactivate() override;
};
