/*
 * Turns held keys and mouse drags into movements of the simulated phone. Hold and Drag only
 * record; Step applies what was recorded once a frame, scaled by the frame's time for walking but
 * not for drags.
 */
#include "app/DeviceControls.h"

#include <cmath>
#include <glm/glm.hpp>

#include "platform/devices/ArSession.h"
#include "platform/devices/desktop/ArSimulation.h"
#include "platform/engine/Engine.h"

void DeviceControls::Hold(Walk walk, bool down) {
    held[static_cast<std::size_t>(walk)] = down;
}

void DeviceControls::ReleaseAll() {
    held.fill(false);
}

void DeviceControls::Drag(float dx, float dy) {
    // A single NaN would stay in the sum for good, so such a drag is dropped whole.
    if (std::isfinite(dx) && std::isfinite(dy)) {
        dragX += dx;
        dragY += dy;
    }
}

void DeviceControls::Step(ArSimulation& ar, double seconds) {
    // Opposite keys held together cancel to 0.
    auto axis = [this](Walk plus, Walk minus) {
        return (held[static_cast<std::size_t>(plus)] ? 1.0f : 0.0f) -
               (held[static_cast<std::size_t>(minus)] ? 1.0f : 0.0f);
    };
    glm::vec3 direction(axis(Walk::Right, Walk::Left), axis(Walk::Up, Walk::Down),
                        axis(Walk::Forward, Walk::Back));
    // With no direction left there is nothing to normalize: dividing by a length of 0 would give
    // NaN.
    if (glm::length(direction) > 0 && seconds > 0 && std::isfinite(seconds)) {
        // Diagonals no faster than straight walking.
        direction = glm::normalize(direction);
        ar.MoveDevice(direction * (kWalkSpeed * static_cast<float>(seconds)));
    }
    // A drag of 40 pixels turns the phone 10 degrees, then is cleared so the next step does not
    // repeat it.
    if (dragX != 0 || dragY != 0) {
        ar.TurnDevice(dragX * kDegreesPerPixel, dragY * kDegreesPerPixel);
        dragX = 0;
        dragY = 0;
    }
}

std::string DeviceControls::Announcement(const Engine& engine) {
    // Asked every frame: the simulation's own count, not a search of the scenes.
    const ArSimulation* ar = ArSimulation::Of(engine);
    if (announced || !ar || !ar->SessionRunning()) {
        return {};
    }
    announced = true;
    return "the phone: W/A/S/D or the arrow keys walk, Q/E raise and lower it, a right-button "
           "drag turns and tilts it";
}
