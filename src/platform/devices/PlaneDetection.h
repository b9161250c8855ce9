// Plane detection: while enabled, with a mode that asks for horizontal planes, it adds the
// planes the framework finds to its tracked planes. Planes it tracks stay tracked when it is
// switched off; they are in the session space of its object (the AR origin's).
#pragma once

#include <vector>

#include "platform/devices/ArFramework.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Event.h"

enum class PlaneDetectionMode { None = 0, Horizontal = 1, Vertical = 2, Both = 3 };

class PlaneDetection final : public Component {
public:
    PlaneDetectionMode requestedDetectionMode = PlaneDetectionMode::Horizontal;
    Event<> planesChanged;

    const std::vector<ArPlane>& Trackables() const { return planes; }
    int TrackedPlaneCount() const { return static_cast<int>(planes.size()); }
    bool DetectsHorizontal() const;

    int ExecutionOrder() const override { return -98; }

protected:
    void OnFrame() override;

private:
    std::vector<ArPlane> planes;
};
