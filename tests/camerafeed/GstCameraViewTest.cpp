// The camera view over the desktop's GStreamer cameras.
#include "camerafeed/CameraViewScene.h"
#include "platform/devices/TestVideo.h"
#include "support/TempFolder.h"

namespace {

// The average colour of a picture.
Rgba Average(const Texture& t) {
    long sum[3] = {0, 0, 0};
    for (std::size_t i = 0; i < t.Pixels().size(); i += 4) {
        for (int k = 0; k < 3; ++k) {
            sum[k] += t.Pixels()[i + k];
        }
    }
    // Four bytes make one pixel, so n counts pixels. The lower bound of 1 keeps an empty picture
    // from dividing by zero; it averages to black.
    const long n = std::max<long>(1, static_cast<long>(t.Pixels().size() / 4));
    return {static_cast<std::uint8_t>(sum[0] / n), static_cast<std::uint8_t>(sum[1] / n),
            static_cast<std::uint8_t>(sum[2] / n), 255};
}

TEST_F(CameraViewTest, TheToggleSwitchesBetweenTwoGStreamerSources) {
    TempFolder folder;
    const std::string clip = (folder / "snow.webm").string();
    MakeTestVideo(clip, 30, "white");  // a plain white picture, unlike the bars
    const CameraSource bars = CameraSource::Bars();
    const CameraSource file{CameraSource::Kind::File, clip};
    // The first source becomes the front camera and the second the back one. They are set before
    // LoadView so that the controller starts on the bars.
    cameras.SetCameras(DesktopCameraDevices::CamerasFor(&bars, &file));
    LoadView();
    Step(4);
    ASSERT_TRUE(controller->selectedCamTexture);
    EXPECT_EQ(view->texture, controller->selectedCamTexture->GetTexture());
    const Rgba front = Average(*view->texture);
    EXPECT_LT(front.b, 200) << "the colour bars are not all white";

    // Turning the toggle off selects the back camera. The frames that follow give the new feed
    // time to deliver a picture before its average is read.
    toggle->SetIsOn(false);
    Step(4);
    ASSERT_TRUE(controller->selectedCamTexture);
    EXPECT_EQ(controller->selectedCamTexture->DeviceName(), "Back Camera");
    EXPECT_GT(controller->selectedCamTexture->FrameCount(), 0u);
    const Rgba back = Average(*view->texture);
    EXPECT_GT(back.r, 240);
    EXPECT_GT(back.b, 240) << "the back camera shows the white video";

    toggle->SetIsOn(true);
    Step(4);
    EXPECT_EQ(Average(*view->texture), front) << "the bars again, from their first frame";
    // One live feed after two switches: the feed left behind does not stay alive beside the chosen
    // one.
    EXPECT_EQ(cameras.LiveFeedCount(), 1u);
}

TEST_F(CameraViewTest, WithOnlyAFrontCameraSwitchingToTheBackTakesTheMissingCameraPath) {
    const CameraSource bars = CameraSource::Bars();
    cameras.SetCameras(DesktopCameraDevices::CamerasFor(&bars, nullptr));
    LoadView();
    Step(2);
    ASSERT_TRUE(controller->selectedCamTexture);
    // Holding the texture lets the last check compare identity: the view must keep this very
    // object, not merely a similar picture.
    const TexturePtr shown = view->texture;
    toggle->SetIsOn(false);
    Step(2);
    EXPECT_TRUE(Log::Contains("No Back Facing Camera"));
    EXPECT_TRUE(Log::Contains("No camera texure returned"));
    EXPECT_EQ(view->texture, shown) << "the view keeps the stopped feed's picture";
}

}  // namespace
