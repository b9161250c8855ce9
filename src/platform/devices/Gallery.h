// The photo-gallery bridge: saving pictures into an album, loading image files into textures,
// picking an image, and the app's settings page (where the user grants what was refused).
//
//   auto* gallery = engine.Get<Gallery>();
//   if (gallery->SaveImageToGallery(photo, "KLO", "IMG05-03-2024-14-07-09.jpg") !=
//       GalleryPermission::Granted) { /* offer the settings page */ }
//   TexturePtr icon = gallery->LoadImageAtPath(path);   // null if missing or unreadable
//
// The desktop's gallery (DesktopGallery) keeps albums as folders under the pictures folder of
// the run (AppFolders::PicturesFolder) and answers with the permission state the run sets.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Texture.h"

enum class GalleryPermission { Granted, Denied, ShouldAsk };

struct ImageLoadOptions {
    int maxSize = -1;  // the larger side is scaled down to this; not positive: no limit
    // On a phone these decide how the texture is uploaded; here every texture keeps its pixels.
    bool markTextureNonReadable = true;
    bool generateMipmaps = true;
    bool linearColorSpace = false;
};

class Gallery {
public:
    using SaveCallback = std::function<void(bool stored, const std::string& where)>;
    using PickCallback = std::function<void(const std::string& path)>;  // empty: cancelled

    virtual ~Gallery() = default;

    // Asks for the write permission where the platform needs it; when it is granted the picture
    // is stored in `album` under `fileName` (a name ending in ".jpg" or ".jpeg" is a JPEG of
    // quality 100, any other a PNG) and `done` is told, exactly once, whether it was stored and
    // where; without the permission `done` is never called. Returns the permission state.
    virtual GalleryPermission SaveImageToGallery(const Texture& image, const std::string& album,
                                                 const std::string& fileName,
                                                 SaveCallback done = {}) = 0;
    // A PNG or JPEG file as a texture; null (and a log line) if it cannot be read or decoded.
    virtual TexturePtr LoadImageAtPath(const std::string& path,
                                       const ImageLoadOptions& options = {}) = 0;
    // Lets the user pick one image of the given type ("image/*"); `picked` gets its path.
    virtual GalleryPermission GetImageFromGallery(PickCallback picked, const std::string& title,
                                                  const std::string& mime) = 0;
    virtual GalleryPermission CheckPermission() = 0;
    virtual void OpenSettings() = 0;
};

class DesktopGallery final : public Gallery {
public:
    // Image files larger than this are not read.
    static constexpr std::size_t kMaxFileBytes = 64u << 20;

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

// The picture scaled down (by area averaging) so that neither side exceeds maxSide; the same
// texture if it already fits.
TexturePtr FitWithin(const TexturePtr& image, int maxSide);

std::string_view GalleryPermissionName(GalleryPermission permission);
