#include "platform/devices/desktop/ArSimulation.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "platform/engine/Engine.h"

ArSimulation::ArSimulation() {
    // The part of the room's floor that detection outlines: it reaches from under the device to
    // about five metres ahead (session +z), wider than the view.
    floor.id = NewTrackableId();
    floor.pose.position = {0.0f, 0.0f, 2.0f};
    floor.boundary = {{-2.0f, -2.5f}, {2.0f, -2.7f}, {2.6f, 0.0f},
                      {1.8f, 3.0f},   {-1.5f, 3.2f}, {-2.5f, 0.5f}};
    floor.horizontal = true;
}

ArSimulation::~ArSimulation() {
    Uninstall();
    for (auto& check : pendingChecks) {
        check->Finish();
    }
}

void ArSimulation::Install(Engine& target) {
    Uninstall();
    engine = &target;
    engine->Provide<ArSimulation>(this);
    engine->Provide<ArFramework>(this);
    hook = engine->AddFrameStartHook([this] { Advance(engine->Time().realDelta); });
}

void ArSimulation::Uninstall() {
    if (!engine) {
        return;
    }
    engine->RemoveFrameStartHook(hook);
    if (engine->Get<ArSimulation>() == this) {
        engine->Provide<ArSimulation>(nullptr);
    }
    if (engine->Get<ArFramework>() == this) {
        engine->Provide<ArFramework>(nullptr);
    }
    engine = nullptr;
    hook = 0;
}

ArSimulation* ArSimulation::Of(const Engine& engine) {
    return engine.Get<ArSimulation>();
}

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

void ArSimulation::Apply(const Motion& m, float fraction) {
    if (!std::isfinite(fraction) || fraction <= 0) {
        return;
    }
    auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
    const glm::quat heading = glm::angleAxis(glm::radians(baseYaw), glm::vec3(0, 1, 0));
    const glm::vec3 along = heading * glm::vec3(finite(m.move.x), 0.0f, finite(m.move.z));
    basePosition += fraction * (along + glm::vec3(0.0f, finite(m.move.y), 0.0f));
    basePosition.y = std::max(basePosition.y, kMinHeight);
    baseYaw = std::fmod(baseYaw + fraction * finite(m.yaw), 360.0f);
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
    pose.rotation = glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0)) *
                    glm::angleAxis(glm::radians(pitch), glm::vec3(1, 0, 0));
    return pose;
}

std::shared_ptr<ArAvailabilityCheck> ArSimulation::CheckAvailability() {
    if (state == ArSessionState::None) {
        state = ArSessionState::CheckingAvailability;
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
    enabledSessions = std::max(0, enabledSessions + (enabled ? 1 : -1));
}

void ArSimulation::Advance(double realSeconds) {
    ++frame;
    if (realSeconds > 0 && std::isfinite(realSeconds)) {
        deviceTime += realSeconds;
        // The user's motions under way, each its share of this frame.
        for (auto& m : motions) {
            const double step = std::min(realSeconds, m.seconds - m.done);
            m.done += step;
            Apply(m, static_cast<float>(step / m.seconds));
        }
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
        for (auto& check : pendingChecks) {
            check->Finish();
        }
        pendingChecks.clear();
    }

    if (enabledSessions > 0) {
        if (state == ArSessionState::Ready) {
            state = ArSessionState::SessionInitializing;
            trackingAt = frame + static_cast<std::uint64_t>(std::max(startFrames, 0));
        }
        if (state == ArSessionState::SessionInitializing && frame >= trackingAt) {
            state = ArSessionState::SessionTracking;
            tracked = false;
        }
    } else if (state == ArSessionState::SessionInitializing ||
               state == ArSessionState::SessionTracking) {
        state = ArSessionState::Ready;
    }

    if (state == ArSessionState::SessionTracking) {
        const ArPose pose = DevicePose();
        if (tracked) {
            // Turning counts too: a quarter of a metre per radian. The angle comes from the
            // relative turn's vector part, which stays exact for a device held still.
            const glm::quat turn = glm::inverse(lastPose.rotation) * pose.rotation;
            const float turned =
                2.0f * std::atan2(glm::length(glm::vec3(turn.x, turn.y, turn.z)), std::abs(turn.w));
            travelled += glm::length(pose.position - lastPose.position) + 0.25f * turned;
        }
        lastPose = pose;
        tracked = true;
        if (!floorFound && travelled >= motionToFindFloor) {
            floorFound = true;
        }
    }
}
