// On the exit control of the camera screen: its button, or the back key once the control has
// been shown for 2 seconds, leaves the screen. Leaving tells OnQuit's listeners first; then the
// app quits on Android, and the engine unloads and hands control back to the host.
#pragma once

#include "platform/engine/Event.h"
#include "platform/ui/Ui.h"

class BackFromCameraFilters final : public Component {
public:
    static constexpr double kGoBackDelaySeconds = 2;

    Event<> OnQuit;
    Ref<Button> closeButton;  // the button on this object, taken before the first frame
    bool canGoBack = false;

    void QuitApp();
    void EnableGoBack();

protected:
    void OnActivate() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDeactivate() override;
};
