/*
 * Shares pictures through the system's share sheet in two ways. A button click starts a routine
 * that reads the finished frame, writes it as a PNG and shares that file; the named operation
 * shares a file whose path it is given. Both paths put one file into a ShareRequest and end in the
 * same helper, which logs and gives up when the engine has no share sheet.
 */
#include "capture/NativeSharingTest.h"

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/data/Files.h"
#include "platform/devices/ShareSheet.h"
#include "platform/engine/Log.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/RenderTarget.h"

using platform::Status;

namespace {

bool Share(const Engine& engine, ShareRequest request) {
    auto* sheet = engine.Get<ShareSheet>();
    if (!sheet) {
        Log::Info("no share sheet: nothing is shared");
        return false;
    }
    return sheet->Share(request);
}

}  // namespace

NativeSharingTest::NativeSharingTest() {
    Answers("ShareImage", &NativeSharingTest::ShareImage);
}

void NativeSharingTest::OnFirstFrame() {
    ShareButton = Object().Get<Button>();
    if (ShareButton) {
        ShareButton->onClick.Add(*this, &NativeSharingTest::OnShareAction);
    }
}

void NativeSharingTest::OnShareAction() {
    StartRoutine(TakeSSAndShare());
}

Routine NativeSharingTest::TakeSSAndShare() {
    // Reading waits until the frame has been drawn, so the pixels are those of a complete picture.
    co_await WaitEndOfFrame{};
    const int width = GetEngine().ScreenWidth();
    const int height = GetEngine().ScreenHeight();
    auto shot = std::make_shared<Texture>(width, height);
    ReadPixels(*shot, PixelRect{0, 0, width, height}, 0, 0);
    // Three channels: the screenshot has no transparency.
    auto& pixels = shot->Pixels();
    // Pixels are four bytes each with alpha last, so indices 3, 7, 11 and so on become opaque.
    for (std::size_t i = 3; i < pixels.size(); i += 4) {
        pixels[i] = 255;
    }
    const std::string path =
        (std::filesystem::path(AppFolders::TemporaryCacheFolder()) / kScreenshotName).string();
    const std::vector<std::uint8_t> png = EncodePng(*shot);
    shot.reset();
    // An empty encoding result counts as a failure with an empty message, which makes the log
    // below fall back to the path.
    const Status written =
        png.empty() ? Status::Failure(Status::Kind::InvalidData, "") : WriteWholeFile(path, png);
    if (!written) {
        Log::Info("screenshot not written, nothing shared: " +
                  (written.message.empty() ? path : written.message));
        co_return;
    }
    ShareRequest request;
    request.files.push_back(SharedFile{path, {}});
    request.subject = kSubject;
    request.text = kText;
    Share(GetEngine(), std::move(request));
}

// A path of 4096 bytes still passes and 4097 is refused; an embedded null would cut the text short
// wherever it is read as a C string.
void NativeSharingTest::ShareImage(const std::string& imagepath) {
    // A path from outside: a plain, bounded text; the share sheet checks the file itself.
    if (imagepath.empty() || imagepath.size() > kMaxPathLength ||
        imagepath.find('\0') != std::string::npos) {
        Log::Info("ShareImage: not a usable file path; nothing shared");
        return;
    }
    ShareRequest request;
    request.files.push_back(SharedFile{imagepath, {}});
    request.text = kHashtags;
    Share(GetEngine(), std::move(request));
}
