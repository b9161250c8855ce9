/*
 * Creates anchors as child objects of the manager's own object and finds them again by walking
 * those children, so no separate list has to be kept in step.
 */
#include "platform/devices/ArAnchors.h"

#include <string>

ArAnchor* ArAnchors::AddAnchor(const ArPose& worldPose) {
    auto* ar = GetEngine().Get<ArFramework>();
    if (!ar || !ar->Tracking() || ar->RefusesAnchors()) {
        return nullptr;
    }
    const std::uint64_t id = ar->NewTrackableId();
    SceneObject& object = Object().Child("Anchor " + std::to_string(id));
    object.SetWorldPosition(worldPose.position);
    object.SetWorldRotation(worldPose.rotation);
    auto& anchor = object.Add<ArAnchor>();
    anchor.id = id;
    return &anchor;
}

bool ArAnchors::RemoveAnchor(ArAnchor& anchor) {
    // The parent check refuses an anchor that belongs to another manager.
    if (anchor.removed || anchor.IsDestroyed() || !anchor.HasObject() ||
        anchor.Object().Parent() != &Object()) {
        return false;
    }
    // Destruction completes only at the frame's end; until then this flag hides the anchor from
    // Anchors() and makes a second removal return false.
    anchor.removed = true;
    GetEngine().Destroy(anchor.Object());
    return true;
}

std::vector<ArAnchor*> ArAnchors::Anchors() const {
    std::vector<ArAnchor*> out;
    for (auto& child : Object().Children()) {
        if (child->IsDestroyed()) {
            continue;
        }
        if (auto* anchor = child->Get<ArAnchor>(); anchor && !anchor->removed) {
            out.push_back(anchor);
        }
    }
    return out;
}
