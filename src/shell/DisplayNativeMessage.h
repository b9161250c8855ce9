// A diagnostic label that shows the parameters the host passed.
#pragma once

#include "platform/ui/Ui.h"

class DisplayNativeMessage final : public Component {
public:
    Ref<TextLabel> LogScreen;

protected:
    void OnFirstFrame() override;
};
