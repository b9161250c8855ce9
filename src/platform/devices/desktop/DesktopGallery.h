// The desktop's gallery: keeps albums as folders under the pictures folder of the run
// (AppFolders::PicturesFolder) and answers with the permission state the run sets. A JPEG photo
// carries EXIF: the time it was taken on the run's clock and time zone, orientation 1 (stored
// as shown), its pixel size and the app's name; never a location.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/devices/Gallery.h"

class DesktopGallery final : public Gallery {
public:
    // The app a saved photo names as its software.
    static constexpr const char* kSoftware = "KLO handball";

    // The answer the run gives to every permission request (tests set the other two).
    GalleryPermission permission = GalleryPermission::Granted;
    // What the picker picks next; empty: the user cancels.
    std::string nextPick;

    GalleryPermission SaveImageToGallery(const Texture& image, const std::string& album,
                                         const std::string& fileName,
                                         SaveCallback done = {}) override;
    TexturePtr LoadImageAtPath(const std::string& path,
                               const ImageLoadOptions& options = {}) override;
    GalleryPermission GetImageFromGallery(PickCallback picked, const std::string& title,
                                          const std::string& mime) override;
    GalleryPermission CheckPermission() override { return permission; }
    void OpenSettings() override;

    // What happened so far, for the run's log and tests.
    const std::vector<std::string>& SavedFiles() const { return saved; }
    int SettingsOpened() const { return settingsOpened; }

private:
    std::vector<std::string> saved;
    int settingsOpened = 0;
};
