/*
 * Compares the note's active state with the camera's condition in every late frame and switches it
 * only when the two differ.
 */
#include "camerafilters/CameraAvailabilityNote.h"

bool CameraAvailabilityNote::CameraWorks() const {
    if (!Controller || !Controller->camavailable || !Controller->selectedCamTexture) {
        return false;
    }
    return !Controller->selectedCamTexture->Failed();
}

void CameraAvailabilityNote::OnLateFrame() {
    if (Note) {
        const bool show = !CameraWorks();
        if (Note->ActiveSelf() != show) {
            Note->SetActive(show);
        }
    }
}
