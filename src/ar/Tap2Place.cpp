#include "ar/Tap2Place.h"

#include <cmath>

#include "platform/engine/Log.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"

void Tap2Place::OnCreate() {
    m_RaycastManager = Object().Get<ArRaycast>();
    if (ResetButton) {
        ResetButton->onClick.Add(*this, &Tap2Place::OnReset);
    }
}

void Tap2Place::OnFirstFrame() {
    referencePointManager = GetEngine().FindFirst<ArAnchors>();
    planeManager = Object().Get<PlaneDetection>();
}

bool Tap2Place::TryGetTouchPosition(glm::vec2& position) {
    auto* input = GetEngine().Get<Input>();
    if (!input || input->TouchCount() == 0) {
        touchOnControl = false;
        return false;
    }
    // Whatever the touch's phase; the user interface takes it first.
    const Touch& touch = input->GetTouch(0);
    const bool overControl = input->HitTest(touch.position.x, touch.position.y) != nullptr;
    if (touch.phase == TouchPhase::Began) {
        touchOnControl = overControl;
    }
    if (touchOnControl || overControl) {
        return false;
    }
    position = touch.position;
    return true;
}

void Tap2Place::OnFrame() {
    glm::vec2 touch;
    if (!TryGetTouchPosition(touch)) {
        return;
    }
    if (!m_RaycastManager ||
        !m_RaycastManager->Raycast(touch, s_Hits, ArTrackableKind::PlaneWithinPolygon)) {
        return;
    }
    const ArPose hitPose = s_Hits.front().pose;
    if (!spawned) {
        if (!m_PlacedObject) {
            return;
        }
        spawned = m_PlacedObject;
        PlaceObject(hitPose);
    } else if (reset) {
        PlaceObject(hitPose);
    }
}

void Tap2Place::PlaceObject(const ArPose& pose) {
    // Any placement ends a reset, the first one too: a reset made before it must not leave the
    // content free to jump to the next touch.
    reset = false;
    SetSpawnedPosandRot(pose);
    spawned->SetActive(true);
    currRefPoint = referencePointManager ? referencePointManager->AddAnchor(pose) : nullptr;
    // A routine still waiting for the anchor of an earlier placement would attach the content
    // again and log twice; this placement's routine takes over.
    StopRoutine(anchoring);
    anchoring = StartRoutine(AnchorPlacedObject());
    onPlacedObject.Invoke();
    sceneplaced.Invoke();
    if (planeManager) {
        planeManager->requestedDetectionMode = PlaneDetectionMode::None;
        planeManager->SetEnabled(false);
    }
}

void Tap2Place::SetSpawnedPosandRot(const ArPose& pose) {
    spawned->SetWorldPosition(pose.position);
    const Camera* camera = Camera::Main(GetEngine());
    if (!camera) {
        return;  // no heading to follow: the content keeps its turn
    }
    const SceneObject& view = camera->Object();
    const glm::vec3 forward = view.Forward();
    if (glm::length(glm::vec2(forward.x, forward.z)) >= 1e-3f) {
        // Face along the camera, then keep only the turn about the vertical axis.
        spawned->LookAlong(forward);
        glm::quat q = spawned->WorldRotation();
        q.x = 0;
        q.z = 0;
        if (glm::length(q) > 1e-6f) {
            spawned->SetWorldRotation(glm::normalize(q));
            return;
        }
    }
    // Looking straight down or up, the view has no horizontal part. The top edge of the screen
    // then points the way the user faces (looking down) or back at the user (looking up), so
    // the heading comes from the camera's up axis. It joins the view's heading smoothly as the
    // view leaves the vertical.
    const glm::vec3 up = view.Up();
    const glm::vec3 towards = forward.y <= 0 ? up : -up;
    const glm::vec3 heading(towards.x, 0.0f, towards.z);
    if (glm::length(heading) >= 1e-6f) {
        spawned->LookAlong(heading);
    }
}

Routine Tap2Place::AnchorPlacedObject() {
    while (true) {
        if (currRefPoint && spawned) {
            spawned->SetParent(&currRefPoint->Object(), true);
            Log::Info("anchor placed");
            co_return;
        }
        co_await WaitEndOfFrame{};
    }
}

void Tap2Place::OnReset() {
    if (spawned) {
        spawned->SetActive(false);
        spawned->SetParent(nullptr, true);
    }
    if (currRefPoint) {
        StopRoutine(anchoring);
        prevRefPoint = currRefPoint;
        currRefPoint.Reset();
        if (referencePointManager) {
            referencePointManager->RemoveAnchor(*prevRefPoint);
        }
        Log::Info("anchor removed");
    }
    if (planeManager) {
        planeManager->SetEnabled(true);
        planeManager->requestedDetectionMode = PlaneDetectionMode::Horizontal;
    }
    reset = true;
}
