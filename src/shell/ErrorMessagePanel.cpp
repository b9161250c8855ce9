/*
 * Hides the panel on the first frame and replaces the event, which drops handlers added to
 * SomethingWentWrong before then.
 */
#include "shell/ErrorMessagePanel.h"

#include "platform/engine/SceneObject.h"

void ErrorMessagePanel::OnFirstFrame() {
    if (MessagePanel) {
        MessagePanel->SetActive(false);
    }
    SomethingWentWrong = Event<>{};
    SomethingWentWrong.Add(*this, &ErrorMessagePanel::OnSomthingWentWrong);
}

void ErrorMessagePanel::OnSomthingWentWrong() {
    if (MessagePanel) {
        MessagePanel->SetActive(true);
    }
}
