// On a button: opens the gallery's image picker for a JPEG image. What is picked (or a cancel)
// is not used.
#pragma once

#include <string>

#include "platform/ui/Ui.h"

class GalleryOpener final : public Component {
public:
    static constexpr const char* kTitle = "Select a JPG image";
    static constexpr const char* kType = "image/jpeg";

    Ref<Button> openGalleryButton;  // the button on this object, taken before the first frame
    std::string path;

    void OnClick();

protected:
    void OnFirstFrame() override;
};
