#include "platform/devices/ArCamera.h"

#include "platform/devices/ArSimulation.h"

void ArCamera::OnFrame() {
    auto* ar = ArSimulation::Of(GetEngine());
    if (!ar || !ar->Tracking()) {
        return;
    }
    frameReceived.Invoke(ArCameraFrame{GetEngine().Time().realTime, ar->Frame()});
}
