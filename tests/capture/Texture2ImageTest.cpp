/*
 * Checks how pictures leave the app: texture flips, render target snapshots, gallery saves, folder
 * dumps, screenshots, pixel copies and cache writes. The fixture fixes the clock and the time
 * zone, so stamped file names are known in advance, and points the pictures folder and the store
 * into a temporary folder. Most tests paint a picture, call one static function, then decode the
 * file it wrote and compare size or pixels. The outcome of a gallery save arrives through three
 * process-wide events, which the fixture turns into counters that a test resets between steps.
 */
#include "capture/Texture2Image.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>

#include "platform/data/Dates.h"
#include "platform/data/Files.h"
#include "platform/data/KeyValueStore.h"
#include "platform/devices/Gallery.h"
#include "platform/devices/desktop/DesktopGallery.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/ScreenCapture.h"
#include "support/SceneHarness.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// 14:07:09 on 5 March 2024, local time in UTC.
const char* kStamp = "05-03-2024-14-07-09";

class Texture2ImageTest : public ::testing::Test {
protected:
    // Runs before each test. The listeners capture this fixture object, so they must be removed
    // again before it is destroyed.
    void SetUp() override {
        SetTimeZone("UTC");
        // The clock stands still at the moment kStamp spells out. Two writes in one test therefore
        // get the same stamp, which the tests on repeated and forbidden saves rely on.
        SetNowForTests([] { return DateTime::FromUnixMillis(1709647629000); });
        AppFolders::SetPicturesFolder((temp / "Pictures").string());
        // The engine is handed pointers to members of the fixture, so both services have to
        // outlive it.
        engine.Provide<Gallery>(&gallery);
        engine.Provide<KeyValueStore>(&store);
        saved = 0;
        refused = 0;
        failed = 0;
        Texture2Image::ImageSaved.Add([this] { ++saved; });
        Texture2Image::OpenSettings.Add([this] { ++refused; });
        Texture2Image::SaveFailed.Add([this] { ++failed; });
    }
    void TearDown() override {
        // The events live as long as the process; the test's own listeners go with the test.
        Texture2Image::ImageSaved.Clear();
        Texture2Image::OpenSettings.Clear();
        Texture2Image::SaveFailed.Clear();
    }

    // Gives null both for a file that cannot be read within 64 MiB and for bytes that do not
    // decode, so callers assert on the result before they touch a pixel.
    static TexturePtr Decoded(const fs::path& path) {
        auto bytes = ReadWholeFile(path, 64 << 20);
        if (!bytes) {
            return nullptr;
        }
        return DecodeImage(*bytes).ValueOr(nullptr);
    }

    // Every pixel different, so that a copy that turns or shifts the picture shows.
    static void Paint(Texture& texture) {
        for (int y = 0; y < texture.Height(); ++y) {
            for (int x = 0; x < texture.Width(); ++x) {
                // Red carries the column and green the row: pixel (3, 2) becomes (60, 40, 7, 255).
                // The widest picture painted here has 6 columns, so red stops at 100 and the cast
                // to 8 bits loses nothing.
                texture.SetPixel(x, y,
                                 Rgba{static_cast<std::uint8_t>(x * 20),
                                      static_cast<std::uint8_t>(y * 20), 7, 255});
            }
        }
    }

    // Declared first because the store's path is built from it, and so destroyed last, after
    // everything that may hold a file in it.
    TempFolder temp;
    DesktopGallery gallery;
    KeyValueStore store{temp / "data" / "klo-store.db"};
    // After the services it is given, so that it ends before they do.
    SceneHarness scene;
    // A reference into scene, so it has to be declared after it.
    Engine& engine = scene.engine;
    int saved = 0;
    int refused = 0;
    int failed = 0;
};

}  // namespace

TEST_F(Texture2ImageTest, FlippingTurnsRowsAndTwiceRestoresThem) {
    Texture texture(2, 3);
    Paint(texture);
    // The flip works in place, so the comparison needs a copy made beforehand.
    const Texture original = texture;
    Texture2Image::FlipTextureVertically(texture);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 2; ++x) {
            // With 3 rows, row y must hold the old row 2 - y: rows 0 and 2 change places and row 1
            // stays.
            EXPECT_EQ(texture.GetPixel(x, y), original.GetPixel(x, 2 - y));
        }
    }
    Texture2Image::FlipTextureVertically(texture);
    EXPECT_EQ(texture.Pixels(), original.Pixels());

    // A single row has no partner to change with and must come back untouched.
    Texture row(5, 1);
    Paint(row);
    const Texture oneRow = row;
    Texture2Image::FlipTextureVertically(row);
    EXPECT_EQ(row.Pixels(), oneRow.Pixels());
}

TEST_F(Texture2ImageTest, ASnapshotCopiesTheTargetAndRestoresTheActiveOne) {
    auto target = std::make_shared<RenderTarget>(4, 3);
    Paint(target->Colour());
    auto other = std::make_shared<RenderTarget>(2, 2);
    // The snapshot is taken once with no active target, which stands for the screen, and once with
    // an unrelated one; either must be active again afterwards.
    for (const RenderTargetPtr& before : {RenderTargetPtr(), other}) {
        SCOPED_TRACE(before ? "another target" : "the screen");
        RenderTarget::SetActive(before);
        TexturePtr copy = Texture2Image::SnapShotFromRenderTexture(target);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->Pixels(), target->Colour().Pixels());
        EXPECT_EQ(RenderTarget::Active(), before);
    }
    // A released target has no picture left to copy, so it gives null just as a missing target
    // does.
    target->Release();
    EXPECT_EQ(Texture2Image::SnapShotFromRenderTexture(target), nullptr);
    EXPECT_EQ(Texture2Image::SnapShotFromRenderTexture(nullptr), nullptr);
}

TEST_F(Texture2ImageTest, AGallerySaveFiresExactlyOneEventForItsPermission) {
    struct Case {
        GalleryPermission permission;
        int saved;
        int refused;
        bool file;
    };
    auto photo = std::make_shared<Texture>(8, 8, Rgba{10, 200, 30, 255});
    const fs::path expected = temp / "Pictures" / "KLO" / (std::string("IMG") + kStamp + ".jpg");
    // The granted case has to come last: the stamp is the same in each round, so a file stored
    // earlier would make the checks for no file fail.
    for (const Case& c : {Case{GalleryPermission::Denied, 0, 1, false},
                          Case{GalleryPermission::ShouldAsk, 0, 1, false},
                          Case{GalleryPermission::Granted, 1, 0, true}}) {
        SCOPED_TRACE(GalleryPermissionName(c.permission));
        saved = refused = 0;
        gallery.permission = c.permission;
        Texture2Image::SaveTextureAsImage(photo, "not consulted");
        EXPECT_EQ(saved, c.saved);
        EXPECT_EQ(refused, c.refused);
        EXPECT_EQ(fs::exists(expected), c.file);
    }
    TexturePtr stored = Decoded(expected);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Width(), 8);
    // JPEG is lossy, so the green of 200 is only required to lie within 3.
    EXPECT_NEAR(stored->GetPixel(3, 3).g, 200, 3);

    // Granted, but the pictures folder cannot be made (a file stands in its way): the photo is
    // not stored, and that is what is reported.
    std::ofstream(temp / "blocker") << "a file where the pictures folder should be";
    // A folder cannot be created below a regular file, whatever rights the process has, so the
    // save fails after permission was granted.
    AppFolders::SetPicturesFolder((temp / "blocker" / "Pictures").string());
    saved = refused = failed = 0;
    Texture2Image::SaveTextureAsImage(photo, "");
    EXPECT_EQ(saved, 0) << "a photo that was not stored is reported saved";
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(failed, 1);

    saved = refused = failed = 0;
    Texture2Image::SaveTextureAsImage(nullptr, "");
    EXPECT_EQ(saved + refused + failed, 0) << "nothing to save asks for no permission";
}

TEST_F(Texture2ImageTest, DumpsAreNamedAfterTheFolderTextWithABackslash) {
    auto target = std::make_shared<RenderTarget>(6, 4);
    Paint(target->Colour());
    const std::string folderText = (temp / "shots").string();
    ASSERT_TRUE(Texture2Image::DumpRenderTexture(target, folderText));
    // No separator is added: "shots\IMG<stamp>.jpg" is a file beside where "shots" would be.
    const fs::path file = temp / (std::string("shots\\IMG") + kStamp + ".jpg");
    TexturePtr written = Decoded(file);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->Width(), 6);
    EXPECT_EQ(RenderTarget::Active(), nullptr);

    // Into the gallery the name keeps its backslash too, and no event fires.
    Texture2Image::DumpRenderTexture(target);
    // The backslash is an ordinary character in the file name here, not a separator, so the
    // picture lies directly in KLO.
    EXPECT_TRUE(fs::exists(temp / "Pictures" / "KLO" / (std::string("\\IMG") + kStamp + ".jpg")));
    gallery.permission = GalleryPermission::Denied;
    Texture2Image::DumpRenderTexture(target);
    // Neither counter was reset since the start of the test, so this covers the permitted dump and
    // the denied one together.
    EXPECT_EQ(saved + refused, 0);
}

TEST_F(Texture2ImageTest, TwoDirectWritesInOneSecondLeaveTheSecond) {
    auto first = std::make_shared<RenderTarget>(4, 4);
    // Red for the first and blue for the second, so the blue channel of the surviving file tells
    // which write won.
    first->Colour().Resize(4, 4, Rgba{255, 0, 0, 255});
    auto second = std::make_shared<RenderTarget>(4, 4);
    second->Colour().Resize(4, 4, Rgba{0, 0, 255, 255});
    const std::string folderText = (temp / "x").string();
    ASSERT_TRUE(Texture2Image::DumpRenderTexture(first, folderText));
    ASSERT_TRUE(Texture2Image::DumpRenderTexture(second, folderText));
    // The full set of names is compared, so a second picture under a changed name would fail too.
    EXPECT_EQ(temp.Files(), std::set<std::string>{std::string("x\\IMG") + kStamp + ".jpg"});
    TexturePtr kept = Decoded(temp / (std::string("x\\IMG") + kStamp + ".jpg"));
    ASSERT_TRUE(kept);
    EXPECT_GT(kept->GetPixel(1, 1).b, 200);
}

// The band is the top 85 % of the screen: B = floor(85 H / 100) rows from row H - B up.
TEST_F(Texture2ImageTest, AScreenshotKeepsTheTopEightyFivePercent) {
    struct Case {
        int width, height, band;
    };
    // 85 * 7 / 100 is 5.95 and must give 5 rows, where rounding would give 6; 85 * 1920 / 100 is
    // exactly 1632.
    for (const Case& c : {Case{4, 7, 5}, Case{1080, 1920, 1632}}) {
        SCOPED_TRACE(c.height);
        engine.SetScreenSize(c.width, c.height);
        Texture& screen = ScreenPicture::Current();
        ASSERT_EQ(screen.Height(), c.height);
        // Rows top first: the band in red, the rows below it in blue.
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                screen.SetPixel(x, y, y < c.band ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255});
            }
        }
        // The height goes into the name because the stamp is the same for both sizes; without it
        // the second screenshot would replace the first.
        const std::string folderText = (temp / std::to_string(c.height)).string();
        ASSERT_TRUE(Texture2Image::Screenshot2Image(folderText));
        TexturePtr band = Decoded(folderText + "\\IMG" + kStamp + ".jpg");
        ASSERT_TRUE(band);
        EXPECT_EQ(band->Width(), c.width);
        EXPECT_EQ(band->Height(), c.band);
        // The last row kept is the one next to the blue part. A band that starts one row too low
        // would show blue here; the loose limits leave room for JPEG loss.
        EXPECT_GT(band->GetPixel(0, c.band - 1).r, 200) << "no row below the band";
        EXPECT_LT(band->GetPixel(0, c.band - 1).b, 60);
    }
}

TEST_F(Texture2ImageTest, ReadPixelsClipsToBothPictures) {
    Texture from(4, 4);
    Paint(from);
    // Paint gives blue 7 and alpha 255, so this filler cannot be mistaken for a copied pixel.
    Texture into(3, 3, Rgba{9, 9, 9, 9});
    // From (2, 2) up and right, 4 x 4 asked: only 2 x 2 exist, placed at into's (1, 1).
    EXPECT_EQ(CopyPixels(from, into, PixelRect{2, 2, 4, 4}, 1, 1), 4);
    // Bottom-left origins: source row 2 from the bottom is from's texture row 1 (rows top
    // first), and lands on into's row 1 from the bottom, its texture row 1.
    EXPECT_EQ(into.GetPixel(1, 1), from.GetPixel(2, 1));
    // The copy's top right corner: source column 3, row 3 from the bottom, lands on column 2, row
    // 2 from the bottom, which is texture row 0 in the 3 high picture.
    EXPECT_EQ(into.GetPixel(2, 0), from.GetPixel(3, 0));
    EXPECT_EQ(into.GetPixel(1, 2), (Rgba{9, 9, 9, 9})) << "outside the copy stays";
    EXPECT_EQ(into.GetPixel(0, 0), (Rgba{9, 9, 9, 9}));
    // The rectangle ends before column 0 and row 0, so nothing overlaps and the count is 0.
    EXPECT_EQ(CopyPixels(from, into, PixelRect{-10, -10, 5, 5}, 0, 0), 0);
    // Source columns 0 and 1 would land on -2 and -1 and are dropped. Columns 2 and 3 land on 0
    // and 1, over the 3 rows the target has: 2 * 3 = 6 pixels.
    EXPECT_EQ(CopyPixels(from, into, PixelRect{0, 0, 4, 4}, -2, 0), 6);
}

TEST_F(Texture2ImageTest, ACacheWriteSetsTheKeyOnlyAfterACompleteFile) {
    auto icon = std::make_shared<Texture>(5, 3);
    Paint(*icon);
    const std::string path = (temp / "cacheicon17").string();
    // The old content is far longer than the new PNG, so writing over it without cutting it off
    // would leave a tail of z.
    std::ofstream(path, std::ios::binary) << std::string(100000, 'z');
    ASSERT_TRUE(Texture2Image::CacheTextureAsPngImage(icon, path, "17"));
    auto bytes = ReadWholeFile(path, 1 << 20);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, EncodePng(*icon)) << "exactly the new PNG, the longer file is gone";
    EXPECT_TRUE(store.HasKey("17"));

    struct Case {
        const char* name;
        TexturePtr texture;
        std::string path;
        std::string key;
    };
    const Case cases[] = {
        {"missing folder", icon, (temp / "gone" / "cacheicon18").string(), "18"},
        {"a folder in the way", icon, temp.path.string(), "19"},
        {"no texture", nullptr, (temp / "cacheicon20").string(), "20"},
        {"empty texture", std::make_shared<Texture>(), (temp / "cacheicon21").string(), "21"},
    };
    // Each case has a key of its own, so a key set by mistake is blamed on the right case and the
    // 17 stored above does not interfere.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Texture2Image::CacheTextureAsPngImage(c.texture, c.path, c.key));
        EXPECT_FALSE(store.HasKey(c.key));
    }
    // The texture and the path are usable here; the empty key alone makes the call fail.
    EXPECT_FALSE(Texture2Image::CacheTextureAsPngImage(icon, (temp / "cacheicon").string(), ""));

    // Withdraws the store from the engine, which is why this check ends the test: without a store
    // there is nowhere to put the key, and the call must report failure.
    engine.Provide<KeyValueStore>(nullptr);
    EXPECT_FALSE(
        Texture2Image::CacheTextureAsPngImage(icon, (temp / "cacheicon22").string(), "22"));
}

TEST_F(Texture2ImageTest, TheCacheJpegGoesExactlyToItsPathAndTouchesNoKey) {
    auto photo = std::make_shared<Texture>(10, 6, Rgba{30, 60, 90, 255});
    const std::string path = (temp / "cache").string() + "/SharedImg.jpg";
    fs::create_directories(temp / "cache");
    std::ofstream(path) << std::string(500000, 'o');
    ASSERT_TRUE(Texture2Image::SaveTextureAsImageToCache(photo, path));
    TexturePtr written = Decoded(path);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->Height(), 6);
    // The old file was exactly 500000 bytes, so a smaller size shows it was replaced and not
    // merely written over at the start.
    EXPECT_LT(fs::file_size(path), 500000u);
    EXPECT_FALSE(Texture2Image::SaveTextureAsImageToCache(nullptr, path));
    EXPECT_FALSE(fs::exists(temp / "data" / "klo-store.db")) << "the store was never opened";
}

// A run ended in the middle of a cache write leaves ".klo-<hex>.tmp" beside the cache files; the
// next cache write, PNG or share JPEG, clears such leftovers in its folder and nothing else.
TEST_F(Texture2ImageTest, ACacheWriteClearsTheLeftoversOfAnInterruptedOne) {
    auto picture = std::make_shared<Texture>(4, 4, Rgba{30, 60, 90, 255});
    struct Case {
        const char* name;
        // Lets both kinds of cache write go through the same folder setup and the same checks.
        std::function<bool(const std::string& path)> write;
    };
    const Case cases[] = {
        {"PNG with its key",
         [&](const std::string& path) {
             return Texture2Image::CacheTextureAsPngImage(picture, path, "17");
         }},
        {"share JPEG",
         [&](const std::string& path) {
             return Texture2Image::SaveTextureAsImageToCache(picture, path);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = temp / c.name;
        fs::create_directories(folder);
        // Only this name has hex digits between the prefix and the suffix. The next one shares
        // both but not the digits, so it must survive, as must the finished cache file beside it.
        std::ofstream(folder / ".klo-00000000deadbeef.tmp") << "half a picture";
        std::ofstream(folder / ".klo-notours.tmp") << "kept";
        std::ofstream(folder / "cacheicon16") << "kept";
        ASSERT_TRUE(c.write((folder / "cacheicon17").string()));
        std::set<std::string> files;
        for (const auto& entry : fs::directory_iterator(folder)) {
            files.insert(entry.path().filename().string());
        }
        // Comparing the whole listing catches a leftover that stayed, a neighbour that was deleted
        // and a temporary file of the new write itself.
        EXPECT_EQ(files, (std::set<std::string>{".klo-notours.tmp", "cacheicon16", "cacheicon17"}));
    }
}
