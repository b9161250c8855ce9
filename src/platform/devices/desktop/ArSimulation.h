// The AR tracking framework of the desktop: a simulated phone in a room with a floor. The run
// installs one; the AR components find it through the engine as their ArFramework.
//
//   ArSimulation ar;
//   ar.Install(engine);                            // provides it and steps it every frame
//   ar.availability = ArSessionState::Unsupported;  // what the availability check will find
//
// The device stands about 1.4 m above the floor, looks down about 30 degrees and sways a little
// on its own from the start. Once a session tracks and the device has moved a few centimetres,
// plane detection finds the floor: a horizontal polygon of several metres in front of it, which
// a touch in the middle of the screen lands on. Poses are in session space: the local space of
// the AR origin's object.
//
// In place of a phone's camera picture it is also the backdrop of the device's camera: a room
// around the device (a tiled floor, plain walls, a door and windows ahead, a ceiling), seen
// from the device's pose, and the floor's outline once detection has found it and while it
// still looks for planes.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "platform/devices/ArFramework.h"
#include "platform/engine/Registration.h"
#include "platform/render/Backdrop.h"
#include "platform/render/Texture.h"

class Engine;

class ArSimulation final : public ArFramework, public Backdrop {
public:
    ArSimulation();
    ~ArSimulation() override;
    ArSimulation(const ArSimulation&) = delete;
    ArSimulation& operator=(const ArSimulation&) = delete;

    void Install(Engine& engine);
    void Uninstall();
    static ArSimulation* Of(const Engine& engine);

    // What the run sets.
    ArSessionState availability = ArSessionState::Ready;  // the answer of the availability check
    int checkFrames = 3;                                  // frames an availability check takes
    int startFrames = 2;  // frames from a session's start to tracking
    float sway = 1;       // scale of the device's own movement; 0 holds it still
    float motionToFindFloor =
        0.05f;  // metres the device moves while tracking before the floor shows
    bool refuseAnchors = false;

    // The device's resting pose in session space, without the sway.
    void SetDevicePose(const glm::vec3& position, float yawDegrees, float pitchDownDegrees);

    // The user moving the phone, spread over `seconds` of the device's time (at once for 0).
    // A move is in metres along the phone's heading on the floor (its yaw only): x to the right,
    // y up, z forward, so walking forward with the phone tilted down never goes into the floor;
    // the phone stays at least kMinHeight above it. A turn is in degrees: yaw to the right, pitch
    // up, the pitch kept within kMaxPitch of level.
    void MoveDevice(const glm::vec3& rightUpForward, double seconds = 0);
    void TurnDevice(float yawRightDegrees, float pitchUpDegrees, double seconds = 0);
    // Back to the pose the device starts in; motions under way end.
    void ResetDevicePose();
    static constexpr float kMinHeight = 0.1f;
    static constexpr float kMaxPitch = 85.0f;
    static constexpr glm::vec3 kStartPosition{0.0f, 1.4f, 0.0f};
    static constexpr float kStartPitchDown = 30.0f;
    // The resting pose without the sway: position, yaw to the right and pitch down in degrees.
    glm::vec3 RestingPosition() const { return basePosition; }
    float RestingYaw() const { return baseYaw; }
    float RestingPitchDown() const { return basePitchDown; }
    // The pose now, sway included.
    ArPose DevicePose() const override;

    // Session.
    ArSessionState State() const override { return state; }
    std::shared_ptr<ArAvailabilityCheck> CheckAvailability() override;
    void SessionEnabled(bool enabled) override;
    // Whether an AR session component is active (the AR view shows).
    bool SessionRunning() const { return enabledSessions > 0; }

    // The floor, once tracking has seen enough movement.
    bool FloorFound() const override { return floorFound; }
    const ArPlane& Floor() const override { return floor; }

    std::uint64_t Frame() const override { return frame; }
    std::uint64_t NewTrackableId() override { return nextId++; }
    bool RefusesAnchors() const override { return refuseAnchors; }

    // One frame of the device (the installed hook calls it with the frame's real time).
    void Advance(double realSeconds);

    // The room and, while plane detection runs, the floor's outline, for the device's camera
    // only (a camera on the AR origin's object with the AR camera component).
    std::span<const BackdropPiece> Behind(const Camera& camera) override;
    // The room in session space: the floor at y 0 from kRoomMin to kRoomMax, walls kRoomHeight
    // high; the door and a window are in the wall ahead (+z).
    static constexpr glm::vec2 kRoomMin{-4.0f, -3.0f};
    static constexpr glm::vec2 kRoomMax{4.0f, 6.0f};
    static constexpr float kRoomHeight = 2.7f;
    static constexpr glm::vec4 kDoorColour{0.45f, 0.28f, 0.15f, 1.0f};
    static constexpr glm::vec4 kOutlineColour{0.2f, 0.95f, 1.0f, 1.0f};

private:
    struct Motion {
        glm::vec3 move{0.0f};
        float yaw = 0;
        float pitchUp = 0;
        double seconds = 0;
        double done = 0;
    };
    void Apply(const Motion& motion, float fraction);

    Engine* engine = nullptr;
    std::vector<Motion> motions;
    Registration hook;
    std::uint64_t frame = 0;
    double deviceTime = 0;
    ArSessionState state = ArSessionState::None;
    std::uint64_t checkDoneAt = 0;
    std::vector<std::shared_ptr<ArAvailabilityCheck>> pendingChecks;
    std::uint64_t trackingAt = 0;
    int enabledSessions = 0;
    glm::vec3 basePosition = kStartPosition;
    float baseYaw = 0;
    float basePitchDown = kStartPitchDown;
    bool tracked = false;
    ArPose lastPose;
    double travelled = 0;
    bool floorFound = false;
    ArPlane floor;
    std::uint64_t nextId = 1;
    Texture floorTiles;
    std::vector<BackdropPiece> room;    // in session space, made once
    std::vector<BackdropPiece> pieces;  // this frame's, in world space; kept to reuse its storage
};
