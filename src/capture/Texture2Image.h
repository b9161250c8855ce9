// Textures to image files: copying render targets, flipping, cropping a screen capture,
// writing JPEG and PNG files, and saving into the gallery album "KLO".
//
//   TexturePtr photo = Texture2Image::SnapShotFromRenderTexture(captureTarget);
//   Texture2Image::ImageSaved.Add(*this, &Cptureimage::OnImageSaved);
//   Texture2Image::SaveTextureAsImage(photo, "");   // ImageSaved, SaveFailed or OpenSettings
//   Texture2Image::CacheTextureAsPngImage(icon, cachePath, "trophy_gold_icon");
//
// Saved names carry the local time stamp "dd-MM-yyyy-HH-mm-ss": gallery photos are
// "IMG<stamp>.jpg" (JPEG quality 100, encoded by the gallery); files written from a folder
// text are that text followed directly by "\IMG<stamp>.jpg" (JPEG quality 75), the backslash
// being part of the name. Direct file writes replace the file whole.
// A write that fails returns false and leaves a log line; nothing is thrown.
// Main thread only.
#pragma once

#include <string>

#include "platform/engine/Event.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/Texture.h"

class Texture2Image {
public:
    Texture2Image() = delete;

    static constexpr const char* kAlbum = "KLO";
    static constexpr int kFileJpegQuality = 75;

    // Both live as long as the process and keep every listener added to them.
    static inline Event<> ImageSaved;    // the gallery stored a save
    static inline Event<> OpenSettings;  // the gallery refused it (denied, or not decided yet)
    static inline Event<> SaveFailed;    // permission granted, but the picture was not stored

    // A new texture with a copy of `rt`; the render target active before stays active.
    static TexturePtr SnapShotFromRenderTexture(const RenderTargetPtr& rt);
    // JPEG at quality 75, exactly at `cachepath`.
    static bool SaveTextureAsImageToCache(const TexturePtr& tex, const std::string& cachepath);
    // Gallery save as "IMG<stamp>.jpg" in "KLO"; `jpgOutPath` is not consulted. Fires exactly
    // one of the three events, when the gallery answers (the desktop's before this returns),
    // unless there is no texture or no gallery (logged, none fires). A granted permission is
    // not a saved photo: ImageSaved waits for the gallery to report the picture stored.
    static void SaveTextureAsImage(const TexturePtr& tex, const std::string& jpgOutPath);
    // `rt` as a JPEG file at jpgOutPath + "\IMG<stamp>.jpg".
    static bool DumpRenderTexture(const RenderTargetPtr& rt, const std::string& jpgOutPath);
    // `rt` into the gallery as "\IMG<stamp>.jpg"; the permission answer is not looked at.
    static void DumpRenderTexture(const RenderTargetPtr& rt);
    // Turns the texture's rows upside down in place.
    static void FlipTextureVertically(Texture& texture);
    // The top 85 % of the screen as a JPEG file at savepath + "\IMG<stamp>.jpg".
    static bool Screenshot2Image(const std::string& savepath);
    // PNG at `cachepath`, then the key `textureid` set to 1 once the file is complete.
    static bool CacheTextureAsPngImage(const TexturePtr& imagetexture, const std::string& cachepath,
                                       const std::string& textureid);
};
