// The AR support check: asks the framework whether the device can run AR and explains the answer
// in an on-screen log. Only a ready device gets the session, the origin and the onboarding
// switched on (and the log panel removed). The check runs each time the component is activated.
#pragma once

#include <string>

#include "ar/UXManager.h"
#include "platform/devices/ArOrigin.h"
#include "platform/devices/ArSession.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Ui.h"

class ARDeviceSupport final : public Component {
public:
    Ref<ArSession> m_Session;
    Ref<ArOrigin> m_SessionOrigin;
    Ref<UXManager> m_UXManager;
    Ref<TextLabel> m_LogText;  // its parent object is the log panel

    ArSession* session() const { return m_Session.Get(); }
    void session(ArSession* value) { m_Session = value; }
    TextLabel* logText() const { return m_LogText.Get(); }
    void logText(TextLabel* value) { m_LogText = value; }

    // Written on a ready device just before the log panel goes; never seen.
    static constexpr const char* kReadyMarker = "AR ready.";

protected:
    void OnActivate() override;

private:
    Routine CheckSupport();
    // Appends a line to the on-screen log (nothing once the log panel is gone).
    void Log(const std::string& message);
};
