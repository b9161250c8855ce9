// The catalogue's progress panel: a fill bar that advances once per filter. Before its first
// frame it registers with the catalogue and, 0.1 seconds later, starts the catalogue's filter
// pass; the catalogue hides the panel when that pass is complete.
#pragma once

#include <cstdint>

#include "platform/engine/Event.h"
#include "platform/ui/Ui.h"

class CFBackendSimulator;

class CFProgressPanel final : public Component {
public:
    Ref<ImageElement> ProgressBarImage;
    Event<> UpdateProgressBar;
    std::int32_t progress = 0;
    std::int32_t maxValue = 0;

    void OnUpdateProgressBar();
    void SetMaxValue(std::int32_t maxvalue);

protected:
    void OnFirstFrame() override;

private:
    Routine StartDownload(Ref<CFBackendSimulator> bckend);
};
