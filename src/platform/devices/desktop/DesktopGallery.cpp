/*
 * Stores pictures in album folders, loads them back and stands in for the photo picker. Saving and
 * picking depend on the permission the run has set; loading does not. A save goes through fixed
 * steps, permission, names, folder, free file name, encoding and write, and ends at the first that
 * fails. The returned permission tells only whether saving was allowed; how the write went reaches
 * the caller through the callback.
 */
#include "platform/devices/desktop/DesktopGallery.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/data/Dates.h"
#include "platform/data/Files.h"
#include "platform/engine/Log.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/PhotoExif.h"

using platform::Result;
using platform::Status;

namespace fs = std::filesystem;

namespace {

// One path component that stays where it is put.
bool IsPlainName(const std::string& name) {
    // A slash could lead out of the pictures folder, and a null character would cut the path short
    // in the system call. The limit of 200 bytes leaves room for the longest suffix FreeName adds,
    // " (9999)", under the usual 255 for a file name.
    return !name.empty() && name != "." && name != ".." && name.size() <= 200 &&
           name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

// The length check comes first because the subtraction below would otherwise point before the
// start of `text`. The casts matter for names beyond ASCII: std::tolower is undefined for a
// negative char.
bool EndsWithNoCase(const std::string& text, std::string_view suffix) {
    if (text.size() < suffix.size()) {
        return false;
    }
    return std::equal(suffix.begin(), suffix.end(), text.end() - suffix.size(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

// "IMG.jpg", then "IMG (2).jpg", "IMG (3).jpg", ...: a second save never replaces the first.
fs::path FreeName(const fs::path& folder, const std::string& fileName) {
    std::error_code ec;
    fs::path candidate = folder / fileName;
    if (!fs::exists(candidate, ec)) {
        return candidate;
    }
    // Only the last dot splits the name, so "a.b.jpg" becomes "a.b (2).jpg".
    const fs::path name(fileName);
    const std::string stem = name.stem().string();
    const std::string extension = name.extension().string();
    for (int n = 2; n < 10000; ++n) {
        candidate = folder / (stem + " (" + std::to_string(n) + ")" + extension);
        if (!fs::exists(candidate, ec)) {
            return candidate;
        }
    }
    // An empty path tells the caller that the name itself and the numbers 2 to 9999 are all in
    // use.
    return {};
}

// A photo's JPEG: taken now on the run's clock, in its time zone, stored upright.
std::vector<std::uint8_t> PhotoJpeg(const Texture& image) {
    // Read once, so that the time and the zone offset describe the same moment.
    const DateTime now = Now();
    PhotoExif facts;
    facts.taken = FormatLocal(now, "yyyy:MM:dd HH:mm:ss");
    facts.zoneOffset = FormatLocal(now, "xxx");
    facts.width = image.Width();
    facts.height = image.Height();
    facts.software = DesktopGallery::kSoftware;
    return WithExif(EncodeJpeg(image, 100), BuildPhotoExif(facts));
}

}  // namespace

GalleryPermission DesktopGallery::SaveImageToGallery(const Texture& image, const std::string& album,
                                                     const std::string& fileName,
                                                     SaveCallback done) {
    // A refusal does not call `done`; the returned permission is the caller's only answer.
    if (permission != GalleryPermission::Granted) {
        Log::Info("gallery: saving " + fileName + " refused, permission " +
                  std::string(GalleryPermissionName(permission)));
        return permission;
    }
    auto finish = [&](const Result<std::string>& where) {
        if (done) {
            done(where);
        }
    };
    // Checked before anything touches the disk, since both names become parts of the path.
    if (!IsPlainName(album) || !IsPlainName(fileName)) {
        Log::Info("gallery: the album or file name cannot be used: \"" + album + "\", \"" +
                  fileName + "\"");
        finish(Status::Failure(Status::Kind::InvalidData, "the album or file name cannot be used"));
        return permission;
    }
    const fs::path folder = fs::path(AppFolders::PicturesFolder()) / album;
    std::error_code ec;
    fs::create_directories(folder, ec);
    // What a save killed half-way left in the album goes before the next one is written.
    RemoveStaleTemporaryFiles(folder);
    const fs::path target = FreeName(folder, fileName);
    // The file name alone picks the encoding: "A.JPG" becomes a JPEG with EXIF, a name with
    // neither ending a PNG.
    const bool jpeg = EndsWithNoCase(fileName, ".jpg") || EndsWithNoCase(fileName, ".jpeg");
    const std::vector<std::uint8_t> bytes = jpeg ? PhotoJpeg(image) : EncodePng(image);
    // Having no free name or no encoded bytes counts as a failed write, and nothing is written.
    // The empty message marks that there is no reason to log; the callback then gets one made from
    // the file name.
    const Status written = target.empty() || bytes.empty()
                               ? Status::Failure(Status::Kind::IoError, "")
                               : WriteWholeFile(target, bytes);
    if (!written) {
        Log::Info("gallery: " + fileName + " could not be stored" +
                  (written.message.empty() ? std::string() : ": " + written.message));
        finish(written.message.empty()
                   ? Status::Failure(written.kind, fileName + " could not be stored")
                   : written);
        return permission;
    }
    // Recorded before the callback runs, so a callback that looks at SavedFiles() already finds
    // this picture.
    saved.push_back(target.string());
    Log::Info("gallery: saved " + target.string());
    finish(target.string());
    return permission;
}

TexturePtr DesktopGallery::LoadImageAtPath(const std::string& path,
                                           const ImageLoadOptions& options) {
    return LoadImageFile(path, options);
}

GalleryPermission DesktopGallery::GetImageFromGallery(PickCallback picked, const std::string& title,
                                                      const std::string& mime) {
    Log::Info("gallery: picker \"" + title + "\" for " + mime + ", permission " +
              std::string(GalleryPermissionName(permission)));
    // The callback runs before this function returns. `nextPick` is not cleared, so later picks
    // give the same path until the run changes it.
    if (permission == GalleryPermission::Granted && picked) {
        picked(nextPick);
    }
    return permission;
}

void DesktopGallery::OpenSettings() {
    ++settingsOpened;
    Log::Info("gallery: the app's settings page was opened");
}
