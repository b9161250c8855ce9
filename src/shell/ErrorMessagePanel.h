// A general error panel that any component raises through SomethingWentWrong. The panel listens
// from its first frame on; nothing hides it again.
#pragma once

#include "platform/engine/Event.h"

class ErrorMessagePanel final : public Component {
public:
    Event<> SomethingWentWrong;
    Ref<SceneObject> MessagePanel;

    void OnSomthingWentWrong();

protected:
    void OnFirstFrame() override;
};
