/*
 * Plays the part of a phone's AR tracking. Install registers the object with an engine and hooks
 * Advance to the start of its frames; there timed motions shift the resting pose, the session
 * state steps on, and the distance travelled decides when the floor is found. DevicePose lays the
 * sway over the resting pose on demand, and Behind carries the room, built once by the
 * constructor, into world space for the AR camera. Timed motions and pending checks wait for
 * Advance, which alone moves the frame counter and the device clock.
 */
#include "platform/devices/desktop/ArSimulation.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/devices/ArCamera.h"
#include "platform/devices/PlaneDetection.h"
#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"

namespace {

constexpr float kTile = 0.5f;  // metres
constexpr int kTilePixels = 32;

// Scales first and then translates, so the size does not stretch the centre's offset.
glm::mat4 BoxAt(glm::vec3 centre, glm::vec3 size) {
    return glm::scale(glm::translate(glm::mat4(1.0f), centre), size);
}

// Stone tiles in two shades with darker joints, one texture over the whole floor.
Texture FloorTiles(int columns, int rows) {
    Texture t(columns * kTilePixels, rows * kTilePixels);
    for (int y = 0; y < t.Height(); ++y) {
        for (int x = 0; x < t.Width(); ++x) {
            // The joint test comes before the shade, so two pixels of 32, about 3 cm, are dark
            // along two sides of each tile.
            const bool joint = x % kTilePixels < 2 || y % kTilePixels < 2;
            const bool dark = ((x / kTilePixels) + (y / kTilePixels)) % 2 == 1;
            t.SetPixel(x, y,
                       joint  ? Rgba{110, 100, 88, 255}
                       : dark ? Rgba{172, 156, 132, 255}
                              : Rgba{210, 196, 170, 255});
        }
    }
    return t;
}

}  // namespace

ArSimulation::ArSimulation() {
    // The part of the room's floor that detection outlines: it reaches from under the device to
    // about five metres ahead (session +z), wider than the view.
    floor.id = NewTrackableId();
    floor.pose.position = {0.0f, 0.0f, 2.0f};
    // Corners are x and z offsets from the pose: z runs from 2 - 2.7 = -0.7 to 2 + 3.2 = 5.2,
    // inside the room's -3 to 6.
    floor.boundary = {{-2.0f, -2.5f}, {2.0f, -2.7f}, {2.6f, 0.0f},
                      {1.8f, 3.0f},   {-1.5f, 3.2f}, {-2.5f, 0.5f}};
    floor.horizontal = true;

    const glm::vec2 extent = kRoomMax - kRoomMin;
    const glm::vec2 middle = (kRoomMin + kRoomMax) * 0.5f;
    // 8 by 9 metres at 0.5 a tile make 16 by 18 tiles, a texture of 512 by 576 pixels.
    floorTiles = FloorTiles(static_cast<int>(std::lround(extent.x / kTile)),
                            static_cast<int>(std::lround(extent.y / kTile)));
    const float h = kRoomHeight;
    const float t = 0.1f;  // walls' thickness, outside the room
    const glm::vec4 wall{0.86f, 0.84f, 0.78f, 1.0f};
    const glm::vec4 frameColour{0.95f, 0.95f, 0.93f, 1.0f};
    const glm::vec4 glass{0.55f, 0.75f, 0.95f, 1.0f};
    auto add = [&](glm::vec3 centre, glm::vec3 size, glm::vec4 colour, bool lit = true) {
        room.push_back({RenderedSurface::Shape::Box, BoxAt(centre, size), colour, nullptr, lit});
    };
    // The piece points at the floorTiles member, so that texture must stay in place as long as the
    // room is drawn.
    room.push_back({RenderedSurface::Shape::Plane,
                    BoxAt({middle.x, 0.0f, middle.y}, {extent.x, 1.0f, extent.y}), glm::vec4(1.0f),
                    &floorTiles, true});
    // Centres sit half a thickness outside, so the inner faces lie on the room's limits (z 6.0 to
    // 6.1 here); the extra 2 * t closes the corners.
    add({middle.x, h / 2, kRoomMax.y + t / 2}, {extent.x + 2 * t, h, t}, wall);
    add({middle.x, h / 2, kRoomMin.y - t / 2}, {extent.x + 2 * t, h, t}, wall);
    add({kRoomMin.x - t / 2, h / 2, middle.y}, {t, h, extent.y + 2 * t}, wall);
    add({kRoomMax.x + t / 2, h / 2, middle.y}, {t, h, extent.y + 2 * t}, wall);
    add({middle.x, h + t / 2, middle.y}, {extent.x + 2 * t, t, extent.y + 2 * t}, wall);
    // Ahead: a door to the right, a window to the left; another window in the left wall.
    const float ahead = kRoomMax.y - 0.01f;
    add({1.05f, 1.0f, ahead}, {0.9f, 2.0f, 0.02f}, kDoorColour);
    add({0.75f, 1.0f, ahead - 0.015f}, {0.08f, 0.08f, 0.02f}, {0.8f, 0.75f, 0.4f, 1.0f});
    add({-1.2f, 1.45f, ahead}, {1.3f, 1.1f, 0.02f}, frameColour);
    // The glass stands 1 cm in front of its frame so that the two faces do not coincide, and is 16
    // cm smaller, which leaves an 8 cm border. It is unlit, so it keeps its colour.
    add({-1.2f, 1.45f, ahead - 0.01f}, {1.14f, 0.94f, 0.02f}, glass, false);
    const float left = kRoomMin.x + 0.01f;
    add({left, 1.45f, 2.0f}, {0.02f, 1.1f, 1.3f}, frameColour);
    add({left + 0.01f, 1.45f, 2.0f}, {0.02f, 0.94f, 1.14f}, glass, false);
    // Skirting boards show where each wall meets the floor.
    const glm::vec4 skirting{0.35f, 0.3f, 0.26f, 1.0f};
    add({middle.x, 0.04f, kRoomMax.y - 0.01f}, {extent.x, 0.08f, 0.02f}, skirting);
    add({middle.x, 0.04f, kRoomMin.y + 0.01f}, {extent.x, 0.08f, 0.02f}, skirting);
    add({kRoomMin.x + 0.01f, 0.04f, middle.y}, {0.02f, 0.08f, extent.y}, skirting);
    add({kRoomMax.x - 0.01f, 0.04f, middle.y}, {0.02f, 0.08f, extent.y}, skirting);
}

// The span returned views the pieces member: the next call rewrites it, so use it before then.
std::span<const BackdropPiece> ArSimulation::Behind(const Camera& camera) {
    pieces.clear();
    const SceneObject& eye = camera.Object();
    if (!eye.Get<ArCamera>()) {
        return {};
    }
    // Session space is the origin's: the camera's parent, which moves it to the device's pose.
    const glm::mat4 session = eye.Parent() ? eye.Parent()->WorldMatrix() : glm::mat4(1.0f);
    for (const BackdropPiece& piece : room) {
        pieces.push_back(piece);
        pieces.back().model = session * piece.model;
    }
    // Before Install there is no engine to ask, and the room is shown without an outline.
    const PlaneDetection* planes = engine ? engine->FindFirst<PlaneDetection>() : nullptr;
    if (floorFound && planes && planes->DetectsHorizontal()) {
        // The outline as thin flat bars a little above the floor, one per edge.
        const glm::mat4 plane = session * glm::translate(glm::mat4(1.0f), floor.pose.position) *
                                glm::mat4_cast(floor.pose.rotation);
        const std::size_t n = floor.boundary.size();
        for (std::size_t i = 0; i < n; ++i) {
            const glm::vec2 a = floor.boundary[i];
            // The remainder joins the last corner back to the first.
            const glm::vec2 b = floor.boundary[(i + 1) % n];
            const glm::vec2 d = b - a;
            const glm::vec2 mid = (a + b) * 0.5f;
            // A turn about +y takes +x towards -z, hence the minus: an edge along +z, d = (0, 1),
            // gives -90 degrees.
            const float turn = std::atan2(-d.y, d.x);
            // Each bar is lengthened by its own width of 3 cm, so neighbours overlap at the
            // corners instead of leaving notches.
            const glm::mat4 edge =
                glm::translate(glm::mat4(1.0f), {mid.x, 0.004f, mid.y}) *
                glm::mat4_cast(glm::angleAxis(turn, glm::vec3(0, 1, 0))) *
                glm::scale(glm::mat4(1.0f), {glm::length(d) + 0.03f, 0.004f, 0.03f});
            pieces.push_back(
                {RenderedSurface::Shape::Box, plane * edge, kOutlineColour, nullptr, false});
        }
    }
    return pieces;
}

ArSimulation::~ArSimulation() {
    Uninstall();
    // Callers share these checks, and no Advance will come to finish them.
    for (auto& check : pendingChecks) {
        check->Finish();
    }
}

// Serves one engine at a time: an earlier installation is withdrawn first. The hook holds this
// object's address, so Uninstall must run before the object goes, as the destructor sees to.
void ArSimulation::Install(Engine& target) {
    Uninstall();
    engine = &target;
    engine->Provide<ArSimulation>(this);
    engine->Provide<ArFramework>(this);
    engine->Provide<Backdrop>(this);
    hook = engine->AddFrameStartHook([this] { Advance(engine->Time().realDelta); });
}

void ArSimulation::Uninstall() {
    if (!engine) {
        return;
    }
    hook.Reset();
    // Each service is withdrawn only if it is still this object, so that a simulation installed
    // later keeps its place. Pose and session state are left as they are.
    if (engine->Get<ArSimulation>() == this) {
        engine->Provide<ArSimulation>(nullptr);
    }
    if (engine->Get<ArFramework>() == this) {
        engine->Provide<ArFramework>(nullptr);
    }
    if (engine->Get<Backdrop>() == this) {
        engine->Provide<Backdrop>(nullptr);
    }
    engine = nullptr;
}

ArSimulation* ArSimulation::Of(const Engine& engine) {
    return engine.Get<ArSimulation>();
}

// Motions under way are not cancelled; they go on from the new pose.
void ArSimulation::SetDevicePose(const glm::vec3& position, float yawDegrees,
                                 float pitchDownDegrees) {
    basePosition = position;
    baseYaw = yawDegrees;
    basePitchDown = pitchDownDegrees;
}

void ArSimulation::MoveDevice(const glm::vec3& rightUpForward, double seconds) {
    Motion m;
    m.move = rightUpForward;
    m.seconds = seconds;
    // Timed motions queue up and run side by side, not one after another. A zero, negative or
    // non-finite duration applies the whole motion at once.
    if (seconds > 0 && std::isfinite(seconds)) {
        motions.push_back(m);
    } else {
        Apply(m, 1);
    }
}

void ArSimulation::TurnDevice(float yawRightDegrees, float pitchUpDegrees, double seconds) {
    Motion m;
    m.yaw = yawRightDegrees;
    m.pitchUp = pitchUpDegrees;
    m.seconds = seconds;
    if (seconds > 0 && std::isfinite(seconds)) {
        motions.push_back(m);
    } else {
        Apply(m, 1);
    }
}

void ArSimulation::ResetDevicePose() {
    motions.clear();
    SetDevicePose(kStartPosition, 0, kStartPitchDown);
}

// Adds a share of the whole motion; the shares of a timed motion sum to 1 over its frames.
// Components that are not finite count as 0, so they cannot spoil the pose.
void ArSimulation::Apply(const Motion& m, float fraction) {
    if (!std::isfinite(fraction) || fraction <= 0) {
        return;
    }
    auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
    // Uses the yaw of this moment, so a walk during a turn follows a curve. At yaw 90, forward
    // (+z) becomes +x.
    const glm::quat heading = glm::angleAxis(glm::radians(baseYaw), glm::vec3(0, 1, 0));
    const glm::vec3 along = heading * glm::vec3(finite(m.move.x), 0.0f, finite(m.move.z));
    basePosition += fraction * (along + glm::vec3(0.0f, finite(m.move.y), 0.0f));
    basePosition.y = std::max(basePosition.y, kMinHeight);
    baseYaw = std::fmod(baseYaw + fraction * finite(m.yaw), 360.0f);
    // Pitch is stored downwards, so looking up subtracts: from 30, a turn of 50 up gives -20.
    basePitchDown = std::clamp(basePitchDown - fraction * finite(m.pitchUp), -kMaxPitch, kMaxPitch);
}

ArPose ArSimulation::DevicePose() const {
    // A hand never holds still: slow sways of a few centimetres and degrees, each at its own
    // pace, all starting from the resting pose.
    constexpr double kTurn = 2.0 * glm::pi<double>();
    const double t = deviceTime;
    const float s = std::isfinite(sway) ? sway : 0.0f;
    auto wave = [t](double amplitude, double period) {
        return static_cast<float>(amplitude * std::sin(kTurn * t / period));
    };
    ArPose pose;
    pose.position =
        basePosition + s * glm::vec3(wave(0.04, 2.7), wave(0.02, 3.3), wave(0.025, 4.4));
    const float yaw = baseYaw + s * wave(2.0, 6.1);
    const float pitch = basePitchDown + s * wave(1.5, 5.3);
    // Pitch applies first and yaw second, about the vertical, so the view never rolls sideways.
    pose.rotation = glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0)) *
                    glm::angleAxis(glm::radians(pitch), glm::vec3(1, 0, 0));
    return pose;
}

std::shared_ptr<ArAvailabilityCheck> ArSimulation::CheckAvailability() {
    if (state == ArSessionState::None) {
        state = ArSessionState::CheckingAvailability;
        // At least one frame passes before the answer: asked in frame 10 with checkFrames 3, it
        // comes in frame 13. Callers who ask meanwhile get checks of their own that finish in that
        // same frame.
        checkDoneAt = frame + static_cast<std::uint64_t>(std::max(checkFrames, 1));
    }
    if (state == ArSessionState::CheckingAvailability) {
        auto check = std::make_shared<ArAvailabilityCheck>();
        pendingChecks.push_back(check);
        return check;
    }
    return ArAvailabilityCheck::Finished();
}

void ArSimulation::SessionEnabled(bool enabled) {
    // Held at 0, so a surplus disable cannot swallow the next enable.
    enabledSessions = std::max(0, enabledSessions + (enabled ? 1 : -1));
}

void ArSimulation::Advance(double realSeconds) {
    // Frames count even when no time passes, so checks and session starts still progress while the
    // clock stands.
    ++frame;
    if (realSeconds > 0 && std::isfinite(realSeconds)) {
        deviceTime += realSeconds;
        // The user's motions under way, each its share of this frame.
        for (auto& m : motions) {
            // The last step is cut to what remains: a 1 s motion at 0.4 s a frame gets 0.4, 0.4
            // and 0.2.
            const double step = std::min(realSeconds, m.seconds - m.done);
            m.done += step;
            Apply(m, static_cast<float>(step / m.seconds));
        }
        // The tolerance drops a motion whose summed steps fall short of its length by rounding
        // alone.
        std::erase_if(motions, [](const Motion& m) { return m.done >= m.seconds - 1e-9; });
    }

    if (enabledSessions > 0 && state == ArSessionState::None) {
        CheckAvailability();  // a session started without a check asks for one itself
    }
    if (state == ArSessionState::CheckingAvailability && frame >= checkDoneAt) {
        // The answer is one of the states a check can end in.
        const bool sessionState = availability == ArSessionState::SessionInitializing ||
                                  availability == ArSessionState::SessionTracking ||
                                  availability == ArSessionState::CheckingAvailability;
        state = sessionState ? ArSessionState::Ready : availability;
        // The state is set before the checks finish, so whoever sees one finished can read the
        // answer.
        for (auto& check : pendingChecks) {
            check->Finish();
        }
        pendingChecks.clear();
    }

    // The steps are ordered so that several can happen in one frame. With the defaults, a check
    // begun in frame 1 ends in frame 4, the session initializes in that same frame and tracks in
    // frame 6. A state such as Unsupported matches no branch, so no session starts.
    if (enabledSessions > 0) {
        if (state == ArSessionState::Ready) {
            state = ArSessionState::SessionInitializing;
            trackingAt = frame + static_cast<std::uint64_t>(std::max(startFrames, 0));
        }
        if (state == ArSessionState::SessionInitializing && frame >= trackingAt) {
            state = ArSessionState::SessionTracking;
            // Forgets the last pose, so movement made between sessions is not counted.
            tracked = false;
        }
    } else if (state == ArSessionState::SessionInitializing ||
               state == ArSessionState::SessionTracking) {
        // Back to Ready, not None: the next session needs no new check, and a floor already found
        // stays found.
        state = ArSessionState::Ready;
    }

    if (state == ArSessionState::SessionTracking) {
        const ArPose pose = DevicePose();
        if (tracked) {
            // Turning counts too: a quarter of a metre per radian. The angle comes from the
            // relative turn's vector part, which stays exact for a device held still.
            const glm::quat turn = glm::inverse(lastPose.rotation) * pose.rotation;
            // The absolute value treats a quaternion and its negative as the same turn, keeping
            // the angle within 0 to 180 degrees.
            const float turned =
                2.0f * std::atan2(glm::length(glm::vec3(turn.x, turn.y, turn.z)), std::abs(turn.w));
            // Sums the path, not the distance from the start, so swaying to and fro counts. A turn
            // of 0.2 radians adds 0.05, enough for the default threshold.
            travelled += glm::length(pose.position - lastPose.position) + 0.25f * turned;
        }
        lastPose = pose;
        tracked = true;
        if (!floorFound && travelled >= motionToFindFloor) {
            floorFound = true;
        }
    }
}
