/*
 * Turns render targets, textures and the screen into pictures in memory, JPEG files or gallery
 * entries. Functions that read a target first check that it exists and is not released, remember
 * the active target, make theirs active for the read and put the previous one back before
 * returning. File output goes through one JPEG helper that reports failure as false. The gallery
 * save for a reviewed photo reports through static events instead, which the capture component
 * listens to.
 */
#include "capture/Texture2Image.h"

#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

#include "camerafilters/ImageCachingJob.h"
#include "platform/data/Dates.h"
#include "platform/data/Files.h"
#include "platform/devices/Gallery.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/ScreenCapture.h"

using platform::Result;
using platform::Status;

namespace {

// These functions belong to no component, so the engine is looked up from the run context; null
// means either no running engine or no gallery in it.
Gallery* CurrentGallery() {
    Engine* engine = RunContext::Current().RunningEngine();
    return engine ? engine->Get<Gallery>() : nullptr;
}

// A copy of the whole target, read while it is the active one. Leaves `rt` active: the
// callers restore the previous target at the step their order asks for.
TexturePtr ReadWhole(const RenderTargetPtr& rt) {
    auto texture = std::make_shared<Texture>(rt->Width(), rt->Height());
    RenderTarget::SetActive(rt);
    ReadPixels(*texture, PixelRect{0, 0, rt->Width(), rt->Height()}, 0, 0);
    return texture;
}

bool Usable(const RenderTargetPtr& rt, const char* operation) {
    if (!rt || rt->Released()) {
        Log::Info(std::string(operation) + ": no render target to read");
        return false;
    }
    return true;
}

bool WriteJpeg(const Texture& texture, const std::string& path, int quality) {
    const std::vector<std::uint8_t> jpeg = EncodeJpeg(texture, quality);
    // The encoder's failure shows only as an empty result, so it is caught here before an empty
    // file could replace an earlier one at this path.
    if (jpeg.empty()) {
        Log::Info("image not written, JPEG encoding failed: " + path);
        return false;
    }
    if (const Status written = WriteWholeFile(path, jpeg); !written) {
        Log::Info("image not written: " + written.message);
        return false;
    }
    return true;
}

std::string StampedName(const std::string& prefix) {
    return prefix + "IMG" + TimeStampNow() + ".jpg";
}

}  // namespace

TexturePtr Texture2Image::SnapShotFromRenderTexture(const RenderTargetPtr& rt) {
    if (!Usable(rt, "SnapShotFromRenderTexture")) {
        return nullptr;
    }
    // Taken before ReadWhole, which changes the active target; fetched afterwards it would be `rt`
    // itself, and later drawing or reading would stay on it.
    RenderTargetPtr previous = RenderTarget::Active();
    TexturePtr texture = ReadWhole(rt);
    RenderTarget::SetActive(std::move(previous));
    return texture;
}

// The path is used as given, without a time stamp, so repeated shares write to the same file.
// False covers a missing texture, a failed encoding and a failed write alike.
bool Texture2Image::SaveTextureAsImageToCache(const TexturePtr& tex, const std::string& cachepath) {
    if (!tex) {
        Log::Info("SaveTextureAsImageToCache: no texture");
        return false;
    }
    // The share file lives in the cache folder: leftovers of an interrupted write go first.
    RemoveStaleTemporaryFiles(std::filesystem::path(cachepath).parent_path());
    return WriteJpeg(*tex, cachepath, kFileJpegQuality);
}

// The outcome arrives as an event: ImageSaved, SaveFailed or OpenSettings. Without a texture or
// gallery none is raised, only a log line is written. Cptureimage checks its flag as soon as this
// returns, so it marks a photo as saved only if ImageSaved fired during the call.
void Texture2Image::SaveTextureAsImage(const TexturePtr& tex, const std::string&) {
    Gallery* gallery = CurrentGallery();
    if (!tex || !gallery) {
        Log::Info(tex ? "SaveTextureAsImage: no gallery" : "SaveTextureAsImage: no texture");
        return;
    }
    const GalleryPermission permission = gallery->SaveImageToGallery(
        *tex, kAlbum, StampedName(""), [](const Result<std::string>& stored) {
            if (stored) {
                ImageSaved.Invoke();
            } else {
                Log::Info("SaveTextureAsImage: the gallery could not store the picture");
                SaveFailed.Invoke();
            }
        });
    // A refusal is known from the return value, separately from the storing result that the
    // callback receives.
    if (permission != GalleryPermission::Granted) {
        OpenSettings.Invoke();
    }
}

bool Texture2Image::DumpRenderTexture(const RenderTargetPtr& rt, const std::string& jpgOutPath) {
    if (!Usable(rt, "DumpRenderTexture")) {
        return false;
    }
    RenderTargetPtr previous = RenderTarget::Active();
    TexturePtr texture = ReadWhole(rt);
    const bool written = WriteJpeg(*texture, jpgOutPath + StampedName("\\"), kFileJpegQuality);
    RenderTarget::SetActive(std::move(previous));
    return written;
}

// Unlike SaveTextureAsImage, this passes no callback and ignores the returned permission, so it
// raises none of the events.
void Texture2Image::DumpRenderTexture(const RenderTargetPtr& rt) {
    if (!Usable(rt, "DumpRenderTexture")) {
        return;
    }
    RenderTargetPtr previous = RenderTarget::Active();
    TexturePtr texture = ReadWhole(rt);
    if (Gallery* gallery = CurrentGallery()) {
        gallery->SaveImageToGallery(*texture, kAlbum, StampedName("\\"));
    } else {
        Log::Info("DumpRenderTexture: no gallery");
    }
    RenderTarget::SetActive(std::move(previous));
}

void Texture2Image::FlipTextureVertically(Texture& texture) {
    const int w = texture.Width();
    const int h = texture.Height();
    const std::vector<std::uint8_t>& original = texture.Pixels();
    // Rows are copied into a second buffer because `original` refers to the texture's own pixels;
    // writing in place would overwrite rows still to be read. With w = 2 and h = 3 a row is 8
    // bytes, and y = 0 takes its bytes from offset 16, the last row.
    std::vector<std::uint8_t> flipped(original.size());
    const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
    for (int y = 0; y < h; ++y) {
        std::copy_n(original.begin() + static_cast<std::ptrdiff_t>((h - 1 - y) * rowBytes),
                    rowBytes, flipped.begin() + static_cast<std::ptrdiff_t>(y * rowBytes));
    }
    texture.Pixels() = std::move(flipped);
}

bool Texture2Image::Screenshot2Image(const std::string& savepath) {
    TexturePtr screen = CaptureScreenshotAsTexture();
    const int w = screen->Width();
    const int h = screen->Height();
    // Integer division rounds the band down and `start` takes the remainder, so the two always add
    // up to h: for h = 1920 the band is 1632 rows beginning at 288.
    const int band = 85 * h / 100;
    const int start = h - band;
    Texture top(w, band);
    ReadPixels(top, PixelRect{0, start, w, band}, 0, 0);
    const bool written = WriteJpeg(top, savepath + StampedName("\\"), kFileJpegQuality);
    screen.reset();  // the full capture is not kept
    return written;
}

bool Texture2Image::CacheTextureAsPngImage(const TexturePtr& imagetexture,
                                           const std::string& cachepath,
                                           const std::string& textureid) {
    // The job lives only for this call, and its result is handed back unchanged.
    const KLOCameraFilterData::ImageCachingJob job{imagetexture, cachepath, textureid};
    return job.Execute();
}
