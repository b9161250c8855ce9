/*
 * Sends frameReceived with run time and frame number while the framework is tracking.
 */
#include "platform/devices/ArCamera.h"

#include "platform/devices/ArFramework.h"

void ArCamera::OnFrame() {
    auto* ar = GetEngine().Get<ArFramework>();
    if (!ar || !ar->Tracking()) {
        return;
    }
    frameReceived.Invoke(ArCameraFrame{GetEngine().Time().realTime, ar->Frame()});
}
