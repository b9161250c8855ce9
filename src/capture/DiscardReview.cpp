/*
 * Ties the exit control to the panel's own activation: hidden when the panel opens, back when it
 * closes. The back key closes the panel by deactivating this object.
 */
#include "capture/DiscardReview.h"

#include "platform/input/Input.h"

void DiscardReview::OnActivate() {
    if (ExitButton) {
        ExitButton->SetActive(false);
    }
    // A pop-up left from an earlier save would otherwise show over the new photo.
    if (SavingPopUp) {
        SavingPopUp->SetActive(false);
    }
}

void DiscardReview::OnFrame() {
    if (GetEngine().Platform() != RunPlatform::Android) {
        return;
    }
    auto* input = GetEngine().Get<Input>();
    if (input && input->KeyHeld(Key::Escape)) {
        if (ExitButton) {
            ExitButton->SetActive(true);
        }
        Object().SetActive(false);
    }
}

void DiscardReview::OnDeactivate() {
    // However the review was closed.
    if (ExitButton) {
        ExitButton->SetActive(true);
    }
}
