/*
 * Exercises DesktopGallery by saving pictures into album folders and loading image files back,
 * with results judged mainly by the files on disk. The fixture points the Pictures folder into a
 * temporary folder before each test, so saves land where the tests can list them. Setting the
 * gallery's permission member decides whether a save or a pick goes ahead; the return value
 * reports that decision, and the callback reports the outcome. Loading goes through
 * LoadImageAtPath or LoadImageFile with size options. The last tests use libexif to read the
 * metadata of a saved JPEG and check how leftovers of an interrupted save are swept.
 */
#include "platform/devices/Gallery.h"
#include "platform/devices/desktop/DesktopGallery.h"

#include <gtest/gtest.h>
#include <libexif/exif-data.h>

#include <fstream>
#include <memory>
#include <optional>

#include "platform/data/Dates.h"
#include "platform/data/Files.h"
#include "platform/engine/Log.h"
#include "platform/render/ImageCodec.h"
#include "support/FreshRunContext.h"
#include "support/TempFolder.h"

using platform::Result;
using platform::Status;

namespace fs = std::filesystem;

namespace {

class GalleryTest : public ::testing::Test, public FreshRunContext {
protected:
    // Has to happen before the first save, because the album folders are created under this path.
    void SetUp() override { AppFolders::SetPicturesFolder((temp / "Pictures").string()); }

    // Judges by the file's bytes, not its extension, so a PNG saved under a .jpg name would be
    // caught. A file that cannot be read counts as Unknown.
    ImageFormat FormatOf(const fs::path& path) {
        auto bytes = ReadWholeFile(path, 1 << 20);
        return bytes ? SniffImageFormat(*bytes) : ImageFormat::Unknown;
    }

    // Declared before gallery, so it is destroyed after it.
    TempFolder temp;
    DesktopGallery gallery;
    Texture picture{6, 4, Rgba{200, 40, 40, 255}};
};

// The stream is a temporary that closes at the end of the statement, so the bytes are in the file
// on return. It does not create folders or report errors: the parent folder must already exist.
void Write(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

TEST_F(GalleryTest, AGrantedSaveLandsInTheAlbumFolderInTheFormatItsNameAsks) {
    std::string where;
    // The result is checked right after the call, so the callback has to run before
    // SaveImageToGallery returns. The ASSERT inside it leaves only the lambda, not the test.
    EXPECT_EQ(gallery.SaveImageToGallery(picture, "KLO", "IMG05-03-2024-14-07-09.jpg",
                                         [&](const Result<std::string>& at) {
                                             ASSERT_TRUE(at) << at.Error();
                                             where = *at;
                                         }),
              GalleryPermission::Granted);
    const fs::path jpeg = temp / "Pictures" / "KLO" / "IMG05-03-2024-14-07-09.jpg";
    EXPECT_EQ(where, jpeg.string());
    EXPECT_EQ(FormatOf(jpeg), ImageFormat::Jpeg);
    // The callback may be left out. The extension alone picks the format here, as the picture and
    // album are the same as above.
    gallery.SaveImageToGallery(picture, "KLO", "shot.png");
    EXPECT_EQ(FormatOf(temp / "Pictures" / "KLO" / "shot.png"), ImageFormat::Png);
    EXPECT_EQ(gallery.SavedFiles().size(), 2u);
}

TEST_F(GalleryTest, WithoutPermissionNothingIsWritten) {
    for (GalleryPermission answer : {GalleryPermission::Denied, GalleryPermission::ShouldAsk}) {
        SCOPED_TRACE(GalleryPermissionName(answer));
        gallery.permission = answer;
        // A refusal is reported by the return value alone; the callback must stay silent, and not
        // even the album folder may be created.
        bool told = false;
        EXPECT_EQ(gallery.SaveImageToGallery(picture, "KLO", "IMG.jpg",
                                             [&](const Result<std::string>&) { told = true; }),
                  answer);
        EXPECT_FALSE(told);
        EXPECT_FALSE(fs::exists(temp / "Pictures" / "KLO"));
    }
}

TEST_F(GalleryTest, ASecondSaveUnderTheSameNameKeepsBoth) {
    gallery.SaveImageToGallery(picture, "KLO", "IMG05-03-2024-14-07-09.jpg");
    gallery.SaveImageToGallery(picture, "KLO", "IMG05-03-2024-14-07-09.jpg");
    // The number goes before the extension, so the second file still opens as a JPEG. The set must
    // match exactly, which also rules out stray files.
    EXPECT_EQ(temp.Files(), (std::set<std::string>{"Pictures/KLO/IMG05-03-2024-14-07-09.jpg",
                                                   "Pictures/KLO/IMG05-03-2024-14-07-09 (2).jpg"}));
}

TEST_F(GalleryTest, NamesThatWouldLeaveTheAlbumAreRefused) {
    struct Case {
        const char* album;
        const char* name;
    };
    // Both the album and the name must be a single plain path component. If "../escape.jpg" or the
    // album ".." were let through, the file would still land inside the temporary folder, where
    // the check after the loop would find it.
    for (const Case& c : {Case{"KLO", "../escape.jpg"}, Case{"KLO", "a/b.jpg"}, Case{"KLO", ""},
                          Case{"..", "IMG.jpg"}, Case{"", "IMG.jpg"}, Case{"KLO", ".."}}) {
        SCOPED_TRACE(std::string(c.album) + " | " + c.name);
        // Optional, so that a callback that never ran can be told from one that brought a status.
        std::optional<Status> stored;
        gallery.SaveImageToGallery(picture, c.album, c.name,
                                   [&](const Result<std::string>& at) { stored = at.GetStatus(); });
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->kind, Status::Kind::InvalidData);
    }
    EXPECT_TRUE(temp.Files().empty());
}

TEST_F(GalleryTest, LoadsImageFilesAndRefusesWhatIsNotOne) {
    Texture pattern(3, 2);
    // PNG is lossless, so the pixels must match exactly, including the half-transparent one.
    pattern.SetPixel(0, 0, Rgba{1, 2, 3, 255});
    pattern.SetPixel(2, 1, Rgba{250, 0, 9, 128});
    const auto png = EncodePng(pattern);
    Write(temp / "good.png", png);
    TexturePtr loaded = gallery.LoadImageAtPath((temp / "good.png").string());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->Pixels(), pattern.Pixels());

    // Half of the file still starts with a valid PNG signature, so the failure can come only from
    // decoding. The other cases are a missing file, bytes that are no image, and a folder with an
    // image's name.
    Write(temp / "truncated.png",
          std::vector<std::uint8_t>(png.begin(), png.begin() + png.size() / 2));
    Write(temp / "garbage.png", std::vector<std::uint8_t>(100, 0x41));
    fs::create_directory(temp / "folder.png");
    for (const char* name : {"missing.png", "truncated.png", "garbage.png", "folder.png"}) {
        SCOPED_TRACE(name);
        // Cleared for each name, or the message from the previous one would satisfy the check.
        Log::Clear();
        EXPECT_EQ(gallery.LoadImageAtPath((temp / name).string()), nullptr);
        EXPECT_TRUE(Log::Contains("image file could not be loaded"));
    }
}

TEST_F(GalleryTest, ALoadWithASizeLimitScalesDownByAveraging) {
    // Even columns are coloured and odd ones black. At a tenth of the size each result pixel
    // covers five of each, so averaging gives half the colour: (200, 100, 50) becomes (100, 50,
    // 25). Picking single pixels would give the full colour or black.
    Texture stripes(100, 50, Rgba{0, 0, 0, 255});
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 100; x += 2) {
            stripes.SetPixel(x, y, Rgba{200, 100, 50, 255});
        }
    }
    Write(temp / "stripes.png", EncodePng(stripes));
    ImageLoadOptions options;
    // Limits the longer side: 100x50 becomes 10x5. A limit above the picture's size, as further
    // down, changes nothing.
    options.maxSize = 10;
    TexturePtr small = gallery.LoadImageAtPath((temp / "stripes.png").string(), options);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->Width(), 10);
    EXPECT_EQ(small->Height(), 5);
    EXPECT_EQ(small->GetPixel(4, 2), (Rgba{100, 50, 25, 255}));
    options.maxSize = 200;
    EXPECT_EQ(gallery.LoadImageAtPath((temp / "stripes.png").string(), options)->Width(), 100);
}

// What every platform's gallery loads a file with (LoadImageFile): within the fit box while
// decoding, then within maxSize, aspect kept and never enlarged; named after its file.
TEST_F(GalleryTest, ALoadFitsItsBoxWhileDecodingAndIsNamedAfterItsFile) {
    Write(temp / "wide.png", EncodePng(Texture(100, 50, Rgba{10, 20, 30, 255})));
    struct Case {
        int fitWidth, fitHeight, maxSize;
        int width, height;
    };
    // In the first case the width decides: 40 / 100 shrinks 100x50 to 40x20. A side of 0 or less
    // sets no limit, so a height of 10 alone gives 20x10, and a maxSize of -1 sets none either.
    // With both limits the smaller result wins: 40x20, then 10x5.
    for (const Case& c : std::vector<Case>{{40, 40, -1, 40, 20},
                                           {0, 10, -1, 20, 10},
                                           {200, 200, -1, 100, 50},
                                           {40, 40, 10, 10, 5},
                                           {-5, -5, -1, 100, 50}}) {
        SCOPED_TRACE(testing::Message()
                     << "fit " << c.fitWidth << "x" << c.fitHeight << ", max " << c.maxSize);
        ImageLoadOptions options;
        options.fitWidth = c.fitWidth;
        options.fitHeight = c.fitHeight;
        options.maxSize = c.maxSize;
        const TexturePtr loaded = LoadImageFile((temp / "wide.png").string(), options);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->Width(), c.width);
        EXPECT_EQ(loaded->Height(), c.height);
        EXPECT_EQ(loaded->name, "wide.png");
        // The picture has one colour, so scaling must not alter it.
        EXPECT_EQ(loaded->GetPixel(0, 0), (Rgba{10, 20, 30, 255}));
    }
}

TEST_F(GalleryTest, ThePickerAndTheSettingsPageFollowThePermission) {
    gallery.nextPick = "/photos/team.jpg";
    // A marker value that shows whether the callback ran. After a denial it must still be there.
    std::string picked = "untouched";
    EXPECT_EQ(gallery.GetImageFromGallery([&](const std::string& p) { picked = p; },
                                          "Select a picture", "image/*"),
              GalleryPermission::Granted);
    EXPECT_EQ(picked, "/photos/team.jpg");
    gallery.permission = GalleryPermission::Denied;
    picked = "untouched";
    EXPECT_EQ(
        gallery.GetImageFromGallery([&](const std::string& p) { picked = p; }, "t", "image/*"),
        GalleryPermission::Denied);
    EXPECT_EQ(picked, "untouched");
    EXPECT_EQ(gallery.CheckPermission(), GalleryPermission::Denied);
    gallery.OpenSettings();
    EXPECT_EQ(gallery.SettingsOpened(), 1);
    EXPECT_TRUE(Log::Contains("the app's settings page was opened"));
}

namespace {

// Lets unique_ptr drop the reference that exif_data_new_from_file hands to its caller.
struct ExifFree {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};

// Returns "(none)" for a missing, empty or non-text entry, which makes a failed comparison
// readable. The stored size includes the closing NUL, so one byte is dropped: "-03:00" takes 7
// bytes. The size check also keeps size - 1 from wrapping around.
std::string Text(ExifData* data, ExifIfd ifd, ExifTag tag) {
    ExifEntry* entry = exif_content_get_entry(data->ifd[ifd], tag);
    if (entry == nullptr || entry->format != EXIF_FORMAT_ASCII || entry->size == 0) {
        return "(none)";
    }
    return std::string(reinterpret_cast<const char*>(entry->data), entry->size - 1);
}

// Exif allows the pixel dimensions to be stored as either SHORT or LONG, so both are handled. Any
// other format would be read as a SHORT, so pass only tags of these two kinds. A missing entry
// gives -1.
long Number(ExifData* data, ExifIfd ifd, ExifTag tag) {
    ExifEntry* entry = exif_content_get_entry(data->ifd[ifd], tag);
    if (entry == nullptr) {
        return -1;
    }
    const ExifByteOrder order = exif_data_get_byte_order(data);
    return entry->format == EXIF_FORMAT_LONG
               ? static_cast<long>(exif_get_long(entry->data, order))
               : static_cast<long>(exif_get_short(entry->data, order));
}

}  // namespace

TEST_F(GalleryTest, AJpegPhotoSaysWhenItWasTakenItsSizeAndAppAndNothingOfWhere) {
    // The zone and the clock must be set before the save. 17:30 UTC is 14:30 at three hours
    // behind, which gives both the local time and the "-03:00" offset expected below.
    ASSERT_TRUE(SetTimeZone("America/Sao_Paulo"));
    SetNowForTests([] { return DateTime::FromUnixMillis(1798047000000); });  // 2026-12-23 17:30Z
    Texture photo(720, 1280, Rgba{10, 120, 200, 255});
    gallery.SaveImageToGallery(photo, "KLO", "IMG23-12-2026-14-30-00.jpg");
    const fs::path file = temp / "Pictures" / "KLO" / "IMG23-12-2026-14-30-00.jpg";
    std::unique_ptr<ExifData, ExifFree> exif(exif_data_new_from_file(file.c_str()));
    ASSERT_TRUE(exif);
    ExifData* d = exif.get();
    EXPECT_EQ(Text(d, EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL), "2026:12:23 14:30:00");
    EXPECT_EQ(Text(d, EXIF_IFD_EXIF, EXIF_TAG_OFFSET_TIME_ORIGINAL), "-03:00");
    // 1 means that the pixels are stored upright, so a viewer shows the portrait picture as
    // 720x1280 without turning it.
    EXPECT_EQ(Number(d, EXIF_IFD_0, EXIF_TAG_ORIENTATION), 1);
    EXPECT_EQ(Number(d, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION), 720);
    EXPECT_EQ(Number(d, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION), 1280);
    EXPECT_EQ(Text(d, EXIF_IFD_0, EXIF_TAG_SOFTWARE), DesktopGallery::kSoftware);
    // libexif provides the GPS section even when the file has none, so its entry count is what
    // matters.
    EXPECT_EQ(d->ifd[EXIF_IFD_GPS]->count, 0u) << "no location";
    // Still a picture every decoder reads, upright and whole.
    auto bytes = ReadWholeFile(file, 1 << 22);
    ASSERT_TRUE(bytes);
    Result<TexturePtr> decoded = DecodeImage(*bytes);
    ASSERT_TRUE(decoded.Ok()) << decoded.Error();
    EXPECT_EQ((*decoded)->Width(), 720);
    EXPECT_EQ((*decoded)->Height(), 1280);
    EXPECT_EQ(gallery.SaveImageToGallery(photo, "KLO", "IMG23-12-2026-14-30-00.jpg"),
              GalleryPermission::Granted);
    EXPECT_TRUE(fs::exists(temp / "Pictures" / "KLO" / "IMG23-12-2026-14-30-00 (2).jpg"))
        << "a second photo in the same second keeps the first";
}

TEST_F(GalleryTest, ASaveSweepsWhatAKilledSaveLeftInTheAlbumAndNothingElse) {
    const fs::path album = temp / "Pictures" / "KLO";
    // Needed because Write does not create folders, and the leftovers must be in place before the
    // save.
    fs::create_directories(album);
    Write(album / ".klo-00000000deadbeef.tmp", {1, 2, 3});
    // Shares the .tmp ending with the leftover above but not its prefix, so a sweep that went by
    // the ending alone would delete it and fail the test.
    Write(album / "notes.tmp", {4});
    Write(album / "IMG01-01-2026-10-00-00.jpg", EncodeJpeg(picture, 90));
    gallery.SaveImageToGallery(picture, "KLO", "IMG.jpg");
    // The exact set also shows that this save left no temporary file of its own.
    EXPECT_EQ(temp.Files(), (std::set<std::string>{"Pictures/KLO/notes.tmp",
                                                   "Pictures/KLO/IMG01-01-2026-10-00-00.jpg",
                                                   "Pictures/KLO/IMG.jpg"}));
}
