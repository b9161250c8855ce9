/*
 * Turns the catalogue's progress events into the fill of a bar. The first frame empties the bar,
 * connects the event and registers the panel with the catalogue; this has to precede the delayed
 * start, because the catalogue sets maxValue and raises the events through that reference.
 */
#include "camerafilters/CFProgressPanel.h"

#include <charconv>

#include "camerafilters/CFBackendSimulator.h"
#include "platform/engine/Log.h"

namespace {
// Shortest text that reads back as the same single-precision value: "0.33333334", "1".
std::string Decimal(float value) {
    char text[32];
    // to_chars writes no terminating zero, so the string's end comes from the returned pointer.
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}
}  // namespace

void CFProgressPanel::OnFirstFrame() {
    if (ProgressBarImage) {
        ProgressBarImage->SetFillAmount(0);
    }
    UpdateProgressBar = Event<>{};
    UpdateProgressBar.Add(*this, &CFProgressPanel::OnUpdateProgressBar);
    Ref<CFBackendSimulator> backend = GetEngine().FindFirst<CFBackendSimulator>();
    if (!backend) {
        Log::Info("progress panel: there is no catalogue to start");
        return;
    }
    backend->progresssPanel = *this;
    StartRoutine(StartDownload(backend));
}

Routine CFProgressPanel::StartDownload(Ref<CFBackendSimulator> bckend) {
    co_await WaitSeconds{0.1};
    // The catalogue may be destroyed during the wait, so the reference is resolved only
    // afterwards.
    if (CFBackendSimulator* backend = bckend.Get()) {
        backend->DownloadFilters();
    }
}

void CFProgressPanel::OnUpdateProgressBar() {
    ++progress;
    // Without a count the bar has nothing to measure against and shows full.
    const float fill =
        maxValue > 0 ? static_cast<float>(progress) / static_cast<float>(maxValue) : 1.0f;
    if (!ProgressBarImage) {
        Log::Info("Progress " + Decimal(fill));
        return;
    }
    ProgressBarImage->SetFillAmount(fill);
    Log::Info("Progress " + Decimal(ProgressBarImage->FillAmount()));
}

void CFProgressPanel::SetMaxValue(std::int32_t maxvalue) {
    maxValue = maxvalue;
}
