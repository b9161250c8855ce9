// The photo-gallery bridge: saving pictures into an album, loading image files into textures,
// picking an image, and the app's settings page (where the user grants what was refused).
//
//   auto* gallery = engine.Get<Gallery>();
//   if (gallery->SaveImageToGallery(photo, "KLO", "IMG05-03-2024-14-07-09.jpg") !=
//       GalleryPermission::Granted) { /* offer the settings page */ }
//   TexturePtr icon = gallery->LoadImageAtPath(path);   // null if missing or unreadable
//
// The desktop's gallery is in desktop/DesktopGallery.h.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Status.h"
#include "platform/render/Texture.h"

enum class GalleryPermission { Granted, Denied, ShouldAsk };

struct ImageLoadOptions {
    int maxSize = -1;  // the larger side is scaled down to this; not positive: no limit
    // Kept no larger than this box, scaled while decoding (0: no bound on that side), so that
    // a large file never needs its full size in the picture memory.
    int fitWidth = 0;
    int fitHeight = 0;
    // On a phone these decide how the texture is uploaded; here every texture keeps its pixels.
    bool markTextureNonReadable = true;
    bool generateMipmaps = true;
    bool linearColorSpace = false;
};

class Gallery {
public:
    // Where the picture was stored, or why it was not.
    using SaveCallback = std::function<void(const platform::Result<std::string>& where)>;
    using PickCallback = std::function<void(const std::string& path)>;  // empty: cancelled

    virtual ~Gallery() = default;

    // Asks for the write permission where the platform needs it; when it is granted the picture
    // is stored in `album` under `fileName` (a name ending in ".jpg" or ".jpeg" is a JPEG of
    // quality 100, any other a PNG) and `done` is told, exactly once, where it was stored or
    // why not; without the permission `done` is never called. Returns the permission state.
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

// The picture scaled down (by area averaging) so that neither side exceeds maxSide; the same
// texture if it already fits.
TexturePtr FitWithin(const TexturePtr& image, int maxSide);

// Image files a gallery reads stay within this size.
inline constexpr std::size_t kMaxImageFileBytes = 64u << 20;

// LoadImageAtPath on every platform, the file being the app's own: a PNG or JPEG file decoded
// within `options`' fit box, named after the file and scaled down to its maxSize; null, and a
// log line, if it cannot be read or decoded.
TexturePtr LoadImageFile(const std::string& path, const ImageLoadOptions& options);

std::string_view GalleryPermissionName(GalleryPermission permission);
