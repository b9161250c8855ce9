// On the button of the permission panel (shown when the gallery refused a save): opens the
// app's settings page, where the user can grant the access, requests the save again and hides
// the panel.
#pragma once

#include "capture/Cptureimage.h"
#include "platform/ui/Ui.h"

class PermessionSettings final : public Component {
public:
    Ref<SceneObject> PermessionMessage;
    Ref<Cptureimage> savingObject;
    Ref<Button> OpenSettings;  // the button on this object, taken before the first frame

    void OpenPermessionSettings();

protected:
    void OnFirstFrame() override;
};
