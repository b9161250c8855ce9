// Puts the AR content into the room: the first touch that lands on a detected plane places
// the content there, upright and facing along the camera's heading, fixes it to an anchor and
// ends plane detection. The reset control hides the content, removes its anchor and starts
// detection again, so that the next touch on a plane places it anew.
//
// A touch that lands on a control (a button, the reset itself) is the control's: it never
// places the content, also when the finger then slides off the control.
//
// Sits on the AR origin's object, beside its raycast and plane detection.
#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "platform/devices/ArAnchors.h"
#include "platform/devices/ArRaycast.h"
#include "platform/devices/PlaneDetection.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Event.h"
#include "platform/ui/Ui.h"

class Tap2Place final : public Component {
public:
    Ref<SceneObject> m_PlacedObject;
    // Told about every placement; one for all instances (the onboarding sets it).
    static inline CallbackSlot<> onPlacedObject;
    Event<> sceneplaced;
    Ref<Button> ResetButton;
    Ref<ArAnchors> referencePointManager;
    Ref<ArAnchor> prevRefPoint;
    Ref<ArAnchor> currRefPoint;
    Ref<PlaneDetection> planeManager;
    RoutineHandle anchoring;
    Ref<ArRaycast> m_RaycastManager;
    bool reset = false;  // from a reset until the next placement
    // Reused by every raycast of every instance.
    static inline std::vector<ArRaycastHit> s_Hits;

    SceneObject* placedObject() const { return m_PlacedObject.Get(); }
    void placedObject(SceneObject* value) { m_PlacedObject = value; }
    SceneObject* spawnedObject() const { return spawned.Get(); }

    void OnReset();

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    bool TryGetTouchPosition(glm::vec2& position);
    void PlaceObject(const ArPose& pose);
    void SetSpawnedPosandRot(const ArPose& pose);
    Routine AnchorPlacedObject();

    Ref<SceneObject> spawned;
    bool touchOnControl = false;  // the current touch began on a control
};
