// Lets touches land on 3D objects: a touch that misses the user interface goes to the nearest
// solid collider under it, seen from the camera (the main camera unless one is set), so that
// the collider's object gets the press, release and tap.
//
// An object that is also drawn as a solid (a box or sphere surface) is touched where it is drawn:
// the renderer draws either shape as the faces of the object's unit cube, so that cube, not the
// collider's shape, is what a touch must hit. A ball drawn as a cube is pressed on its corners.
//
//   cameraObject.Add<ColliderTouchTarget>();
#pragma once

#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"

class ColliderTouchTarget final : public Component {
public:
    Ref<Camera> EventCamera;
    float maxDistance = 100;

    // The object whose collider (or drawn solid) is under the screen point, or null.
    SceneObject* Pick(float x, float y) const;

protected:
    void OnActivate() override;
    void OnDeactivate() override;
};
