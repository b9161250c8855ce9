/*
 * Queues the tap in every case, and reports whether the hit test at the object's visible centre
 * finds the object or a descendant of it.
 */
#include "support/Touching.h"

testing::AssertionResult TapOn(Input& input, SceneObject& object) {
    const auto centre = input.VisibleCentre(object);
    if (!centre) {
        input.Tap(object);
        return testing::AssertionFailure() << object.Path() << " has no place on the screen";
    }
    const auto on = input.OnScreen(object, *centre);
    if (!on) {
        input.Tap(object);
        return testing::AssertionFailure() << object.Path() << " is off screen";
    }
    // Null when nothing is hit; asked before the tap is queued.
    SceneObject* under = input.Target(on->x, on->y);
    input.Tap(object);
    if (under && (under == &object || under->IsDescendantOf(object))) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "the tap on " << object.Path() << " reached "
                                       << (under ? under->Path() : std::string("nothing"));
}
