// A diagnostic label that shows the parameters the host passed.
#pragma once

#include "platform/ui/Ui.h"

class DisplayNativeMessage final : public Component {
public:
    Ref<TextLabel> LogScreen;
    void RemapReferences(const CloneMap& map) override { map.Remap(LogScreen); }

protected:
    void OnFirstFrame() override;
};
