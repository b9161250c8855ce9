/*
 * Turns queued host events into per-frame touch and key state and into component callbacks. The
 * host-side calls only append to one queue; the frame-start hook ages the previous frame's state,
 * then applies the queue in arrival order. A press finds its object through the hit test and is
 * remembered per finger, and later moves and the release go to that remembered object rather than
 * to whatever lies under the finger by then. Callbacks climb from an object through its parents
 * until one handles them. Scripted presses and releases skip the hit test, while scripted taps go
 * through it if the object has a place on the screen.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/engine/Log.h"
#include "platform/render/Camera.h"
#include "platform/ui/CanvasWalk.h"
#include "platform/ui/Ui.h"

// Case is ignored, and "esc", "enter" and "ctrl" work as short or alternative names. A name that
// matches nothing, the empty one included, gives Key::Unknown.
Key KeyFromName(std::string_view name) {
    std::string lower(name);
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char outside ASCII can have.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "escape" || lower == "back" || lower == "esc")
        return Key::Escape;
    if (lower == "volumeup")
        return Key::VolumeUp;
    if (lower == "volumedown")
        return Key::VolumeDown;
    if (lower == "space")
        return Key::Space;
    if (lower == "return" || lower == "enter")
        return Key::Return;
    if (lower == "shift")
        return Key::Shift;
    if (lower == "control" || lower == "ctrl")
        return Key::Control;
    return Key::Unknown;
}

// The search starts at the object itself. Inside one object the event reaches each active, enabled
// component even after one of them has returned true; only the climb to the parent stops there.
SceneObject* DispatchPointer(SceneObject& object, bool (Component::*handler)(const PointerEvent&),
                             const PointerEvent& event) {
    for (SceneObject* o = &object; o; o = o->Parent()) {
        if (!o->ActiveInHierarchy()) {
            // An inactive object is passed over, not a dead end: the loop still moves on to its
            // parent.
            continue;
        }
        auto list = o->Components();
        bool handled = false;
        for (auto& c : list) {
            if (c->IsActiveAndEnabled() && ((*c).*handler)(event)) {
                handled = true;
            }
        }
        if (handled) {
            return o;
        }
    }
    return nullptr;
}

Input::Input(Engine& e) : engine(e) {
    engine.Provide<Input>(this);
    // The hook captures this, so the Input must stay at one address while it is registered.
    hook = engine.AddFrameStartHook([this] { BeginFrame(); });
}

Input::~Input() {
    // The hook goes first, so that no frame start can call into an object being destroyed.
    hook.Reset();
    // Withdraws the service only if it is still this one; another Input installed since then stays
    // in place.
    if (engine.Get<Input>() == this) {
        engine.Provide<Input>(nullptr);
    }
}

void Input::TouchDown(int finger, float x, float y) {
    queue.push_back({Queued::Kind::Down, finger, x, y, Key::Unknown, {}});
}
void Input::TouchMove(int finger, float x, float y) {
    queue.push_back({Queued::Kind::Move, finger, x, y, Key::Unknown, {}});
}
void Input::TouchUp(int finger, float x, float y) {
    queue.push_back({Queued::Kind::Up, finger, x, y, Key::Unknown, {}});
}
void Input::KeyDown(Key key) {
    queue.push_back({Queued::Kind::KeyDown, 0, 0, 0, key, {}});
}
void Input::KeyUp(Key key) {
    queue.push_back({Queued::Kind::KeyUp, 0, 0, 0, key, {}});
}
void Input::Wheel(float delta) {
    // The wheel has no fields of its own: the delta travels in the x slot, where Apply reads it
    // back.
    queue.push_back({Queued::Kind::Wheel, 0, delta, 0, Key::Unknown, {}});
}

void Input::Press(SceneObject& object) {
    // The queue holds a weak reference, so it does not keep the object alive until the next frame.
    // Apply drops the event if the object is gone by then.
    queue.push_back({Queued::Kind::Press, 0, 0, 0, Key::Unknown, object.weak_from_this()});
}
void Input::Release(SceneObject& object) {
    queue.push_back({Queued::Kind::Release, 0, 0, 0, Key::Unknown, object.weak_from_this()});
}
void Input::Tap(SceneObject& object) {
    queue.push_back({Queued::Kind::Tap, 0, 0, 0, Key::Unknown, object.weak_from_this()});
}

// Reads the state after the whole queue was applied. A key that goes down and up within one frame
// is therefore not held, yet both KeyPressed and KeyReleased report it.
bool Input::KeyHeld(Key key) const {
    return std::find(held.begin(), held.end(), key) != held.end();
}
bool Input::KeyPressed(Key key) const {
    return std::find(pressedThisFrame.begin(), pressedThisFrame.end(), key) !=
           pressedThisFrame.end();
}
bool Input::KeyReleased(Key key) const {
    return std::find(releasedThisFrame.begin(), releasedThisFrame.end(), key) !=
           releasedThisFrame.end();
}

SceneObject* Input::HitTest(float x, float y) const {
    // The renderer's walk: later is drawn later, so it is on top.
    SceneObject* hit = nullptr;
    // Elements that do not take touches leave the earlier hit standing, so a touch passes through
    // them to what is drawn beneath.
    WalkCanvas(engine, [&](const CanvasElement& element) {
        if (element.TakesTouchAt({x, y})) {
            hit = &element.object;
        }
    });
    return hit;
}

SceneObject* Input::Target(float x, float y) const {
    if (auto* hit = HitTest(x, y)) {
        return hit;
    }
    // The world test is optional; calling an empty std::function would throw, so without one the
    // touch reaches nothing.
    return worldHitTest ? worldHitTest(x, y) : nullptr;
}

std::optional<glm::vec2> Input::VisibleCentre(const SceneObject& object) const {
    // A rectangle answers for itself before any camera is looked up, so interface objects have a
    // centre even in a scene without a main camera.
    if (const auto* rect = object.Get<UiRect>()) {
        return rect->WorldPosition();
    }
    const Camera* camera = Camera::Main(engine);
    if (!camera) {
        return std::nullopt;
    }
    return camera->WorldToScreenPoint(object.WorldPosition());
}

std::optional<glm::vec2> Input::OnScreen(const SceneObject& object, glm::vec2 centre) const {
    const float w = static_cast<float>(engine.ScreenWidth());
    const float h = static_cast<float>(engine.ScreenHeight());
    // The borders count as inside: on a screen 1080 wide, both x = 0 and x = 1080 pass.
    auto inside = [&](glm::vec2 p) { return p.x >= 0 && p.y >= 0 && p.x <= w && p.y <= h; };
    const auto* rect = object.Get<UiRect>();
    // Without a rectangle there is no extent to clip, so the point is either on the screen or
    // there is no answer.
    if (!rect) {
        return inside(centre) ? std::optional(centre) : std::nullopt;
    }
    // A rectangle partly on the screen is touched at the middle of the part a user sees.
    const ScreenRect r = rect->WorldRect();
    // Clips the rectangle to the screen. With x from -100 to 50 and y from 200 to 300, the visible
    // part runs from (0, 200) to (50, 300); the centre (-25, 250) is outside, so the tap lands at
    // (25, 250).
    const glm::vec2 low = glm::max(glm::vec2(r.x, r.y), glm::vec2(0.0f));
    const glm::vec2 high = glm::min(glm::vec2(r.x + r.width, r.y + r.height), glm::vec2(w, h));
    // No visible area means no answer, also for a rectangle of zero width or height whose centre
    // is on the screen.
    if (!(low.x < high.x && low.y < high.y)) {
        return std::nullopt;
    }
    if (inside(centre)) {
        return centre;
    }
    return (low + high) * 0.5f;
}

// The result points into the vector, so it holds only until pointers is next changed. It is null
// for a finger that has no press on record.
Input::Pointer* Input::FindPointer(int finger) {
    for (auto& p : pointers) {
        if (p.finger == finger) {
            return &p;
        }
    }
    return nullptr;
}

// Ageing has to come before the queue is applied: otherwise the phases, deltas and key edges of
// the new events would be wiped before a component could read them.
void Input::BeginFrame() {
    // Touches that ended last frame are gone; the others are stationary until they move.
    std::erase_if(touches, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
    for (auto& t : touches) {
        t.phase = TouchPhase::Stationary;
        t.delta = glm::vec2(0.0f);
    }
    pressedThisFrame.clear();
    releasedThisFrame.clear();
    wheel = 0;
    // The queue is emptied before any handler runs. An event that a handler queues, such as a Tap
    // from inside OnPress, waits for the next frame and cannot disturb this loop.
    auto events = std::move(queue);
    queue.clear();
    for (auto& q : events) {
        Apply(q);
    }
}

void Input::Apply(const Queued& q) {
    PointerEvent event{q.finger, q.x, q.y, 0, 0};
    switch (q.kind) {
        case Queued::Kind::Down: {
            // A second Down for the same finger replaces its touch and its press, so there is at
            // most one of each per finger. The replaced press gets no OnRelease.
            std::erase_if(touches, [&](const Touch& t) { return t.finger == q.finger; });
            touches.push_back(Touch{q.finger, {q.x, q.y}, {0, 0}, TouchPhase::Began});
            std::erase_if(pointers, [&](const Pointer& p) { return p.finger == q.finger; });
            Pointer pointer{q.finger, {}, {q.x, q.y}, false};
            if (auto* target = Target(q.x, q.y)) {
                if (auto* handled = DispatchPointer(*target, &Component::OnPress, event)) {
                    // The object that handled the press is remembered, which may be a parent of
                    // the one hit. If none handled it, the hit object is kept so that a drag or a
                    // tap can still start there. A press on nothing leaves the reference empty,
                    // and later events of that finger then call no handler.
                    pointer.pressed = handled->weak_from_this();
                } else {
                    pointer.pressed = target->weak_from_this();
                }
            }
            pointers.push_back(pointer);
            break;
        }
        case Queued::Kind::Move: {
            for (auto& t : touches) {
                if (t.finger == q.finger) {
                    // The drag gets this move's own movement; the touch adds up the frame's.
                    const glm::vec2 moved = glm::vec2(q.x, q.y) - t.position;
                    t.delta += moved;
                    t.position = {q.x, q.y};
                    // Began outlasts moves in the same frame, so a component still sees that the
                    // touch is new; the delta shows the movement.
                    if (t.phase != TouchPhase::Began) {
                        t.phase = TouchPhase::Moved;
                    }
                    event.deltaX = moved.x;
                    event.deltaY = moved.y;
                }
            }
            Pointer* p = FindPointer(q.finger);
            auto pressed = p ? p->pressed.lock() : nullptr;
            if (!pressed) {
                break;
            }
            // The distance is measured from where the finger went down, not from the previous
            // move, so slow movement adds up. At a density of 3 the threshold is 30 pixels. If no
            // object handles OnBeginDrag, dragging stays false and each later move beyond the
            // threshold asks again.
            if (!p->dragging && glm::length(glm::vec2(q.x, q.y) - p->start) >= DragThreshold()) {
                if (auto* handler = DispatchPointer(*pressed, &Component::OnBeginDrag, event)) {
                    p->dragging = true;
                    // The drag's handler takes over the press: later OnDrag, OnRelease and
                    // OnEndDrag calls start from it, not from the object first pressed.
                    p->pressed = handler->weak_from_this();
                    pressed = handler->shared_from_this();
                    // The movement so far belongs to the drag.
                    PointerEvent first = event;
                    // At density 1, a press at (100, 100) with moves to (104, 100) and (112, 100)
                    // begins the drag on the second move. OnBeginDrag gets that move's 8 pixels,
                    // the first OnDrag all 12.
                    first.deltaX = q.x - p->start.x;
                    first.deltaY = q.y - p->start.y;
                    DispatchPointer(*pressed, &Component::OnDrag, first);
                }
                break;
            }
            if (p->dragging) {
                DispatchPointer(*pressed, &Component::OnDrag, event);
            }
            break;
        }
        case Queued::Kind::Up: {
            for (auto& t : touches) {
                if (t.finger == q.finger) {
                    t.delta += glm::vec2(q.x, q.y) - t.position;
                    t.position = {q.x, q.y};
                    // The touch stays in the list as Ended until the next BeginFrame, so
                    // components have one frame to see it.
                    t.phase = TouchPhase::Ended;
                }
            }
            Pointer* p = FindPointer(q.finger);
            if (!p) {
                break;
            }
            // Works on a copy, because the entry is erased before the handlers run and p then no
            // longer points to it.
            Pointer pointer = *p;
            std::erase_if(pointers, [&](const Pointer& ptr) { return ptr.finger == q.finger; });
            auto pressed = pointer.pressed.lock();
            if (!pressed || pressed->IsDestroyed()) {
                break;
            }
            DispatchPointer(*pressed, &Component::OnRelease, event);
            // A drag ends with OnRelease, then OnEndDrag, and never becomes a tap.
            if (pointer.dragging) {
                DispatchPointer(*pressed, &Component::OnEndDrag, event);
                break;
            }
            // The hit test runs again after OnRelease, so it sees the scene as that handler left
            // it. Only a release over the pressed object or one of its descendants is a tap;
            // sliding off a button cancels it.
            SceneObject* under = Target(q.x, q.y);
            if (under && (under == pressed.get() || under->IsDescendantOf(*pressed))) {
                DispatchPointer(*under, &Component::OnTap, event);
            }
            break;
        }
        case Queued::Kind::KeyDown:
            // Repeated downs of a held key are ignored, so a host that sends key repeats causes
            // one KeyPressed, not one per repeat.
            if (!KeyHeld(q.key)) {
                held.push_back(q.key);
                pressedThisFrame.push_back(q.key);
            }
            break;
        case Queued::Kind::KeyUp:
            if (KeyHeld(q.key)) {
                std::erase(held, q.key);
                releasedThisFrame.push_back(q.key);
            }
            break;
        case Queued::Kind::Wheel:
            // Several wheel events in one frame add up.
            wheel += q.x;
            break;
        case Queued::Kind::Press:
        case Queued::Kind::Release: {
            auto object = q.object.lock();
            if (!object || object->IsDestroyed() || !object->ActiveInHierarchy()) {
                break;
            }
            // Without a visible centre the handlers still run, with the position (0, 0).
            PointerEvent at{0, 0, 0, 0, 0};
            if (auto c = VisibleCentre(*object)) {
                at.x = c->x;
                at.y = c->y;
            }
            DispatchPointer(
                *object,
                q.kind == Queued::Kind::Press ? &Component::OnPress : &Component::OnRelease, at);
            break;
        }
        case Queued::Kind::Tap: {
            auto object = q.object.lock();
            if (!object || object->IsDestroyed() || !object->ActiveInHierarchy()) {
                break;
            }
            auto centre = VisibleCentre(*object);
            if (!centre) {
                // Neither a rectangle nor seen by a camera: nothing on the screen can cover it.
                const PointerEvent at{0, 0, 0, 0, 0};
                DispatchPointer(*object, &Component::OnPress, at);
                DispatchPointer(*object, &Component::OnRelease, at);
                DispatchPointer(*object, &Component::OnTap, at);
                break;
            }
            std::optional<glm::vec2> on = OnScreen(*object, *centre);
            if (!on) {
                // A user cannot touch what lies wholly outside the screen.
                Log::Info("tap " + object->Path() + " is off screen");
                break;
            }
            centre = on;
            SceneObject* under = Target(centre->x, centre->y);
            // A covered object is only logged: the tap still goes to what covers it, as a finger's
            // would.
            if (under != object.get() && (!under || !under->IsDescendantOf(*object))) {
                Log::Info("tap " + object->Path() + " reached " +
                          (under ? under->Path() : std::string("nothing")));
            }
            if (!under) {
                break;
            }
            const PointerEvent at{0, centre->x, centre->y, 0, 0};
            // The order is that of a real touch: press, release, tap. Each call climbs on its own,
            // so different ancestors may handle the three.
            DispatchPointer(*under, &Component::OnPress, at);
            DispatchPointer(*under, &Component::OnRelease, at);
            DispatchPointer(*under, &Component::OnTap, at);
            break;
        }
    }
}
