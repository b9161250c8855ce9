// The AR tracking framework as the AR components (ArSession, ArOrigin, ArCamera,
// PlaneDetection, ArRaycast, ArAnchors) see it; they find it through the engine
// (engine.Get<ArFramework>()). The desktop's simulated one is desktop/ArSimulation.h.
//
// Poses are in session space: the local space of the AR origin's object.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string_view>
#include <vector>

enum class ArSessionState {
    None,
    Unsupported,
    CheckingAvailability,
    NeedsInstall,
    Installing,
    Ready,
    SessionInitializing,
    SessionTracking
};

std::string_view ArSessionStateName(ArSessionState state);

struct ArPose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// A detected plane: its centre pose (the pose's up axis is the plane's normal) and its outline,
// a polygon in the plane's own x-z coordinates around the centre.
struct ArPlane {
    std::uint64_t id = 0;
    ArPose pose;
    std::vector<glm::vec2> boundary;
    bool horizontal = true;
};

// A running availability check; a routine can co_await it. It finishes a few frames after it
// was asked for (at once when the answer is known already); the answer is the session state.
class ArAvailabilityCheck {
public:
    bool IsDone() const { return done; }
    static std::shared_ptr<ArAvailabilityCheck> Finished() {
        auto check = std::make_shared<ArAvailabilityCheck>();
        check->done = true;
        return check;
    }

    // For the framework: the answer is known.
    void Finish() { done = true; }

private:
    bool done = false;
};

class ArFramework {
public:
    virtual ~ArFramework() = default;

    virtual ArSessionState State() const = 0;
    virtual std::shared_ptr<ArAvailabilityCheck> CheckAvailability() = 0;
    bool Tracking() const { return State() == ArSessionState::SessionTracking; }
    // Each enabled session counts; the device is tracked while at least one is enabled.
    virtual void SessionEnabled(bool enabled) = 0;

    // The floor, once tracking has found it.
    virtual bool FloorFound() const = 0;
    virtual const ArPlane& Floor() const = 0;
    // The device's pose now.
    virtual ArPose DevicePose() const = 0;
    // The number of the current tracking frame.
    virtual std::uint64_t Frame() const = 0;
    virtual std::uint64_t NewTrackableId() = 0;
    // Whether placing anchors is refused.
    virtual bool RefusesAnchors() const = 0;
};
