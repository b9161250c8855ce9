#include "shell/IosBackTest.h"

#include "platform/engine/Log.h"
#include "shell/DatatAcrossScenes.h"

void IosBackTest::OnBackClicked() {
    // Textures and records are released by their owners when the scene goes; nothing else holds
    // assets, so the unload below frees everything that is no longer referenced.
    Log::Info("Reset parameters to empty strings");
    DatatAcrossScenes::SetData2Hold("", "", "");
    GetEngine().Unload();
}
