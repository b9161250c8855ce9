// Input: touches, keys, the mouse wheel, and presses, taps and drags delivered to the scene
// objects under a touch. The host queues what happened; the input takes it at the start of the
// next frame, so every component sees the same state during a frame.
//
//   Input input(engine);                   // installs itself as the engine's Input service
//   input.TouchDown(0, 540, 960);          // host side
//   if (auto* in = GetEngine().Get<Input>(); in && in->KeyHeld(Key::Escape)) ...
#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/engine/Engine.h"

enum class Key { Escape, VolumeUp, VolumeDown, Space, Return, Shift, Control, Unknown };

// "escape" (also "back"), "volumeup", "volumedown", "space", "return", "shift", "control".
Key KeyFromName(std::string_view name);

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
    int finger = 0;
    glm::vec2 position{0.0f};  // screen pixels, origin bottom left
    glm::vec2 delta{0.0f};     // movement since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    explicit Input(Engine& engine);
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // Host side.
    void TouchDown(int finger, float x, float y);
    void TouchMove(int finger, float x, float y);
    void TouchUp(int finger, float x, float y);
    void KeyDown(Key key);
    void KeyUp(Key key);
    void Wheel(float delta);
    // Scripted presses and releases on a given object, as if a touch had landed on it.
    void Press(SceneObject& object);
    void Release(SceneObject& object);
    // A tap at the object's visible centre, through the hit test as a finger would: what is
    // drawn on top there receives it. When that is not the object (or a part of it), the log
    // says "tap PATH reached OTHER". An object with no place on the screen (no rectangle, no
    // camera that sees it) receives the tap itself.
    void Tap(SceneObject& object);

    // Component side: the state of the current frame.
    int TouchCount() const { return static_cast<int>(touches.size()); }
    const Touch& GetTouch(int index) const { return touches.at(index); }
    bool KeyHeld(Key key) const;
    bool KeyPressed(Key key) const;  // went down this frame
    bool KeyReleased(Key key) const;
    float WheelAxis() const { return wheel; }

    // The topmost drawn user-interface element that takes touches under a screen point.
    SceneObject* HitTest(float x, float y) const;
    // What a touch at a screen point reaches: the interface first, then the 3D content.
    SceneObject* Target(float x, float y) const;
    // Where an object shows on the screen (origin bottom left): a rectangle's centre as drawn,
    // or a 3D object's position through the main camera; none when it does not show there.
    std::optional<glm::vec2> VisibleCentre(const SceneObject& object) const;
    // Where a tap at `centre` on `object` lands on the screen: the centre itself, or for a
    // rectangle partly outside the middle of the part inside; none when it is wholly outside.
    std::optional<glm::vec2> OnScreen(const SceneObject& object, glm::vec2 centre) const;
    // For 3D content: asked when no user-interface element is under a touch.
    void SetWorldHitTest(std::function<SceneObject*(float, float)> test) {
        worldHitTest = std::move(test);
    }

    // How far a finger moves before a press becomes a drag: the same distance on every screen,
    // so more pixels on a denser one.
    static constexpr float kDragSlopPoints = 10.0f;
    float DragThreshold() const { return kDragSlopPoints * engine.ScreenDensity(); }

private:
    struct Queued {
        enum class Kind { Down, Move, Up, KeyDown, KeyUp, Wheel, Press, Release, Tap } kind;
        int finger = 0;
        float x = 0, y = 0;
        Key key = Key::Unknown;
        std::weak_ptr<SceneObject> object;
    };
    struct Pointer {
        int finger = 0;
        std::weak_ptr<SceneObject> pressed;  // what the press landed on
        glm::vec2 start{0.0f};
        bool dragging = false;
    };

    void BeginFrame();
    void Apply(const Queued& q);
    Pointer* FindPointer(int finger);

    Engine& engine;
    Registration hook;
    std::vector<Queued> queue;
    std::vector<Touch> touches;
    std::vector<Pointer> pointers;
    std::vector<Key> held;
    std::vector<Key> pressedThisFrame;
    std::vector<Key> releasedThisFrame;
    float wheel = 0;
    float pendingWheel = 0;
    std::function<SceneObject*(float, float)> worldHitTest;
};

// Delivers a pointer event to the object's components, then to its parents until one handles it.
// Returns the object that handled it, or null.
SceneObject* DispatchPointer(SceneObject& object, bool (Component::*handler)(const PointerEvent&),
                             const PointerEvent& event);
